// The exit report, written after the terminal has been given back.
#include "kit/exit_report.h"

#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "kit/signals.h"

namespace kit {
namespace {

const char* Cap(const char* name) {
  const char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<const char*>(-1) ? s : nullptr;
}

// What tputs sends, gathered for one write.
std::string* gathered = nullptr;
int PutByte(int c) {
  gathered->push_back(static_cast<char>(c));
  return c;
}

// How long the report waits for a terminal that has stopped reading.
constexpr int ReportWaitMs = 200;

}  // namespace

void WriteExitReport(std::string_view line) {
  std::fflush(stdout);
  if (!isatty(STDOUT_FILENO)) {
    std::string out = "\n";
    out.append(line);
    out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return;
  }
  int err = 0;
  if (cur_term == nullptr) setupterm(nullptr, STDOUT_FILENO, &err);
  std::string out;
  gathered = &out;
  if (cur_term != nullptr) {
    if (const char* sgr0 = Cap("sgr0")) tputs(sgr0, 1, PutByte);
    if (const char* wipe = Cap("clear")) tputs(wipe, 1, PutByte);
  }
  gathered = nullptr;
  // A newline goes to the start of the next row only where the terminal's
  // output processing adds the carriage return.
  termios mode{};
  const bool addsReturn =
      tcgetattr(STDOUT_FILENO, &mode) == 0 && (mode.c_oflag & OPOST) != 0 && (mode.c_oflag & ONLCR) != 0;
  const std::string_view lineEnd = addsReturn ? "\n" : "\r\n";
  out.append(lineEnd);
  out.append(line);
  out.append(lineEnd);
  // Through the terminal's own output, which a terminal that does not read
  // cannot hold for long.
  WriteToTerminal(out.data(), out.size(), ReportWaitMs, false);
}

}  // namespace kit
