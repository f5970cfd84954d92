#include "kit/terminal.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace kit {

bool TerminalAvailable() { return isatty(0) && isatty(1); }
int TerminalRows() { return 25; }
bool MonochromeTerminal() { return false; }

struct Terminal::Impl {
  Screen& screen;
};

Terminal::Terminal(Screen& screen) : impl_(new Impl{screen}) {}
Terminal::~Terminal() { Restore(); }
void Terminal::Present() {}
void Terminal::Restore() {}
uint8_t Terminal::NextCode() { throw Interrupt{2}; }

void WriteExitReport(std::string_view line) {
  std::string out = "\n";
  out.append(line);
  out.push_back('\n');
  fwrite(out.data(), 1, out.size(), stdout);
  fflush(stdout);
}

}  // namespace kit
