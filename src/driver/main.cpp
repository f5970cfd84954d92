#include <clocale>
#include <string>
#include <vector>

#include "driver/setup.h"
#include "kit/signals.h"
#include "kit/terminal.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  kit::InstallSignalHandlers();
  const bool terminal = kit::TerminalAvailable();
  const int rows = terminal ? std::max(kit::TerminalRows(), 25) : 25;
  kit::Screen screen(rows, kit::MonochromeTerminal() ? kit::MonochromeSegment : kit::ColourSegment);
  kit::Terminal console(screen);
  driver::Setup setup(screen, console);
  setup.HasTerminal = terminal;
  const int code = driver::RunSetup(setup, std::vector<std::string>(argv + 1, argv + argc));
  console.Restore();
  kit::WriteExitReport(setup.ReportLine);
  return code;
}
