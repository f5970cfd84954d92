// The presenter: keeps a copy of what the terminal shows and hands ncurses
// only the cells that changed; reads keys and mouse reports through ncurses
// and turns them into key codes (terminal_keys.cpp).
#define NCURSES_WIDECHAR 1
#include "kit/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/cp437.h"
#include "kit/notice.h"
#include "kit/signals.h"
#include "kit/terminal_map.h"

// term.h defines capability names as macros; none is used below by name.
#undef columns
#undef lines

namespace kit {
namespace {

constexpr int EscapeDelayMs = 25;
// Any-motion mouse tracking, which ncurses has no call for: the PC's driver
// reported where the pointer was whether or not a button was down.
constexpr const char* MotionOn = "\033[?1003h";
constexpr const char* MotionOff = "\033[?1003l";

bool Usable(const char* cap) { return cap != nullptr && cap != reinterpret_cast<const char*>(-1); }

const char* Cap(const char* name) {
  const char* s = tigetstr(name);
  return Usable(s) ? s : nullptr;
}

// What terminfo says of the terminal, read once without taking it over.
struct Probe {
  bool known = false;
  int colours = 0;
};

const Probe& TerminalProbe() {
  static const Probe probe = [] {
    Probe p;
    if (!TerminalAvailable()) return p;
    int err = 0;
    TERMINAL* before = cur_term;
    if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) return p;
    p.known = true;
    p.colours = tigetnum("colors");
    // Leave no second description behind for newterm to ignore.
    TERMINAL* mine = set_curterm(before);
    if (mine != before) del_curterm(mine);
    return p;
  }();
  return probe;
}

bool NoColourSet() { return NoColourRequested(std::getenv("NO_COLOR")); }

// tputs into a string, for bytes that are written without curses later.
std::string* collecting = nullptr;
int Collect(int c) {
  collecting->push_back(static_cast<char>(c));
  return c;
}
void Append(std::string& out, const char* cap) {
  if (!cap) return;
  collecting = &out;
  tputs(cap, 1, Collect);
  collecting = nullptr;
}

int PutByte(int c) { return std::fputc(c, stdout); }

}  // namespace

bool TerminalAvailable() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

int TerminalRows() {
  winsize ws{};
  for (int fd : {STDOUT_FILENO, STDIN_FILENO})
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
  return 25;
}

bool MonochromeTerminal() {
  if (NoColourSet()) return true;
  const Probe& p = TerminalProbe();
  return !p.known || ChooseColourMode(p.colours, false) == ColourMode::Monochrome;
}

struct Terminal::Impl {
  explicit Impl(Screen& s) : screen(s), shown(s.Cells().size()) {}

  Screen& screen;
  SCREEN* term = nullptr;
  bool active = false;  // between taking the terminal over and giving it back
  bool utf8 = false;
  ColourMode mode = ColourMode::Monochrome;
  bool blink = false;
  bool motion = false;
  termios shellMode{};
  bool haveShellMode = false;
  std::string emergency;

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
  std::array<wchar_t, 256> glyph{};  // per code page 437 code
  std::array<attr_t, 256> glyphAttrs{};  // A_ALTCHARSET for line drawing without UTF-8

  MouseTracker mouse;

  void Start();
  void Resume();
  void Continue();
  void Send(const char* request);
  void Restore();
  void Present();
  void UpdateSize();
  void DrawNotice();
  uint8_t CommonBlank() const;
  void PutCells(int y, int from, int to, const Cell* cells);
  const Look& LookFor(uint8_t attr);
  void PlaceCursor();
  int Decode(int kind, wint_t wc, int threshold);
};

void Terminal::Impl::Start() {
  if (active) return;
  if (term) return Resume();
  InstallSignalHandlers();
  haveShellMode = tcgetattr(STDIN_FILENO, &shellMode) == 0;
  term = newterm(nullptr, stdout, stdin);
  if (!term) term = newterm("ansi", stdout, stdin);  // an unknown TERM: most terminals speak ANSI
  if (!term) throw Interrupt{SIGHUP};
  set_term(term);

  utf8 = Utf8Codeset(nl_langinfo(CODESET));
  mode = ChooseColourMode(tigetnum("colors"), NoColourSet());
  if (mode != ColourMode::Monochrome && start_color() != OK) mode = ColourMode::Monochrome;
  // Every cell names its colours; the terminal's own are for what lies
  // outside the screen, and spare a colour change after each refresh.
  if (mode != ColourMode::Monochrome) use_default_colors();
  blink = Cap("blink") != nullptr;

  raw();  // Ctrl-C arrives as character 3, the break key
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  nodelay(stdscr, TRUE);  // the wait is ours, in poll
  set_escdelay(EscapeDelayMs);
  for (const ExtraSequence& e : ExtraSequences()) {
    const std::string bytes(e.Bytes);
    if (key_defined(bytes.c_str()) == 0) define_key(bytes.c_str(), e.Key);
  }

  const mmask_t want = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED | BUTTON3_RELEASED | BUTTON4_PRESSED |
                       BUTTON5_PRESSED | REPORT_MOUSE_POSITION;
  if (mousemask(want, nullptr) != 0 && has_mouse()) {
    mouseinterval(0);  // presses and releases as they come, no click detection
    const char* kmous = Cap("kmous");
    motion = kmous != nullptr && std::strncmp(kmous, "\033[", 2) == 0;
    // After ncurses' own mouse request, which would cancel it.
    if (motion) Send(MotionOn);
  }

  for (int c = 0; c < 256; ++c) {
    const auto i = static_cast<size_t>(c);
    if (utf8) {
      glyph[i] = static_cast<wchar_t>(Cp437ToUnicode(static_cast<uint8_t>(c)));
      continue;
    }
    const NarrowGlyph g = NarrowGlyphFor(static_cast<uint8_t>(c));
    // acs_map holds the alternate-set character, or ncurses' ASCII stand-in
    // where the terminal has no such set.
    const chtype ch = g.Acs ? NCURSES_ACS(g.Ch) : static_cast<chtype>(static_cast<unsigned char>(g.Ch));
    glyph[i] = static_cast<wchar_t>(ch & A_CHARTEXT);
    glyphAttrs[i] = ch & A_ATTRIBUTES;
    if (glyph[i] == 0) glyph[i] = static_cast<wchar_t>(Cp437ToAscii(static_cast<uint8_t>(c)));
  }

  // What a fatal signal writes: mouse off, keypad off, plain video, a
  // normal cursor, the normal screen.
  emergency.clear();
  if (motion) emergency += MotionOff;
  if (const char* xm = Cap("XM")) Append(emergency, tiparm(xm, 0));
  else if (has_mouse()) emergency += "\033[?1000l";
  for (const char* name : {"rmkx", "sgr0", "cnorm", "rmcup"}) Append(emergency, Cap(name));

  active = true;
  SetEmergencyRestore(emergency, haveShellMode ? &shellMode : nullptr);
  UpdateSize();
}

void Terminal::Impl::Resume() {
  active = true;
  // ncurses repaints in full on its first refresh after endwin, sending its
  // modes first, its mouse request among them, which cancels ours. A blank
  // first frame lets ours follow before the real one.
  erase();
  refresh();
  if (motion) Send(MotionOn);
  SetEmergencyRestore(emergency, haveShellMode ? &shellMode : nullptr);
  UpdateSize();
}

void Terminal::Impl::Continue() {
  // The stop gave the terminal back behind ncurses' back: let it give the
  // terminal back too, so that it takes it over again in full.
  active = true;
  ClearEmergencyRestore();
  endwin();
  Resume();
}

void Terminal::Impl::Restore() {
  if (!active) return;
  active = false;
  if (motion) Send(MotionOff);
  endwin();
  ClearEmergencyRestore();
}

void Terminal::Impl::Send(const char* request) {
  // putp writes through stdio, the frames through ncurses' own buffer.
  putp_sp(term, request);
  std::fflush(stdout);
}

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
  const CellStyle s = StyleFor(attr, mode, blink);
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
    cc.chars[0] = glyph[c.Ch];
    cc.attr |= glyphAttrs[c.Ch];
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
    const Cell ground{' ', CommonBlank()};
    wbkgrndset(stdscr, &LookFor(ground.Attr).blank);
    erase();
    std::fill(shown.begin(), shown.end(), ground);
    repaint = false;
  }
  const int rows = std::min(screen.ScreenRows(), lines);
  for (int y = 0; y < rows; ++y) {
    const Cell* now = screen.Row(y + 1);
    Cell* was = &shown[static_cast<size_t>(y) * ScreenColumns];
    if (std::memcmp(now, was, sizeof(Cell) * ScreenColumns) == 0) continue;
    int from = 0, to = ScreenColumns - 1;
    while (now[from] == was[from]) ++from;
    while (now[to] == was[to]) --to;
    PutCells(y, from, to, now);
    std::memcpy(was + from, now + from, sizeof(Cell) * static_cast<size_t>(to - from + 1));
  }
  PlaceCursor();
  refresh();
}

uint8_t Terminal::Impl::CommonBlank() const {
  std::array<int, 256> count{};
  for (const Cell& c : screen.Cells())
    if (c.Ch == ' ') ++count[c.Attr];
  return static_cast<uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
}

int Terminal::Impl::Decode(int kind, wint_t wc, int threshold) {
  if (kind != KEY_CODE_YES) return KeyCodeForChar(static_cast<char32_t>(wc));
  const int k = static_cast<int>(wc);
  if (k == KEY_MOUSE) {
    // Reports that arrive together are queued, and getmouse hands them out
    // newest first.
    std::vector<MEVENT> events;
    for (MEVENT ev; getmouse(&ev) == OK;) events.push_back(ev);
    int code = NoKey;
    const auto now = MouseTracker::Clock::now();
    for (auto ev = events.rbegin(); ev != events.rend(); ++ev) {
      for (const MouseReport& r : MouseReportsFor(ev->bstate, ev->x, ev->y)) {
        const int c = mouse.Feed(r, threshold, now);
        if (code == NoKey) code = c;
      }
    }
    return code;
  }
  const int code = KeyCodeForKey(k);
  if (code != NoKey || k <= KEY_MAX) return code;
  const char* name = keyname(k);
  return name ? KeyCodeForKeyName(name) : NoKey;
}

Terminal::Terminal(Screen& screen) : impl_(new Impl(screen)) {}

Terminal::~Terminal() { Restore(); }

bool Terminal::Start() {
  if (!TerminalAvailable()) return false;
  try {
    impl_->Start();
  } catch (const Interrupt&) {
    return false;
  }
  return true;
}

bool Terminal::Monochrome() const { return impl_->mode == ColourMode::Monochrome; }

void Terminal::Present() {
  if (TerminalAvailable()) impl_->Present();
}

void Terminal::Restore() { impl_->Restore(); }

uint8_t Terminal::NextCode() {
  if (!TerminalAvailable()) throw Interrupt{SIGHUP};
  Impl& t = *impl_;
  t.Present();
  t.mouse.BeginRead();
  int idleReads = 0;  // readable yet nothing to read: the terminal has gone
  for (;;) {
    if (const int sig = PendingSignal()) throw Interrupt{sig};
    if (TakeContinued()) {
      t.Continue();
      t.Present();
    }
    if (TakeResize()) {
      t.UpdateSize();
      t.Present();
    }
    wint_t wc = 0;
    const int kind = wget_wch(stdscr, &wc);
    if (kind != ERR) {
      idleReads = 0;
      const int code = t.Decode(kind, wc, MouseThreshold);
      if (code == BreakKey) throw Interrupt{SIGINT};
      if (code >= 0 && !t.tooSmall) return static_cast<uint8_t>(code);
      continue;
    }
    int timeout = -1;
    if (const auto at = t.mouse.RepeatAt()) {
      const auto now = MouseTracker::Clock::now();
      const int code = t.mouse.Repeat(now);
      if (code >= 0 && !t.tooSmall) return static_cast<uint8_t>(code);
      if (const auto next = t.mouse.RepeatAt())
        timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*next - now).count());
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
    const int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout);
    if (n <= 0) continue;
    if (fds[1].revents) DrainSignalWake();
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) throw Interrupt{SIGHUP};
    if ((fds[0].revents & POLLIN) && ++idleReads > 1000) throw Interrupt{SIGHUP};
  }
}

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
