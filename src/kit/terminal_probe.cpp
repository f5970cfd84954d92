// The terminfo probe: reads a description without taking the terminal over
// and leaves no second description behind for newterm to ignore.
#define NCURSES_WIDECHAR 1
#include "kit/terminal_probe.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

#include "kit/colours.h"
#include "kit/glyphs.h"

namespace kit {
namespace {

std::string Cap(const char* name) {
  const char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<const char*>(-1) ? s : "";
}

}  // namespace

bool TerminalAvailable() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

int TerminalRows() {
  winsize ws{};
  for (int fd : {STDOUT_FILENO, STDIN_FILENO})
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
  return 25;
}

Capabilities LoadedCapabilities(const char* name) {
  Capabilities c;
  c.Name = name ? name : "";
  c.Utf8 = Utf8Codeset(nl_langinfo(CODESET));
  if (cur_term == nullptr) return c;
  c.Known = true;
  c.Colours = tigetnum("colors");
  c.Blink = !Cap("blink").empty();
  c.CursorAddressing = !Cap("cup").empty();
  c.MouseKey = Cap("kmous");
  if (const std::string xm = Cap("XM"); !xm.empty()) c.MouseOff = tiparm(xm.c_str(), 0);
  c.LineDrawing = Cap("acsc");
  c.KeypadOff = Cap("rmkx");
  c.PlainVideo = Cap("sgr0");
  c.NormalCursor = Cap("cnorm");
  c.NormalScreen = Cap("rmcup");
  return c;
}

Capabilities ReadCapabilities(const char* name) {
  const char* type = name ? name : std::getenv("TERM");
  TERMINAL* before = cur_term;
  int err = 0;
  if (setupterm(name, STDOUT_FILENO, &err) != OK) {
    set_curterm(before);
    Capabilities unknown;
    unknown.Name = type ? type : "";
    unknown.Utf8 = Utf8Codeset(nl_langinfo(CODESET));
    return unknown;
  }
  Capabilities c = LoadedCapabilities(type);
  TERMINAL* mine = set_curterm(before);
  if (mine != before) del_curterm(mine);
  return c;
}

const Capabilities& TerminalCapabilities() {
  static const Capabilities caps = TerminalAvailable() ? ReadCapabilities(nullptr) : Capabilities{};
  return caps;
}

bool NoColourSet() { return NoColourRequested(std::getenv("NO_COLOR")); }

bool MonochromeTerminal() {
  if (NoColourSet()) return true;
  const Capabilities& c = TerminalCapabilities();
  return !c.Known || ChooseColourMode(c.Colours, false) == ColourMode::Monochrome;
}

}  // namespace kit
