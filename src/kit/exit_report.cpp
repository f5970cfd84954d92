// The exit report, written after the terminal has been given back.
#include "kit/exit_report.h"

#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace kit {
namespace {

const char* Cap(const char* name) {
  const char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<const char*>(-1) ? s : nullptr;
}

int PutByte(int c) { return std::fputc(c, stdout); }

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
  if (cur_term != nullptr) {
    if (const char* sgr0 = Cap("sgr0")) tputs(sgr0, 1, PutByte);
    if (const char* wipe = Cap("clear")) tputs(wipe, 1, PutByte);
  }
  // A newline goes to the start of the next row only where the terminal's
  // output processing adds the carriage return.
  termios mode{};
  const bool addsReturn =
      tcgetattr(STDOUT_FILENO, &mode) == 0 && (mode.c_oflag & OPOST) != 0 && (mode.c_oflag & ONLCR) != 0;
  const std::string_view lineEnd = addsReturn ? "\n" : "\r\n";
  std::string out(lineEnd);
  out.append(line);
  out.append(lineEnd);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

}  // namespace kit
