// The presenter: keeps a copy of what the terminal shows and hands ncurses
// only the cells that changed, in the looks the terminal can show.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "kit/notice.h"
#include "kit/screen_diff.h"
#include "kit/signals.h"
#include "kit/terminal_impl.h"

namespace kit {

void Terminal::Impl::UpdateSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS))
    resizeterm(ws.ws_row, ws.ws_col);
  lines = LINES;
  cols = COLS;
  tooSmall = TerminalTooSmall(cols, lines);
  repaint = true;
  erase();
  clearok(curscr, TRUE);
}

const Terminal::Impl::Look& Terminal::Impl::LookFor(uint8_t attr) {
  Look& l = looks[attr];
  if (l.ready) return l;
  const CellStyle s = StyleFor(attr, mode, caps.Blink);
  attr_t attrs = A_NORMAL;
  if (s.Bold) attrs |= A_BOLD;
  if (s.Blink) attrs |= A_BLINK;
  if (s.Reverse) attrs |= A_REVERSE;
  int pair = 0;
  if (s.Fg >= 0) pair = std::max(alloc_pair(s.Fg, s.Bg), 0);  // none left: the terminal's own colours
  setcchar(&l.blank, L" ", attrs, 0, &pair);
  l.invisible = s.Invisible;
  l.ready = true;
  return l;
}

void Terminal::Impl::PutCells(int y, int from, int to, const Cell* cells) {
  // Filling in the character of a prepared cell spares a setcchar per cell:
  // the first frame hands ncurses 2000 of them.
  std::array<cchar_t, ScreenColumns> run;
  for (int x = from; x <= to; ++x) {
    const Cell c = cells[x];
    const Look& l = LookFor(c.Attr);
    cchar_t& cc = run[static_cast<size_t>(x - from)];
    cc = l.blank;
    if (l.invisible) continue;
    const Glyph& g = glyphs[c.Ch];
    cc.chars[0] = static_cast<wchar_t>(g.Ch);
    if (g.AltCharset) cc.attr |= A_ALTCHARSET;
  }
  mvwadd_wchnstr(stdscr, y, from, run.data(), to - from + 1);
}

void Terminal::Impl::PlaceCursor() {
  int x, y, start, end;
  screen.ReadCursor(x, y, start, end);
  const bool visible = !tooSmall && screen.CursorVisible() && y <= lines;
  // A cursor of three or more scan lines is the PC's block cursor.
  const int level = !visible ? 0 : (end - start >= 3 ? 2 : 1);
  if (level != cursorShown) {
    if (curs_set(level) == ERR && level == 2) curs_set(1);
    cursorShown = level;
  }
  // A hidden cursor is left where output ends: no bytes spent moving it.
  leaveok(stdscr, !visible);
  if (visible) wmove(stdscr, std::clamp(y, 1, lines) - 1, std::clamp(x, 1, std::min(cols, ScreenColumns)) - 1);
}

void Terminal::Impl::DrawNotice() {
  cchar_t plain;
  setcchar(&plain, L" ", A_NORMAL, 0, nullptr);
  wbkgrndset(stdscr, &plain);
  erase();
  for (const NoticeLine& l : TooSmallNotice(cols, lines)) mvwaddstr(stdscr, l.Row, l.Column, l.Text.c_str());
}

void Terminal::Impl::Present() {
  Start();
  if (TakeResize()) UpdateSize();
  if (tooSmall) {
    if (repaint) DrawNotice();
    repaint = false;
    PlaceCursor();
    refresh();
    return;
  }
  if (repaint) {
    // Most of a frame is blank in one colour. As ncurses' background those
    // blanks need not be handed over, and cost no bytes where the terminal
    // erases in colour.
    const Cell ground{' ', CommonBlank(screen.Cells())};
    wbkgrndset(stdscr, &LookFor(ground.Attr).blank);
    erase();
    std::fill(shown.begin(), shown.end(), ground);
    repaint = false;
  }
  const int rows = std::min(screen.ScreenRows(), lines);
  for (int y = 0; y < rows; ++y) {
    const Cell* now = screen.Row(y + 1);
    Cell* was = &shown[static_cast<size_t>(y) * ScreenColumns];
    const auto span = ChangedSpan({now, ScreenColumns}, {was, ScreenColumns});
    if (!span) continue;
    PutCells(y, span->From, span->To, now);
    std::copy(now + span->From, now + span->To + 1, was + span->From);
  }
  PlaceCursor();
  refresh();
}

}  // namespace kit
