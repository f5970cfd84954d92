#include <clocale>
#include <string>
#include <vector>

#include "driver/setup.h"
#include "kit/signals.h"
#include "kit/terminal.h"

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");  // only the character set matters: UTF-8 or not
  kit::InstallSignalHandlers();
  // The screen kit comes up first, so that the menus take the colours the
  // terminal can show.
  const bool terminal = kit::TerminalAvailable();
  kit::Screen screen(terminal ? std::max(kit::TerminalRows(), 25) : 25);
  kit::Terminal console(screen);
  const bool started = terminal && console.Start();
  // A terminal that cannot move its cursor is refused as no terminal is.
  const std::string refusal = console.Refusal();
  screen.SetVideoSegment(started && !console.Monochrome() ? kit::ColourSegment : kit::MonochromeSegment);
  driver::Setup setup(screen, console);
  setup.HasTerminal = started;
  const int code = driver::RunSetup(setup, std::vector<std::string>(argv + 1, argv + argc));
  console.Restore();
  if (!refusal.empty() && code == driver::code::NeedsTerminal) setup.ReportLine = refusal;
  kit::WriteExitReport(setup.ReportLine);
  return code;
}
