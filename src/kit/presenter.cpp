// The presenter: the frame writer's bytes for each frame, sent to the
// terminal in one write.
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "kit/notice.h"
#include "kit/signals.h"
#include "kit/terminal_impl.h"

namespace kit {

void Terminal::Impl::UpdateSize() {
  // The size is the terminal's, asked each time: curses keeps its old one
  // after a size it refused (65535 rows, one row), and would show the
  // notice for good.
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    lines = ws.ws_row;
    cols = ws.ws_col;
  } else if (lines <= 0 || cols <= 0) {
    lines = LINES;
    cols = COLS;
  }
  // ncurses measures nothing (its output is no terminal): it is told, within
  // what it can take. It only decodes the input; nothing is drawn by it.
  constexpr int CursesMost = 1000;
  const int cursesLines = std::min(lines, CursesMost), cursesCols = std::min(cols, CursesMost);
  if (cursesLines != LINES || cursesCols != COLS) resizeterm(cursesLines, cursesCols);
  // Nothing is drawn through ncurses: its key read need not refresh.
  untouchwin(stdscr);
  untouchwin(keys);
  tooSmall = TerminalTooSmall(cols, lines);
  repaint = true;
  writer->Resize(lines, cols);
}

void Terminal::Impl::Flush(int waitMs) {
  // A stop waits for the write: cut short, the rest of it would land on the
  // shell's screen once continued.
  sigset_t stop, before;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  pthread_sigmask(SIG_BLOCK, &stop, &before);
  // A frame waits as long as the terminal takes, but not past a signal that
  // ends the program: the key wait ends it, and the restore ends what was
  // cut. A terminal that has gone is found by the key wait.
  if (!WriteToTerminal(out.data(), out.size(), waitMs, waitMs < 0)) writer->Invalidate();
  out.clear();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void Terminal::Impl::Present() {
  TakeOver();
  if (TakeResize()) UpdateSize();
  if (tooSmall) {
    if (repaint) writer->Notice(TooSmallNotice(cols, lines), out);
    repaint = false;
  } else {
    writer->Frame(screen, out);
  }
  Flush();
}

}  // namespace kit
