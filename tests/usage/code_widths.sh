#!/usr/bin/env bash
# code_widths.sh MARKDOWN...: every line of the files' code blocks fits an
# 80-column terminal (counted in characters: the screens shown as text are
# box drawing), so that a reader's terminal shows them without wrapping.
set -u
export LC_ALL=C.UTF-8
perl -CSD -ne '
  if (/^```/) { $in = !$in; next }
  if ($in && length($_) - 1 > 80) {
    printf "FAIL: %s:%d: %d columns\n", $ARGV, $., length($_) - 1;
    $bad++;
  }
  close ARGV if eof;  # line numbers per file
  END { exit($bad ? 1 : 0) }
' "$@"
