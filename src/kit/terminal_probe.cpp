// The terminfo probe: reads a description without taking the terminal over
// and leaves no second description behind for newterm to ignore.
#define NCURSES_WIDECHAR 1
#include "kit/terminal_probe.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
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
  c.CursorAddress = Cap("cup");
  c.CursorAddressing = !c.CursorAddress.empty();
  c.MouseKey = Cap("kmous");
  if (const std::string xm = Cap("XM"); !xm.empty()) {
    c.MouseOff = tiparm(xm.c_str(), 0);
    c.MouseOn = tiparm(xm.c_str(), 1);
  }
  c.LineDrawing = Cap("acsc");
  c.KeypadOff = Cap("rmkx");
  c.PlainVideo = Cap("sgr0");
  c.NormalCursor = Cap("cnorm");
  c.NormalScreen = Cap("rmcup");
  c.ColumnAddress = Cap("hpa");
  c.RowAddress = Cap("vpa");
  c.Right = Cap("cuf");
  c.Left = Cap("cub");
  c.Up = Cap("cuu");
  c.Down = Cap("cud");
  c.Right1 = Cap("cuf1");
  c.Left1 = Cap("cub1");
  c.Up1 = Cap("cuu1");
  c.Down1 = Cap("cud1");
  c.CarriageReturn = Cap("cr");
  c.Home = Cap("home");
  c.ClearScreen = Cap("clear");
  c.ClearToEnd = Cap("el");
  c.EraseChars = Cap("ech");
  c.Repeat = Cap("rep");
  c.Foreground = Cap("setaf");
  c.Background = Cap("setab");
  c.BoldOn = Cap("bold");
  c.BlinkOn = Cap("blink");
  c.ReverseOn = Cap("rev");
  c.AcsOn = Cap("smacs");
  c.AcsOff = Cap("rmacs");
  c.AcsEnable = Cap("enacs");
  c.AltScreen = Cap("smcup");
  c.KeypadOn = Cap("smkx");
  c.CursorHidden = Cap("civis");
  c.CursorVeryVisible = Cap("cvvis");
  c.BackgroundErase = tigetflag("bce") > 0;
  c.AutoMargin = tigetflag("am") > 0;
  c.EatNewline = tigetflag("xenl") > 0;
  c.NoColourVideo = std::max(tigetnum("ncv"), 0);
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

bool NoColourSet() { return NoColourRequested(std::getenv("NO_COLOR")); }

}  // namespace kit
