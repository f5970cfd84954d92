// The kit's terminal in a child process on a pseudo-terminal of its own:
// the test types at it and reads back, through a pipe, each key code and
// each KeyHook call, as the menus would see them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include "kit/keys.h"
#include "kit/screen.h"
#include "kit/terminal.h"
#include "pty_master.h"

namespace {

using namespace std::string_literals;

class TerminalChild {
 public:
  // Reads key codes until the key `last` (or an Interrupt), each as "h<code>"
  // from the hook and "c<code>" once returned; an Interrupt as "I<signal>",
  // a refusal as "R" and its report line and reason. With `start`, takes the
  // terminal over first.
  explicit TerminalChild(const std::string& term = "xterm-256color", bool start = true, uint8_t last = 'q') {
    std::string slave;
    master_ = testsupport::OpenPtyMaster(slave);
    int log[2];
    EXPECT_EQ(pipe(log), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      close(log[0]);
      Run(slave, term, log[1], start, last);
    }
    close(log[1]);
    log_ = log[0];
    // The terminal is taken over once the mouse reports are asked for, or
    // refused.
    EXPECT_TRUE(!start || WaitTakenOver()) << out_;
    Settle();
  }
  ~TerminalChild() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(master_);
    close(log_);
  }

  void Type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // What the child read, once it has ended.
  std::string Log() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ended_ && std::chrono::steady_clock::now() < end) Pump(50);
    return log_text_;
  }
  // Reads the terminal until it has been quiet for a while.
  void Settle(int ms = 100) {
    for (size_t seen = SIZE_MAX; seen != out_.size();) {
      seen = out_.size();
      Pump(ms);
    }
  }
  const std::string& Output() const { return out_; }

 private:
  [[noreturn]] static void Run(const std::string& slaveName, const std::string& term, int log, bool start,
                               uint8_t last) {
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    setenv("TERM", term.c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("ESCDELAY");
    const auto put = [log](const std::string& s) { [[maybe_unused]] auto n = write(log, s.data(), s.size()); };
    kit::Screen screen(25);
    kit::Terminal terminal(screen, true);
    terminal.MouseThreshold = 2;
    terminal.KeyHook = [&](uint8_t& code) { put("h" + std::to_string(code) + " "); };
    try {
      if (start) terminal.Start();
      for (;;) {
        const uint8_t code = terminal.ReadKeyCode();
        put("c" + std::to_string(code) + " ");
        if (code == last) break;
      }
    } catch (const kit::Interrupt& i) {
      put("I" + std::to_string(i.Signal));
    } catch (const kit::TerminalRefused& r) {
      put("R" + r.Report + "|" + r.Reason);
    }
    terminal.Restore();
    _exit(0);
  }

  bool WaitTakenOver() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (out_.find("\033[?1003h") == std::string::npos && log_text_.empty()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Pump(50);
    }
    return true;
  }

  void Pump(int ms) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {log_, POLLIN, 0}};
    if (poll(fds, 2, ms) <= 0) return;
    char buf[4096];
    if (fds[0].revents & POLLIN)
      if (const ssize_t n = read(master_, buf, sizeof buf); n > 0) out_.append(buf, static_cast<size_t>(n));
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      const ssize_t n = read(log_, buf, sizeof buf);
      if (n > 0) log_text_.append(buf, static_cast<size_t>(n));
      if (n == 0) ended_ = true;
    }
  }

  int master_ = -1, log_ = -1;
  pid_t pid_ = -1;
  std::string out_, log_text_;
  bool ended_ = false;
};

// An SGR mouse report: motion without a button is 35; M a press, m a
// release. Cells count from 1.
std::string Sgr(int button, int x, int y, char end = 'M') {
  return "\033[<" + std::to_string(button) + ";" + std::to_string(x) + ";" + std::to_string(y) + end;
}

// The pointer swept down a list and back up, a little sideways, then a
// click: the reports as a terminal sends them while the hand moves.
std::vector<std::string> Sweep() {
  std::vector<std::string> r;
  for (int y = 13; y <= 22; ++y) r.push_back(Sgr(35, 40 + (y % 3), y));
  for (int y = 22; y >= 4; --y) r.push_back(Sgr(35, 40 - (y % 2), y));
  for (int y = 4; y <= 12; ++y) r.push_back(Sgr(35, 40, y));
  r.push_back(Sgr(0, 40, 12));
  r.push_back(Sgr(0, 40, 12, 'm'));
  return r;
}

// Read one at a time or all at once, the same reports give the same codes
// and the same hook calls, in the same order: each read parks the pointer
// where the last one left it.
TEST(KeyLoop, SweepInOneWriteGivesTheSameCodesAsReportByReport) {
  const std::vector<std::string> sweep = Sweep();
  ASSERT_GE(sweep.size(), 38u);
  std::string apart;
  {
    TerminalChild child;
    for (const std::string& report : sweep) {
      child.Type(report);
      child.Settle(20);
    }
    child.Type("q");
    apart = child.Log();
  }
  std::string together;
  {
    TerminalChild child;
    std::string all;
    for (const std::string& report : sweep) all += report;
    child.Type(all + "q");
    together = child.Log();
  }
  EXPECT_NE(apart.find("c129 "), std::string::npos) << apart;  // the sweep moves
  EXPECT_NE(apart.find("c128 "), std::string::npos) << apart;
  EXPECT_TRUE(apart.ends_with("h133 c133 h113 c113 ")) << apart;  // the click, then q
  EXPECT_EQ(together, apart);
}

// A terminal that answers the SGR request with xterm's first form: its
// reports are read as the mouse, their bytes raw (the column byte 0xC3 and
// the row byte 0xA9 are no "é"), never as keys (the button byte of a
// press is a blank, of a move "@"). A report cut short is dropped, by a
// control with what came with it, which it garbled.
TEST(KeyLoop, FirstFormMouseReportsAreTheMouseNeverKeys) {
  struct Case {
    std::vector<std::string> Writes;  // with a pause after each
    std::string Codes;
  };
  const std::string report = "\033[M";
  const Case cases[] = {
      // Moved three rows down: Down; then a left press (the pointer now far
      // right and below), its release nothing.
      {{report + "@IN" + report + "@IQ" + report + " \xC3\xA9" + report + "#\xC3\xA9" + "q"},
       "h129 c129 h133 c133 h113 c113 "},
      // The wheel.
      {{report + "`II" + report + "aIIq"}, "h128 c128 h129 c129 h113 c113 "},
      // Cut by a pause, then by a key's sequence.
      {{report + " ", "q"}, "h113 c113 "},
      {{report + " \033OBx", "q"}, "h113 c113 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Codes);
    TerminalChild child;
    for (const std::string& w : c.Writes) {
      child.Type(w);
      child.Settle(200);
    }
    EXPECT_EQ(child.Log(), c.Codes);
  }
}

// A terminal that cannot show the screen is refused by the first key read
// as by Start, with the refusal's own words: no hang-up.
TEST(KeyLoop, ARefusedTerminalIsRefusedAtTheKeyReadToo) {
  const std::string refusal =
      "RTERM=dumb cannot move the cursor: voksetup needs a terminal type that can.|its terminfo entry has no "
      "cursor addressing (cup); set TERM to a type that has, such as vt100 or xterm-256color";
  for (const bool start : {true, false}) {
    TerminalChild child("dumb", start);
    EXPECT_EQ(child.Log(), refusal);
    EXPECT_EQ(child.Output().find('\033'), std::string::npos) << "control sequences sent to a dumb terminal";
  }
}

// Keys that came together act one by one; Ctrl-C among them ends the read
// there and then, and what comes after it is not read.
TEST(KeyLoop, BreakInABurstStopsAtOnce) {
  TerminalChild child;
  child.Type("\033OB\033OBx\003\033OBq");
  EXPECT_EQ(child.Log(), "h208 c208 h208 c208 h120 c120 I2");
}

}  // namespace
