// A text edited by the user's own editor on a private temporary file, as
// crontab -e and visudo do. Nothing here knows editor files.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace vokconf {

enum class EditEnd {
  Edited,        // the editor ended with 0 and the text changed and passed
  Unchanged,     // the editor ended with 0 and the text is as it was
  EditorFailed,  // a status other than 0, or no editor started
  GaveUp,        // the text did not pass and the user chose not to edit again
  TempFailed,    // the temporary file could not be made, written or read
  Ended,         // a signal that ends the program came (Signal); file removed
};

struct EditResult {
  EditEnd End = EditEnd::Unchanged;
  std::string Text;     // the edited text when Edited
  std::string Message;  // why, for the other ends
  int Signal = 0;       // for Ended: the program is to end as this signal would
};

// Runs $VISUAL, else $EDITOR, else vi, through the shell on a file holding
// `text`. `judge` returns an error for a text that does not pass; the error
// is shown and a line read from the descriptor `answers` for whether to
// edit again. The file is removed before the return, also when SIGHUP,
// SIGINT, SIGQUIT or SIGTERM comes (Ended; SIGINT and SIGQUIT are the
// editor's while it runs).
EditResult EditText(const std::string& text, const std::function<std::string(const std::string&)>& judge, int answers,
                    std::ostream& err);

}  // namespace vokconf
