// The setup program's state and its course from start-up to the exit report.
// Everything lives in one Setup object owned by main (or by a test), so the
// whole program runs headless on an in-memory screen and a key script.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_record.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "kit/terminal.h"
#include "screens/screens.h"
#include "store/store.h"

namespace driver {

inline constexpr size_t MaxFileNameLength = 79;

// Exit codes beyond the table of statuses.
namespace code {
inline constexpr int NotChanged = 0;
inline constexpr int Saved = 1;
inline constexpr int SignatureNotFound = store::ExitNoRecord;
inline constexpr int WriteFailure = store::ExitWriteFailure;
inline constexpr int NotFound = store::ExitNotFound;
inline constexpr int Hangup = 129;                                    // SIGHUP
inline constexpr int Terminated = 143;                                // SIGTERM
inline constexpr int NoMemoryImage = 240;                             // VOK_MEMORY not set
inline constexpr int MemoryImageUnusable = store::ExitImageUnusable;  // cannot be opened for reading and writing
inline constexpr int MemoryImageTooShort = store::ExitImageTooShort;  // no room for the record at the address
inline constexpr int NeedsTerminal = 243;
inline constexpr int Break = 255;
}  // namespace code

// The one way the program ends: thrown, caught in main (or a test) after the
// terminal has been given back.
struct ProgramEnd {
  int Code;              // the status; for an operating-system failure the exit code
  int OsError = 0;       // the error number behind "Error N", or 0
  std::string Reason{};  // why, in words a user can act on, or empty
  std::string Report{};  // the report line, where the end has one of its own
};
[[noreturn]] void EndProgram(int code);

// Ends the program for a failure of the store, with its reason; `name` is
// the file's name as shown. A failed operating-system call shows "Error "
// and the number; its exit code keeps clear of 0 to 4 and 255.
[[noreturn]] void EndWithError(const store::Error& error, std::string_view name);

struct Setup {
  explicit Setup(kit::Screen& screen, kit::Keyboard& keys, store::FileServices& files = store::SystemFiles());
  Setup(const Setup&) = delete;
  Setup& operator=(const Setup&) = delete;

  kit::Screen& Screen;
  kit::Keyboard& Keys;
  store::FileServices& Files;

  std::string EditorFileName = "VOK.EXE";
  int16_t SetupStatus = 2;
  config::ConfigRecord WorkingRecord = config::CompiledInRecord();
  const config::ConfigRecord& FactoryRecord = config::CompiledInRecord();
  uint8_t SavedTextAttribute = 0x07;
  bool InMemoryMode = false;
  bool HasTerminal = true;  // whether menus can be shown at all
  // Why not, when the terminal refused (kit::Terminal::Start); it ends the
  // program as a refusal from the first menu would.
  std::optional<kit::TerminalRefused> TerminalRefusal;
  bool Utf8Names = true;  // names are shown and cut as UTF-8 (the locale's character set)

  // The editor file (or memory image) as loaded: the bytes read, the record's
  // place, and what the save checks against.
  store::LoadedFile Loaded;

  // Memory mode: the editor's memory is a shared image file named by
  // VOK_MEMORY; the address's low 20 bits are the record's offset in it.
  std::string MemoryImagePath;
  uint32_t RecordAddress = 0;

  screens::SetupMenus Menus;
  // What the screens are handed: the members above, by reference.
  screens::Context ScreenContext;

  // What the exit report printed (for tests) and the code it carried, and
  // the line after it on standard error that says why ("voksetup: ...").
  std::string ReportLine;
  std::string ReasonLine;
};

// Start-up from step 3 on, the load, the main loop; returns the exit code
// after the exit report's line has been set. argv excludes the program name.
int RunSetup(Setup& setup, const std::vector<std::string>& argv);

// The pieces, for tests.
std::vector<std::string> SplitArguments(std::string_view commandLine);
void EvaluateCommandLine(Setup& setup, const std::vector<std::string>& args);
// What `--help` or `--version`, given as the only argument, prints; empty for
// every other command line, which is read as a file name or memory mode.
std::string InformationRequest(const std::vector<std::string>& args);
void LoadRecord(Setup& setup, const std::vector<std::string>& args);
bool RecordChanged(const Setup& setup);
void MainLoop(Setup& setup);
void SaveRecord(Setup& setup);
std::string ExitReportLine(const Setup& setup, const ProgramEnd& end);
// The line that says why, for the failures that have one; else empty.
std::string ExitReasonLine(const ProgramEnd& end);
// The names as shown: every control character as '?'.
std::string ShownFileName(const Setup& setup);
std::string ShownImagePath(const Setup& setup);
// The code a terminating signal ends the program with.
int SignalCode(int signal);
// Ends the program when a terminating signal has arrived.
void CheckSignals();

}  // namespace driver
