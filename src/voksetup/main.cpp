#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/setup.h"
#include "kit/signals.h"
#include "kit/terminal.h"
#include "store/file_services.h"
#include "text/text.h"

int main(int argc, char** argv) {
  if (!store::HoldClosedStandardDescriptors()) return store::OsErrorExitCode(errno);
  std::setlocale(LC_CTYPE, "");  // only the character set matters: UTF-8 or not
  kit::InstallSignalHandlers();
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Answered before the terminal is looked at, so that it is left alone.
  if (const std::string text = driver::InformationRequest(args); !text.empty()) {
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
      const int err = errno;
      std::fprintf(stderr, "voksetup: standard output: %s\n", std::strerror(err));
      return store::OsErrorExitCode(err);
    }
    return 0;
  }
  // The screen kit comes up first, so that the menus take the colours the
  // terminal can show.
  const bool terminal = kit::TerminalAvailable();
  kit::Screen screen(terminal ? std::max(kit::TerminalRows(), 25) : 25);
  // The locale's character set, read once: for the screen's characters and
  // for the names shown.
  const bool utf8 = text::Utf8Locale();
  kit::Terminal console(screen, utf8);
  driver::Setup setup(screen, console);
  // A refusal ends the program after the load, so that the load's own
  // outcomes still show.
  bool started = false;
  if (terminal) try {
      console.Start();
      started = true;
    } catch (const kit::TerminalRefused& refused) {
      setup.TerminalRefusal = refused;
    }
  screen.SetVideoSegment(started && !console.Monochrome() ? kit::ColourSegment : kit::MonochromeSegment);
  setup.HasTerminal = started;
  setup.Utf8Names = utf8;
  const int code = driver::RunSetup(setup, args);
  console.Restore();
  kit::WriteExitReport(setup.ReportLine);
  // On a terminal this lands on the row below the report.
  if (!setup.ReasonLine.empty()) {
    const std::string line = setup.ReasonLine + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  return code;
}
