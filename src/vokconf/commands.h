// vokconf's command line and commands. Every file is reached through the
// store: its load, and its checked save when a record has changed.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vokconf {

// Exit codes beyond those of the store (2 no record, 3 save refused or
// failed, 4 cannot be opened).
namespace exit_code {
inline constexpr int Ok = 0;
inline constexpr int Differs = 1;   // diff: different; check: odd bytes
inline constexpr int Changed = 10;  // with --exit-changed: a file changed, or would
inline constexpr int Usage = 64;
inline constexpr int BadSettings = 65;
inline constexpr int OutputFailed = 74;
// A command that only reads found its reader gone: as a shell reports a
// kill by SIGPIPE, which main then makes it.
inline constexpr int ReaderGone = 128 + 13;
}  // namespace exit_code

struct Streams {
  std::istream& In;  // a settings file given as "-"
  std::ostream& Out;
  std::ostream& Err;
  bool Utf8 = true;  // the locale's character set, for names shown
  // Whether a failed write to Out was to a reader that has gone (a closed
  // pipe), rather than a full disk; without it, every failure is reported.
  bool (*ReaderGone)() = nullptr;
};

// Runs the command line (without the program's name); returns the exit code.
int Run(const std::vector<std::string>& args, Streams io);

}  // namespace vokconf
