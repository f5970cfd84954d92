#include "driver/setup.h"

#include <csignal>
#include <string>

#include "kit/signals.h"

namespace driver {

void EndProgram(int code) { throw ProgramEnd{code}; }

int OsErrorExitCode(int err) {
  // 1 to 4 would read as the statuses 1 to 4: they move to 251 to 254.
  if (err >= 1 && err <= 4) return 250 + err;
  if (err >= 5 && err <= 239) return err;
  return 249;
}

void EndWithOsError(int err) { throw ProgramEnd{OsErrorExitCode(err), err}; }

int SignalCode(int signal) {
  switch (signal) {
    case SIGHUP: return code::Hangup;
    case SIGTERM: return code::Terminated;
    default: return code::Break;
  }
}

void CheckSignals() {
  if (const int signal = kit::PendingSignal(); signal != 0) EndProgram(SignalCode(signal));
}

Setup::Setup(kit::Screen& screen, kit::Keyboard& keys, FileServices& files)
    : Screen(screen), Keys(keys), Files(files), Screens{screen, keys, WorkingRecord, FactoryRecord, Menus} {}

// The program itself leaves an unsaved file to the system to close; a test
// that runs it many times in one process must not run out of descriptors.
Setup::~Setup() {
  if (EditorFile >= 0) Files.Close(EditorFile);
}

std::string ExitReportLine(const Setup& setup, const ProgramEnd& end) {
  if (end.OsError != 0) return "Error " + std::to_string(end.OsError);
  switch (end.Code) {
    case code::NotChanged: return setup.EditorFileName + " Not Changed";
    case code::Saved: return setup.EditorFileName + " Changes Saved";
    case code::SignatureNotFound: return "Correct VOK signature not found.";
    case code::WriteFailure: return "Access failure while attempting to write changes.";
    case code::NotFound: return setup.EditorFileName + " Not Found ";
    case code::Break: return "Break!";
    case code::Hangup: return "Hung up.";
    case code::Terminated: return "Terminated.";
    case code::NoMemoryImage: return "VOK_MEMORY is not set: the editor's memory image is not known.";
    case code::MemoryImageUnusable:
      return "Memory image " + setup.MemoryImagePath + " cannot be opened for reading and writing.";
    case code::MemoryImageTooShort:
      return "Memory image " + setup.MemoryImagePath + " is too short for the record at " +
             std::to_string(setup.RecordAddress) + ".";
    case code::NeedsTerminal: return "voksetup needs a terminal: standard input and output must be one.";
    default: return "Error " + std::to_string(end.Code);
  }
}

int RunSetup(Setup& setup, const std::vector<std::string>& argv) {
  ProgramEnd end{code::SignatureNotFound};
  try {
    setup.SetupStatus = 2;
    setup.FactoryRecord = setup.WorkingRecord;
    setup.SavedTextAttribute = 0x07;  // the terminal's own colours, shown as the PC's default
    screens::SetAllMenuDefaults(setup.Screens);
    screens::PrepareMenus(setup.Screens);
    setup.Screen.ShadowColour = 8;
    std::string joined;
    for (const auto& a : argv) joined += a + ' ';
    const auto args = SplitArguments(joined);
    EvaluateCommandLine(setup, args);
    CheckSignals();
    LoadRecord(setup, args);
    CheckSignals();
    MainLoop(setup);
  } catch (const ProgramEnd& e) {
    end = e;
  } catch (const kit::Interrupt& i) {
    end = ProgramEnd{SignalCode(i.Signal)};
  }
  // A save that has begun is never cut short, so a signal after it still
  // reports what was done.
  setup.ReportLine = ExitReportLine(setup, end);
  setup.Screen.Clear(setup.SavedTextAttribute);
  setup.Screen.SetCursor(1, 3);
  setup.Screen.PutText(1, 2, setup.SavedTextAttribute & 0x0F, setup.SavedTextAttribute >> 4, setup.ReportLine);
  return end.Code & 0xFF;
}

}  // namespace driver
