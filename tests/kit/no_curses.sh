#!/bin/sh
# Programs without a screen carry no curses: neither linked against it nor
# holding its code. The first argument must hold it, so that the check
# cannot pass by looking at nothing.
#   no_curses.sh WITH-SCREEN WITHOUT...
uses_curses() {
  readelf -d "$1" | grep -qE 'NEEDED.*(curses|tinfo)' ||
    nm -D "$1" 2>/dev/null | grep -qwE 'newterm|setupterm|tigetstr|initscr' ||
    nm "$1" 2>/dev/null | grep -qwE 'newterm|setupterm|tigetstr|initscr'
}
status=0
uses_curses "$1" || { echo "FAIL: $1 shows no curses: the check sees nothing"; status=1; }
shift
for prog in "$@"; do
  if uses_curses "$prog"; then echo "FAIL: $prog has curses in it"; status=1; fi
done
exit $status
