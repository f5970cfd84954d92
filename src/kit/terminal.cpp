// Taking the terminal over and giving it back: at start, after a stop, at
// the end, and (through the emergency restore) on a fatal signal.
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/mode_requests.h"
#include "kit/restore_bytes.h"
#include "kit/signals.h"
#include "kit/terminal_impl.h"
#include "kit/terminal_keys.h"

namespace kit {
namespace {

constexpr int EscapeDelayMs = 25;

}  // namespace

void Terminal::Impl::Start() {
  try {
    TakeOver();
  } catch (const TerminalRefused&) {
    throw Interrupt{SIGHUP};
  }
}

void Terminal::Impl::TakeOver() {
  if (active) return;
  if (!refusal.empty()) throw TerminalRefused{};
  if (term) return Resume();
  InstallSignalHandlers();
  haveShellMode = tcgetattr(STDIN_FILENO, &shellMode) == 0;
  const char* type = std::getenv("TERM");
  term = newterm(nullptr, stdout, stdin);
  if (!term) type = "ansi";  // an unknown TERM: most terminals speak ANSI
  if (!term) term = newterm(type, stdout, stdin);
  if (!term) throw TerminalRefused{};
  set_term(term);
  // The description newterm has read, so that it is read once. Until the
  // first refresh newterm's output waits in its buffer: a terminal refused
  // here has been sent nothing, and gets its modes back.
  caps = LoadedCapabilities(type);
  refusal = TerminalRefusal(caps);
  if (!refusal.empty()) {
    refusalReason =
        "its terminfo entry has no cursor addressing (cup); set TERM to a type that has, such as vt100 or "
        "xterm-256color";
    if (haveShellMode) tcsetattr(STDIN_FILENO, TCSANOW, &shellMode);
    throw TerminalRefused{};
  }

  mode = ChooseColourMode(caps.Colours, NoColourSet());
  if (mode != ColourMode::Monochrome && start_color() != OK) mode = ColourMode::Monochrome;
  // Every cell names its colours; the terminal's own are for what lies
  // outside the screen, and spare a colour change after each refresh.
  if (mode != ColourMode::Monochrome) use_default_colors();
  glyphs = GlyphsFor(caps);

  raw();  // Ctrl-C arrives as character 3, the break key
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  // Eight-bit input comes with raw mode; meta(TRUE) would only send smm,
  // a terminal mode that endwin never takes back.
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
    motion = XtermMouse(caps);
    // ncurses has sent its own mouse request, which would cancel this one.
    if (motion) Send(MotionOn);
  }

  emergency = EmergencyRestoreBytes(caps, motion);
  active = true;
  ArmEmergencyRestore();
  UpdateSize();
}

void Terminal::Impl::ArmEmergencyRestore() { SetEmergencyRestore(emergency, haveShellMode ? &shellMode : nullptr); }

void Terminal::Impl::Resume() {
  active = true;
  // ncurses repaints in full on its first refresh after endwin, sending its
  // modes first, its mouse request among them, which cancels ours. A blank
  // first frame lets ours follow before the real one.
  erase();
  refresh();
  if (motion) Send(MotionOn);
  ArmEmergencyRestore();
  UpdateSize();
}

void Terminal::Impl::Continue() {
  // The stop gave the terminal back behind ncurses' back: let it give the
  // terminal back too, so that it takes it over again in full.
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

Terminal::Terminal(Screen& screen) : impl_(new Impl(screen)) {}

Terminal::~Terminal() { Restore(); }

bool Terminal::Start() {
  if (!TerminalAvailable()) return false;
  try {
    impl_->TakeOver();
  } catch (const TerminalRefused&) {
    // Input and output are a terminal, but curses could not take it over.
    if (impl_->refusalReason.empty())
      impl_->refusalReason =
          "the terminal could not be set up with its description and size; check TERM, and LINES and COLUMNS if "
          "they are set";
    return false;
  }
  return true;
}

const std::string& Terminal::Refusal() const { return impl_->refusal; }

const std::string& Terminal::RefusalReason() const { return impl_->refusalReason; }

bool Terminal::Monochrome() const { return impl_->mode == ColourMode::Monochrome; }

void Terminal::Present() {
  if (TerminalAvailable()) impl_->Present();
}

void Terminal::Restore() { impl_->Restore(); }

}  // namespace kit
