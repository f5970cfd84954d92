// How a signal that ends vokconf meets a file being changed: it waits for
// the save under way, so that no file is left with its record written and
// its date moved; then for the file's line, but never for long, so that a
// reader that stopped reading cannot keep it out. A file changed whose line
// could not be written is named on standard error.
#pragma once

#include <string>

namespace vokconf::save_signals {

// The save's window opens: from here the ending signals are caught and the
// first one kept (the first cause decides how the run ends), the faults held.
void SaveBegins();

// The save failed, nothing more to say of the file on standard output than
// its error: a signal that came meanwhile ends the run now, after `said`
// (the failure's line for standard error).
void SaveFailed(const std::string& said);

// The file was saved; its line goes out next. A signal, come already or
// while the line is written, ends the run once the line is out, or after a
// second for a reader that does not take it, with `said` (naming the file)
// on standard error.
void LineBegins(const std::string& said);

// The line is out (`written`), or could not be: a signal that came ends the
// run now, as that signal does.
void LineDone(bool written);

// Whether a signal now would wait for a file's line.
bool LineUnderWay();

}  // namespace vokconf::save_signals
