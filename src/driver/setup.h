// The setup program's state and its course from start-up to the exit report.
// Everything lives in one Setup object owned by main (or by a test), so the
// whole program runs headless on an in-memory screen and a key script.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_record.h"
#include "driver/file_services.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "screens/screens.h"

namespace driver {

inline constexpr size_t TailSize = 450;
inline constexpr size_t MaxFileNameLength = 79;

// Exit codes beyond the table of statuses.
namespace code {
inline constexpr int NotChanged = 0;
inline constexpr int Saved = 1;
inline constexpr int SignatureNotFound = 2;
inline constexpr int WriteFailure = 3;
inline constexpr int NotFound = 4;
inline constexpr int Hangup = 129;       // SIGHUP
inline constexpr int Terminated = 143;   // SIGTERM
inline constexpr int NoMemoryImage = 240;        // VOK_MEMORY not set
inline constexpr int MemoryImageUnusable = 241;  // cannot be opened for reading and writing
inline constexpr int MemoryImageTooShort = 242;  // no room for the record at the address
inline constexpr int NeedsTerminal = 243;
inline constexpr int Break = 255;
}  // namespace code

// The one way the program ends: thrown, caught in main (or a test) after the
// terminal has been given back.
struct ProgramEnd {
  int Code;         // the status; for an operating-system failure the exit code
  int OsError = 0;  // the error number behind "Error N", or 0
};
[[noreturn]] void EndProgram(int code);

// Ends the program for a failed operating-system call: the report shows
// "Error " and the number; the exit code keeps clear of 0 to 4 and 255.
[[noreturn]] void EndWithOsError(int err);

struct Setup {
  explicit Setup(kit::Screen& screen, kit::Keyboard& keys, FileServices& files = SystemFiles());
  ~Setup();
  Setup(const Setup&) = delete;
  Setup& operator=(const Setup&) = delete;

  kit::Screen& Screen;
  kit::Keyboard& Keys;
  FileServices& Files;

  std::string EditorFileName = "VOK.EXE";
  int16_t SetupStatus = 2;
  config::ConfigRecord WorkingRecord = config::CompiledInRecord();
  config::ConfigRecord FactoryRecord;
  uint8_t SavedTextAttribute = 0x07;
  bool InMemoryMode = false;
  bool HasTerminal = true;  // whether menus can be shown at all

  // Loading (file mode).
  int EditorFile = -1;
  std::array<uint8_t, TailSize> TailBuffer{};
  uint16_t BytesRead = 0;
  uint16_t RecordOffset = 0;
  int64_t FileLength = 0;
  timespec FileTime{};

  // Memory mode: the editor's memory is a shared image file named by
  // VOK_MEMORY; the address's low 20 bits are the record's offset in it.
  std::string MemoryImagePath;
  uint32_t RecordAddress = 0;

  screens::SetupMenus Menus;
  screens::Context Screens;

  // What the exit report printed (for tests) and the code it carried.
  std::string ReportLine;
};

// Start-up from step 3 on, the load, the main loop; returns the exit code
// after the exit report's line has been set. argv excludes the program name.
int RunSetup(Setup& setup, const std::vector<std::string>& argv);

// The pieces, for tests.
std::vector<std::string> SplitArguments(std::string_view commandLine);
int32_t ConvertAddress(std::string_view text);
void EvaluateCommandLine(Setup& setup, const std::vector<std::string>& args);
void LoadRecord(Setup& setup, const std::vector<std::string>& args);
void FindRecord(Setup& setup);
bool RecordChanged(const Setup& setup);
void MainLoop(Setup& setup);
void SaveRecord(Setup& setup);
std::string ExitReportLine(const Setup& setup, const ProgramEnd& end);
// The exit code for an operating-system error number.
int OsErrorExitCode(int err);
// The code a terminating signal ends the program with.
int SignalCode(int signal);
// Ends the program when a terminating signal has arrived.
void CheckSignals();

}  // namespace driver
