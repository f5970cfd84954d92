// The terminfo probe: reads a description without taking the terminal over
// and leaves no second description behind for newterm to ignore.
#define NCURSES_WIDECHAR 1
#include "kit/terminal_probe.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "kit/colours.h"
#include "kit/glyphs.h"

namespace kit {
namespace {

// tigetstr reports failure in two ways, null for an absent string and -1 for a name that is no
// string capability. Both become an empty string, so callers need test for nothing else. The
// result is a copy and outlives the del_curterm in ReadCapabilities.
std::string Cap(const char* name) {
  const char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<const char*>(-1) ? s : "";
}

}  // namespace

bool TerminalAvailable() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

int TerminalRows() {
  winsize ws{};
  // Output is asked first; input still gives the height when output is redirected. A height of 0
  // counts as unknown, so the next descriptor is tried.
  for (int fd : {STDOUT_FILENO, STDIN_FILENO})
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
  return 25;
}

void LoadedCapabilities(const char* name, Capabilities& c) {
  c.Name = name ? name : "";
  if (cur_term == nullptr) return;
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
  // The plain strings, as terminfo has them.
  static constexpr std::pair<std::string Capabilities::*, const char*> kStrings[] = {
      {&Capabilities::LineDrawing, "acsc"},
      {&Capabilities::PasteOn, "BE"},
      {&Capabilities::PasteOff, "BD"},
      {&Capabilities::KeypadOff, "rmkx"},
      {&Capabilities::PlainVideo, "sgr0"},
      {&Capabilities::NormalCursor, "cnorm"},
      {&Capabilities::NormalScreen, "rmcup"},
      {&Capabilities::ColumnAddress, "hpa"},
      {&Capabilities::RowAddress, "vpa"},
      {&Capabilities::Right, "cuf"},
      {&Capabilities::Left, "cub"},
      {&Capabilities::Up, "cuu"},
      {&Capabilities::Down, "cud"},
      {&Capabilities::Right1, "cuf1"},
      {&Capabilities::Left1, "cub1"},
      {&Capabilities::Up1, "cuu1"},
      {&Capabilities::Down1, "cud1"},
      {&Capabilities::CarriageReturn, "cr"},
      {&Capabilities::Home, "home"},
      {&Capabilities::ClearScreen, "clear"},
      {&Capabilities::ClearToEnd, "el"},
      {&Capabilities::EraseChars, "ech"},
      {&Capabilities::Repeat, "rep"},
      {&Capabilities::InsertOn, "smir"},
      {&Capabilities::InsertOff, "rmir"},
      {&Capabilities::Insert1, "ich1"},
      {&Capabilities::Insert, "ich"},
      {&Capabilities::Foreground, "setaf"},
      {&Capabilities::Background, "setab"},
      {&Capabilities::BoldOn, "bold"},
      {&Capabilities::BlinkOn, "blink"},
      {&Capabilities::ReverseOn, "rev"},
      {&Capabilities::AcsOn, "smacs"},
      {&Capabilities::AcsOff, "rmacs"},
      {&Capabilities::AcsEnable, "enacs"},
      {&Capabilities::AltScreen, "smcup"},
      {&Capabilities::KeypadOn, "smkx"},
      {&Capabilities::CursorHidden, "civis"},
      {&Capabilities::CursorVeryVisible, "cvvis"},
  };
  for (const auto& [to, cap] : kStrings) c.*to = Cap(cap);
  c.BackgroundErase = tigetflag("bce") > 0;
  c.AutoMargin = tigetflag("am") > 0;
  c.EatNewline = tigetflag("xenl") > 0;
  c.NoColourVideo = std::max(tigetnum("ncv"), 0);
}

Capabilities ReadCapabilities(const char* name) {
  const char* type = name ? name : std::getenv("TERM");
  TERMINAL* before = cur_term;
  int err = 0;
  // Passing &err makes setupterm return on failure instead of ending the program. Clearing the
  // current terminal then keeps LoadedCapabilities from describing the caller's terminal under
  // this name.
  if (setupterm(name, STDOUT_FILENO, &err) != OK) set_curterm(nullptr);
  Capabilities c;
  LoadedCapabilities(type, c);
  // The caller's terminal goes back before the probe's own is freed. The two are the same when
  // setupterm kept the one already loaded, and that must not be deleted; after a failure there is
  // none to free.
  TERMINAL* mine = set_curterm(before);
  if (mine != nullptr && mine != before) del_curterm(mine);
  return c;
}

bool NoColourSet() { return NoColourRequested(std::getenv("NO_COLOR")); }

}  // namespace kit
