#include "driver/setup.h"

#include <csignal>
#include <string>

#include "kit/signals.h"
#include "text/text.h"

namespace driver {

void EndProgram(int code) { throw ProgramEnd{code}; }

void EndWithError(const store::Error& error, std::string_view name) {
  // OsError is filled only for a system error, because a non-zero value makes ExitReportLine show
  // that number instead of the text for the code.
  throw ProgramEnd{error.ExitCode, error.IsSystemError() ? error.OsError : 0, store::Describe(error, name)};
}

int SignalCode(int signal) {
  switch (signal) {
    case SIGHUP: return code::Hangup;
    case SIGTERM: return code::Terminated;
    // Other signals, such as the SIGINT of Ctrl-C, end as Break.
    default: return code::Break;
  }
}

void CheckSignals() {
  if (const int signal = kit::PendingSignal(); signal != 0) EndProgram(SignalCode(signal));
}

// ScreenContext holds references to members of this same object, so it must stay declared after
// them, and Setup cannot be copied: a copy's context would still refer to the original.
Setup::Setup(kit::Screen& screen, kit::Keyboard& keys, store::FileServices& files)
    : Screen(screen), Keys(keys), Files(files), ScreenContext{screen, keys, WorkingRecord, FactoryRecord, Menus} {}

std::string ShownFileName(const Setup& setup) { return text::PrintableName(setup.EditorFileName, setup.Utf8Names); }
std::string ShownImagePath(const Setup& setup) { return text::PrintableName(setup.MemoryImagePath, setup.Utf8Names); }

std::string ExitReportLine(const Setup& setup, const ProgramEnd& end) {
  if (!end.Report.empty()) return end.Report;
  if (end.OsError != 0) return "Error " + std::to_string(end.OsError);
  switch (end.Code) {
    case code::NotChanged: return ShownFileName(setup) + " Not Changed";
    case code::Saved: return ShownFileName(setup) + " Changes Saved";
    case code::SignatureNotFound: return "Correct VOK signature not found.";
    case code::WriteFailure: return "Access failure while attempting to write changes.";
    case code::NotFound: return ShownFileName(setup) + " Not Found ";
    case code::Break: return "Break!";
    case code::Hangup: return "Hung up.";
    case code::Terminated: return "Terminated.";
    case code::NoMemoryImage: return "VOK_MEMORY is not set: the editor's memory image is not known.";
    case code::MemoryImageUnusable:
      return "Memory image " + ShownImagePath(setup) + " cannot be opened for reading and writing.";
    case code::MemoryImageTooShort:
      return "Memory image " + ShownImagePath(setup) + " is too short for the record at " +
             std::to_string(setup.RecordAddress) + ".";
    case code::NeedsTerminal: return "voksetup needs a terminal: standard input and output must be one.";
    default: return "Error " + std::to_string(end.Code);
  }
}

std::string ExitReasonLine(const ProgramEnd& end) {
  const bool failure = end.OsError != 0 || (end.Code >= 2 && end.Code <= 4) ||
                       (end.Code >= code::NoMemoryImage && end.Code <= code::NeedsTerminal);
  if (!failure) return "";
  if (end.Code == code::NoMemoryImage)
    return "voksetup: XEQ*SET is for the editor, which names its memory image in VOK_MEMORY";
  if (end.Code == code::NeedsTerminal && end.Reason.empty())
    return "voksetup: start it from a terminal, with neither input nor output redirected";
  return end.Reason.empty() ? "" : "voksetup: " + end.Reason;
}

int RunSetup(Setup& setup, const std::vector<std::string>& argv) {
  ProgramEnd end{code::SignatureNotFound};
  try {
    setup.SetupStatus = 2;
    setup.SavedTextAttribute = 0x07;  // the terminal's own colours, shown as the PC's default
    screens::SetAllMenuDefaults(setup.ScreenContext);
    screens::PrepareMenus(setup.ScreenContext);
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
  } catch (const kit::TerminalRefused& refused) {
    end = ProgramEnd{code::NeedsTerminal, 0, refused.Reason, refused.Report};
  }
  // A save that has begun is never cut short, so a signal after it still
  // reports what was done.
  setup.ReportLine = ExitReportLine(setup, end);
  // The reason may name a file other than the one given (a link on the way).
  setup.ReasonLine = text::PrintableName(ExitReasonLine(end), setup.Utf8Names);
  setup.Screen.Clear(setup.SavedTextAttribute);
  const uint8_t fg = setup.SavedTextAttribute & 0x0F, bg = setup.SavedTextAttribute >> 4;
  setup.Screen.PutText(1, 2, fg, bg, setup.ReportLine);
  if (!setup.ReasonLine.empty()) setup.Screen.PutText(1, 3, fg, bg, setup.ReasonLine);
  setup.Screen.SetCursor(1, setup.ReasonLine.empty() ? 3 : 4);
  return end.Code & 0xFF;
}

}  // namespace driver
