// The state the terminal's three jobs share: taking it over and giving it
// back (terminal.cpp), presenting frames (presenter.cpp) and reading input
// (terminal_input.cpp). Private to the kit.
#pragma once

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
// term.h defines capability names as macros; none is used by name.
#undef columns
#undef lines
#include <termios.h>

#include <array>
#include <string>
#include <vector>

#include "kit/capabilities.h"
#include "kit/colours.h"
#include "kit/glyphs.h"
#include "kit/mouse.h"
#include "kit/screen.h"
#include "kit/terminal.h"

namespace kit {

// Curses could not take the terminal over, or its description cannot show
// the screen: Terminal::Start answers false, a frame presented anyway ends
// the program as a hang-up.
struct TerminalRefused {};

struct Terminal::Impl {
  explicit Impl(Screen& s) : screen(s), shown(s.Cells().size()) {}

  Screen& screen;
  Capabilities caps;
  SCREEN* term = nullptr;
  bool active = false;  // between taking the terminal over and giving it back
  ColourMode mode = ColourMode::Monochrome;
  bool motion = false;
  termios shellMode{};
  bool haveShellMode = false;
  std::string emergency;
  std::string refusal;        // why the terminal cannot show the screen
  std::string refusalReason;  // and what the user can do about it

  // terminal.cpp
  void Start();     // TakeOver, a refusal thrown as Interrupt{SIGHUP}
  void TakeOver();  // throws TerminalRefused
  void Resume();
  void Continue();
  void Restore();
  void Send(const char* request);
  void ArmEmergencyRestore();

  // presenter.cpp
  int lines = 0, cols = 0;
  bool tooSmall = false;
  bool repaint = true;  // shown is stale: draw every cell
  std::vector<Cell> shown;
  int cursorShown = -1;  // the last curs_set level
  // How an attribute is shown, as a blank cell of it; a cell is that blank
  // with its character put in.
  struct Look {
    bool ready = false;
    bool invisible = false;
    cchar_t blank{};
  };
  std::array<Look, 256> looks{};
  GlyphTable glyphs{};

  void Present();
  void UpdateSize();
  void DrawNotice();
  void PutCells(int y, int from, int to, const Cell* cells);
  const Look& LookFor(uint8_t attr);
  void PlaceCursor();

  // terminal_input.cpp
  MouseTracker mouse;
  int Decode(int kind, wint_t wc, int threshold);
};

}  // namespace kit
