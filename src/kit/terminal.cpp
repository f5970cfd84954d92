// Taking the terminal over and giving it back: at start, after a stop, at
// the end, and (through the emergency restore) on a fatal signal.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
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

std::string FormatCap(const std::string& cap, int a, int b) {
  if (cap.empty()) return "";
  const char* s = tiparm(cap.c_str(), a, b);
  return s ? s : "";
}

// A stream for ncurses to write to that is no terminal and keeps nothing.
// Its tty-mode requests then fail as on a file, and it leaves the modes to
// us.
FILE* DiscardingStream() {
  if (FILE* f = std::fopen("/dev/null", "we")) return f;
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return nullptr;
  close(p[0]);  // writes fail (SIGPIPE is ignored) and are dropped
  return fdopen(p[1], "w");
}

// raw, noecho and nonl, as curses sets them.
termios ProgramMode(termios t) {
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// What ncurses reads as a number: a whole value of strtol's, not negative.
bool EscDelayFromEnvironment() {
  const char* v = std::getenv("ESCDELAY");
  if (v == nullptr) return false;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 0);
  return end != v && *end == '\0' && n >= 0 && n <= INT_MAX;
}

// The terminal opened again: a description of our own, which can be made
// not to block without the shell's standard output changing with it. -1
// where it cannot be had (a terminal of another user's, say).
int OwnTerminalOutput() {
  char name[256];
  if (ttyname_r(STDOUT_FILENO, name, sizeof name) != 0) return -1;
  const int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  struct stat mine {
  }, theirs{};
  if (fd >= 0 && fstat(fd, &mine) == 0 && fstat(STDOUT_FILENO, &theirs) == 0 && S_ISCHR(mine.st_mode) &&
      mine.st_rdev == theirs.st_rdev)
    return fd;
  if (fd >= 0) close(fd);
  return -1;
}

}  // namespace

Terminal::Impl::~Impl() {
  if (output >= 0) {
    SetTerminalOutput(STDOUT_FILENO);
    close(output);
  }
  if (term) {
    if (keys && keys != stdscr) delwin(keys);
    keys = nullptr;
    delscreen(term);
    term = nullptr;
  }
  if (cursesOut) std::fclose(cursesOut);
}

void Terminal::Impl::TakeOver() {
  if (active) return;
  if (refused) throw TerminalRefused(*refused);
  if (term) return Resume();
  // Input and output are a terminal (the caller has seen to it), but curses
  // may not take it over: its description, or LINES and COLUMNS beyond its
  // means.
  refused = TerminalRefused{
      "",
      "the terminal could not be set up with its description and size; check TERM, and LINES and COLUMNS if "
      "they are set"};
  InstallSignalHandlers();
  haveShellMode = tcgetattr(STDIN_FILENO, &shellMode) == 0;
  if (output < 0) output = OwnTerminalOutput();
  if (output >= 0) SetTerminalOutput(output);
  if (!cursesOut) cursesOut = DiscardingStream();
  if (!cursesOut) throw TerminalRefused(*refused);
  const char* type = std::getenv("TERM");
  term = newterm(nullptr, cursesOut, stdin);
  if (!term) type = "ansi";  // an unknown TERM: most terminals speak ANSI
  if (!term) term = newterm(type, cursesOut, stdin);
  if (!term) throw TerminalRefused(*refused);
  set_term(term);
  // The description newterm has read, so that it is read once. Nothing has
  // reached the terminal: a terminal refused here has nothing to undo.
  LoadedCapabilities(type, caps);
  caps.Utf8 = utf8;
  if (std::string line = TerminalRefusal(caps); !line.empty()) {
    refused = TerminalRefused{std::move(line),
                              "its terminfo entry has no cursor addressing (cup); set TERM to a type that has, "
                              "such as vt100 or xterm-256color"};
    throw TerminalRefused(*refused);
  }
  refused.reset();

  mode = ChooseColourMode(caps.Colours, NoColourSet());
  glyphs = GlyphsFor(caps);
  PrepareStrings(caps, mode, FormatCap, strings);

  // ncurses' own tty requests fail on its stream; raw still tells its key
  // reader not to wait for whole lines.
  raw();
  noecho();
  nonl();
  keys = newwin(1, 1, 0, 0);
  if (!keys) keys = stdscr;
  untouchwin(keys);
  intrflush(keys, FALSE);
  keypad(keys, TRUE);
  nodelay(keys, TRUE);  // the wait is ours, in poll
  // ncurses has taken ESCDELAY from the environment where it is a number;
  // else it keeps a second of its own, and ours is short.
  if (!EscDelayFromEnvironment()) set_escdelay(EscapeDelayMs);
  for (const ExtraSequence& e : ExtraSequences()) {
    const std::string bytes(e.Bytes);
    if (key_defined(bytes.c_str()) == 0) define_key(bytes.c_str(), e.Key);
  }
  if (!strings.PasteOn.empty()) {
    define_key(PasteStart, PasteStartKey);
    define_key(PasteEnd, PasteEndKey);
  }

  const mmask_t want = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED | BUTTON3_RELEASED | BUTTON4_PRESSED |
                       BUTTON5_PRESSED | REPORT_MOUSE_POSITION;
  if (mousemask(want, nullptr) != 0 && has_mouse()) {
    mouseinterval(0);  // presses and releases as they come, no click detection
    mouseReports = !strings.MouseOn.empty();
    motion = XtermMouse(caps);
  }
  // ncurses reads one form of xterm's reports, the one the description
  // names; the first form is read here where it names the SGR form.
  if (mouseReports && caps.MouseKey == "\033[<" && key_defined(X10MouseStart) == 0)
    define_key(X10MouseStart, X10MouseKey);

  // Eight-bit input comes with raw mode.
  programMode = ProgramMode(shellMode);
  strings.NewlineReturns =
      strings.Cud1IsNewline && haveShellMode && (programMode.c_oflag & OPOST) && (programMode.c_oflag & ONLCR);
  writer.emplace(strings, mode, caps.Blink, glyphs);
  emergency = EmergencyRestoreBytes(caps, motion);
  Resume();
}

std::string Terminal::Impl::TakeOverBytes() const {
  std::string s = strings.Smcup + strings.Enacs + strings.Smkx + strings.PasteOn;
  // The mouse request resets the mouse mode: any-motion follows it.
  if (mouseReports) s += strings.MouseOn;
  if (motion) s += MotionOn;
  return s;
}

void Terminal::Impl::ArmEmergencyRestore() { SetEmergencyRestore(emergency, haveShellMode ? &shellMode : nullptr); }

void Terminal::Impl::Resume() {
  if (haveShellMode) tcsetattr(STDIN_FILENO, TCSANOW, &programMode);
  active = true;
  ArmEmergencyRestore();
  // Sent with the first frame, in its write.
  out = TakeOverBytes();
  UpdateSize();
}

void Terminal::Impl::Continue() {
  // The stop gave the terminal back: it is taken again in full.
  ClearEmergencyRestore();
  Resume();
}

void Terminal::Impl::Restore() {
  if (!active) return;
  active = false;
  // The shell's prompt comes on the last row, where the terminal has no
  // screen of its own to go back to.
  out.clear();
  // A frame cut short by a signal may have left a sequence open: CAN ends it.
  if (OutputCutShort()) out = "\x18";
  if (lines > 0) strings.AppendCursorAddress(out, lines - 1, 0);
  out += emergency;
  // A terminal that does not read gets a while to take it, then its modes
  // back all the same: waiting for it to drain could last for ever.
  Flush(RestoreWaitMs);
  if (haveShellMode) tcsetattr(STDIN_FILENO, TCSANOW, &shellMode);
  ClearEmergencyRestore();
}

Terminal::Terminal(Screen& screen, bool utf8) : impl_(new Impl(screen, utf8)) {}

Terminal::~Terminal() { Restore(); }

void Terminal::Start() { impl_->TakeOver(); }

bool Terminal::Monochrome() const { return impl_->mode == ColourMode::Monochrome; }

void Terminal::Present() {
  if (TerminalAvailable()) impl_->Present();
}

void Terminal::Restore() { impl_->Restore(); }

}  // namespace kit
