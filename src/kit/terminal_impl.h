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

#include <cstdio>
#include <deque>
#include <optional>
#include <string>

#include "kit/capabilities.h"
#include "kit/colours.h"
#include "kit/frame_writer.h"
#include "kit/glyphs.h"
#include "kit/mouse.h"
#include "kit/screen.h"
#include "kit/terminal.h"
#include "kit/terminal_strings.h"

namespace kit {

struct Terminal::Impl {
  Impl(Screen& s, bool localeUtf8) : screen(s), utf8(localeUtf8) {}
  ~Impl();

  Screen& screen;
  const bool utf8;
  Capabilities caps;
  SCREEN* term = nullptr;
  // The window keys are read through: one cell, so that each read's look
  // for a window to refresh costs nothing (stdscr's is a scan of every row).
  WINDOW* keys = nullptr;
  // Where ncurses writes: never the terminal, which only the presenter
  // writes to. ncurses reads the description and decodes the input.
  FILE* cursesOut = nullptr;
  bool active = false;  // between taking the terminal over and giving it back
  ColourMode mode = ColourMode::Monochrome;
  bool mouseReports = false, motion = false;
  termios shellMode{}, programMode{};
  bool haveShellMode = false;
  std::string emergency;
  int output = -1;                         // the terminal, of our own and not blocking; -1: standard output
  std::optional<TerminalRefused> refused;  // once refused, for good

  // terminal.cpp
  void TakeOver();  // throws TerminalRefused
  void Resume();
  void Continue();
  void Restore();
  void ArmEmergencyRestore();
  std::string TakeOverBytes() const;

  // presenter.cpp
  int lines = 0, cols = 0;
  bool tooSmall = false;
  bool repaint = true;  // the notice is to be drawn
  GlyphTable glyphs{};
  TerminalStrings strings;
  std::optional<FrameWriter> writer;
  std::string out;  // what the next write sends

  void Present();
  void UpdateSize();
  // Sends out, waiting for room at most waitMs (-1: as long as it takes,
  // unless a signal comes that ends the program); empties it.
  void Flush(int waitMs = -1);

  // terminal_input.cpp
  MouseTracker mouse;
  std::deque<MouseReport> reports;  // decoded, not yet taken
  bool inPaste = false;             // between a paste's markers
  // The code of the next key or mouse report already come; NoKey when it
  // gives none, NothingWaiting when nothing has come.
  static constexpr int NothingWaiting = -3;
  int ReadWaiting(int threshold);
  int Decode(int kind, wint_t wc);  // queues mouse reports
  void ReadX10Report();
  // Whether input came while the terminal still sent the last frame, waiting
  // at most SendingWaitMs for it to go.
  bool InputWhileSending() const;
  static constexpr int SendingWaitMs = 1000;
  // A paste whose end marker has not come within this quiet time was cut
  // short: what comes next is typed again.
  static constexpr int PasteQuietMs = 2000;
  // How long a mouse report's next byte is waited for before it counts as
  // cut short.
  static constexpr int ReportByteWaitMs = 50;
};

}  // namespace kit
