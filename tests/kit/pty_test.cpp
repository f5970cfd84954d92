// The real program on a pseudo-terminal, run the way a shell runs a job: in
// a process group of its own in the terminal's foreground, by a stand-in
// shell that takes the terminal back while the job is stopped. What the
// program writes is read byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kit/signals.h"
#include "testdata.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr const char* MenuText = "Quit (no changes made)";

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The stand-in shell: starts the job in the foreground, reports each stop
// and the end, with whether the terminal's modes are as before, and
// continues the job when told. Never returns.
[[noreturn]] void StandInShell(const char* slaveName, int events, int commands, const fs::path& dir,
                               const std::string& term, bool nonBlockingOutput) {
  setsid();
  const int slave = open(slaveName, O_RDWR);  // the session's terminal
  ioctl(slave, TIOCSCTTY, 0);
  termios before{};
  tcgetattr(slave, &before);
  signal(SIGTTOU, SIG_IGN);
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(slave, getpid());
    signal(SIGTTOU, SIG_DFL);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    // As another program on the terminal may leave it: output alone.
    if (nonBlockingOutput) dup2(open(slaveName, O_RDWR | O_NONBLOCK), STDOUT_FILENO);
    if (chdir(dir.c_str()) != 0) _exit(120);
    setenv("TERM", term.c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    // Under the leak checker: a leak of ncurses' own is not the program's.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    setenv("LSAN_OPTIONS", ((lsan ? std::string(lsan) + ":" : "") + "suppressions=" LSAN_SUPPRESSIONS).c_str(), 1);
    unsetenv("NO_COLOR");
    execl(VOKSETUP_PATH, "voksetup", static_cast<char*>(nullptr));
    _exit(121);
  }
  setpgid(job, job);
  tcsetpgrp(slave, job);
  const auto report = [&](const std::string& line) {
    [[maybe_unused]] auto n = write(events, line.data(), line.size());
  };
  report("job " + std::to_string(job) + "\n");
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) != job) _exit(1);
    tcsetpgrp(slave, getpgrp());
    termios now{};
    tcgetattr(slave, &now);
    const std::string kept = SameModes(before, now) ? "1" : "0";
    if (WIFSTOPPED(status)) {
      // As a shell does: its own modes while the job is stopped.
      tcsetattr(slave, TCSADRAIN, &before);
      report("stopped " + kept + "\n");
      char c;
      if (read(commands, &c, 1) != 1) _exit(1);
      tcsetpgrp(slave, job);
      kill(-job, SIGCONT);
      continue;
    }
    report("exited " + std::to_string(status) + " " + kept + "\n");
    _exit(0);
  }
}

class PtyJob {
 public:
  struct Event {
    bool Stopped = false;
    int Status = 0;  // as waitpid gives it
    bool ModesKept = false;
  };

  explicit PtyJob(const fs::path& dir, const std::string& term = "xterm-256color", bool nonBlockingOutput = false) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    const winsize size{25, 80, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
    int ev[2], cmd[2];
    EXPECT_EQ(pipe(ev), 0);
    EXPECT_EQ(pipe(cmd), 0);
    const std::string slave = ptsname(master_);
    shell_ = fork();
    if (shell_ == 0) {
      close(master_);
      close(ev[0]);
      close(cmd[1]);
      StandInShell(slave.c_str(), ev[1], cmd[0], dir, term, nonBlockingOutput);
    }
    close(ev[1]);
    close(cmd[0]);
    events_ = ev[0];
    commands_ = cmd[1];
    jobPid_ = FindJob();
  }

  ~PtyJob() {
    if (jobPid_ > 0) kill(jobPid_, SIGKILL);
    close(commands_);
    int status;
    waitpid(shell_, &status, 0);
    close(master_);
    close(events_);
  }

  const std::string& Output() const { return out_; }
  size_t Mark() const { return out_.size(); }

  // Reads until text appears at or after `from`; false after the time limit.
  bool WaitFor(const std::string& text, size_t from = 0, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (out_.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      Pump(50);
    }
    return true;
  }

  // The next stop or end of the job, reading its output meanwhile.
  std::optional<Event> Next(int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (lines_.find('\n') == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return std::nullopt;
      Pump(50);
    }
    const std::string line = lines_.substr(0, lines_.find('\n'));
    lines_.erase(0, line.size() + 1);
    Event e;
    if (line.starts_with("stopped ")) {
      e.Stopped = true;
      e.ModesKept = line.back() == '1';
    } else {
      e.Status = std::atoi(line.c_str() + 7);
      e.ModesKept = line.back() == '1';
      jobPid_ = -1;
      Pump(100);  // the last bytes
    }
    return e;
  }

  void Type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void Signal(int sig) { ASSERT_EQ(kill(jobPid_, sig), 0); }
  void Continue() { ASSERT_EQ(write(commands_, "c", 1), 1); }
  // The terminal's new size; the job learns of it by SIGWINCH.
  void Resize(int lines, int cols) {
    const winsize size{static_cast<unsigned short>(lines), static_cast<unsigned short>(cols), 0, 0};
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  }

 private:
  void Pump(int ms) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {events_, POLLIN, 0}};
    if (poll(fds, 2, ms) <= 0) return;
    char buf[4096];
    if (fds[0].revents & POLLIN)
      if (const ssize_t n = read(master_, buf, sizeof buf); n > 0) out_.append(buf, static_cast<size_t>(n));
    if (fds[1].revents & POLLIN)
      if (const ssize_t n = read(events_, buf, sizeof buf); n > 0) lines_.append(buf, static_cast<size_t>(n));
  }

  // The stand-in shell's first line names the job, however soon it ends.
  pid_t FindJob() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (lines_.find('\n') == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) {
        ADD_FAILURE() << "the job did not start";
        return -1;
      }
      Pump(50);
    }
    const std::string line = lines_.substr(0, lines_.find('\n'));
    lines_.erase(0, line.size() + 1);
    return std::atoi(line.c_str() + 4);
  }

  int master_ = -1, events_ = -1, commands_ = -1;
  pid_t shell_ = -1, jobPid_ = -1;
  std::string out_, lines_;
};

class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "vok-pty-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name;
    original_ = testdata::EditorFileWithRecord(4096, 200);
    ASSERT_TRUE(testdata::WriteFile(dir_ / "VOK.EXE", original_));
  }
  void TearDown() override { fs::remove_all(dir_); }
  bool FileUntouched() const { return testdata::ReadFile(dir_ / "VOK.EXE") == original_; }

  // The bytes that give the terminal back: mouse reports off, the cursor
  // shown, the normal screen.
  static void ExpectGivenBack(const std::string& bytes) {
    EXPECT_NE(bytes.find("\033[?1003l"), std::string::npos) << "any-motion reports left on";
    EXPECT_NE(bytes.find("1000l"), std::string::npos) << "mouse reports left on";
    EXPECT_NE(bytes.find("\033[?25h"), std::string::npos) << "cursor left hidden";
    EXPECT_NE(bytes.find("\033[?1049l"), std::string::npos) << "alternate screen left on";
  }

  // In bytes, the mode requests come before the frame: ncurses' mouse
  // request (which resets the mouse mode), then any-motion after it.
  static void ExpectModesBeforeFrame(const std::string& bytes) {
    const size_t frame = bytes.find(MenuText);
    ASSERT_NE(frame, std::string::npos);
    const size_t mouse = bytes.find("1000h"), sgr = bytes.find("1006"), motion = bytes.rfind("\033[?1003h", frame);
    ASSERT_NE(mouse, std::string::npos);
    ASSERT_NE(motion, std::string::npos) << "no any-motion request before the frame";
    EXPECT_LT(sgr, frame);
    EXPECT_LT(mouse, motion) << "the mouse request cancels any-motion";
    EXPECT_EQ(bytes.find("\033[?1000h", motion), std::string::npos) << "a later request cancels any-motion";
  }

  // Stops the job with sig and continues it once it is stopped; the mark
  // of the continue once the menu is painted again, none when it is not.
  static std::optional<size_t> StopAndContinue(PtyJob& job, int sig) {
    job.Signal(sig);
    const auto stopped = job.Next();
    if (!stopped || !stopped->Stopped) {
      ADD_FAILURE() << "not stopped by " << sig;
      return std::nullopt;
    }
    const size_t resume = job.Mark();
    job.Continue();
    if (!job.WaitFor(MenuText, resume)) {
      ADD_FAILURE() << "no repaint on continue";
      return std::nullopt;
    }
    return resume;
  }

  // Frames the terminal does not read: each new size a whole one.
  static void SendUnread(PtyJob& job) {
    for (int i = 0; i < 200; ++i) {
      job.Resize(i % 2 ? 24 : 25, 80);
      usleep(1000);
    }
    usleep(200 * 1000);
  }

  fs::path dir_;
  std::vector<uint8_t> original_;
};

TEST_F(PtyTest, ModeRequestsReachTheTerminalBeforeTheFirstFrame) {
  PtyJob job(dir_);
  ASSERT_TRUE(job.WaitFor(MenuText)) << job.Output();
  ExpectModesBeforeFrame(job.Output());
  // Meta mode would stay with the terminal: nothing takes it back.
  EXPECT_EQ(job.Output().find("\033[?1034h"), std::string::npos) << "meta mode asked for";
  const size_t quit = job.Mark();
  job.Type("\033[F\r");  // End, Enter: quit unchanged
  const auto end = job.Next();
  ASSERT_TRUE(end);
  EXPECT_TRUE(WIFEXITED(end->Status) && WEXITSTATUS(end->Status) == 0) << end->Status;
  EXPECT_TRUE(end->ModesKept);
  ExpectGivenBack(job.Output().substr(quit));
}

TEST_F(PtyTest, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  PtyJob job(dir_);
  ASSERT_TRUE(job.WaitFor(MenuText));
  const size_t stop = job.Mark();
  job.Signal(SIGTSTP);
  const auto stopped = job.Next();
  ASSERT_TRUE(stopped && stopped->Stopped);
  EXPECT_TRUE(stopped->ModesKept) << "tty modes not given back while stopped";
  ExpectGivenBack(job.Output().substr(stop));

  const size_t resume = job.Mark();
  job.Continue();
  ASSERT_TRUE(job.WaitFor(MenuText, resume)) << "no repaint on continue";
  ExpectModesBeforeFrame(job.Output().substr(resume));
  EXPECT_NE(job.Output().find("\033[?1049h", resume), std::string::npos);

  job.Type("\033[F\r");
  const auto end = job.Next();
  ASSERT_TRUE(end);
  EXPECT_TRUE(WIFEXITED(end->Status) && WEXITSTATUS(end->Status) == 0) << end->Status;
  EXPECT_TRUE(end->ModesKept);
}

// The restore is armed again when the terminal is taken again: a signal
// after the continue still gives it back.
TEST_F(PtyTest, SignalAfterStopAndContinueStillGivesTheTerminalBack) {
  PtyJob job(dir_);
  ASSERT_TRUE(job.WaitFor(MenuText));
  ASSERT_TRUE(StopAndContinue(job, SIGTSTP));
  const size_t at = job.Mark();
  job.Signal(SIGQUIT);
  const auto end = job.Next();
  ASSERT_TRUE(end);
  ASSERT_TRUE(WIFSIGNALED(end->Status)) << end->Status;
  EXPECT_EQ(WTERMSIG(end->Status), SIGQUIT);
  EXPECT_TRUE(end->ModesKept) << "tty modes not given back";
  ExpectGivenBack(job.Output().substr(at));
  EXPECT_TRUE(FileUntouched());
}

// The bytes themselves: the first frame begins with the mode requests and
// one clear in the screen's commonest colour, and nothing comes before it;
// a move rewrites the two items, sends a colour only where it changes, and
// leaves the cursor on the new item's hot letter.
TEST_F(PtyTest, FrameAndMoveSendExactlyTheirBytes) {
  PtyJob job(dir_);
  const std::string start =
      "\033[?1049h\033[22;0;0t"      // alternate screen
      "\033[?1h\033="                // keypad
      "\033[?1006;1000h\033[?1003h"  // mouse, then any motion
      "\033[?25l"                    // cursor hidden
      "\033(B\033[m\033[38;5;248;48;5;16m\033[H\033[2J";
  // The frame ends with the cursor put on the first item's letter.
  ASSERT_TRUE(job.WaitFor("\033[9;29H", 0)) << job.Output();
  EXPECT_TRUE(job.Output().ends_with("\033[9;29H")) << job.Output();
  EXPECT_EQ(job.Output().substr(0, start.size()), start);
  EXPECT_EQ(job.Output().find("\033[2J", start.size()), std::string::npos) << "cleared twice";
  EXPECT_EQ(job.Output().find("\033[K"), std::string::npos) << "erased what the clear erased";

  const size_t move = job.Mark();
  job.Type("\033OB");  // Down, as the keypad sends it
  const std::string moved =
      // The old item; its six trailing blanks as one and a repeat.
      "\b\033[38;5;248;48;5;19m A Color Selections \033[5b"
      // The new one, a row down: a newline (a return and a newline from the
      // tty), then along the row.
      "\r\n\033[27C\033[38;5;227;48;5;124m\u25a0\033[38;5;231mB Operating Selections  "
      // Its hot letter.
      "\033[24D";
  ASSERT_TRUE(job.WaitFor("\033[24D", move)) << job.Output().substr(move);
  EXPECT_EQ(job.Output().substr(move), moved);
  job.Type("\033[F\r");
  const auto end = job.Next();
  ASSERT_TRUE(end);
  EXPECT_TRUE(WIFEXITED(end->Status) && WEXITSTATUS(end->Status) == 0) << end->Status;
}

// A stop that cannot be caught gives nothing back; continued, the program
// takes the terminal again from the shell and repaints.
TEST_F(PtyTest, ContinueAfterUncaughtStopTakesTheTerminalAgain) {
  PtyJob job(dir_);
  ASSERT_TRUE(job.WaitFor(MenuText));
  const auto continued = StopAndContinue(job, SIGSTOP);
  ASSERT_TRUE(continued);
  const size_t resume = *continued, typed = job.Mark();
  job.Type("\033[F");  // End: echoed back by a terminal left in the shell's modes
  ASSERT_TRUE(job.WaitFor("\033[?1049h", resume));
  EXPECT_FALSE(job.WaitFor("^[", typed, 300)) << "keys echoed: the terminal was not taken again";
  job.Type("\r");
  const auto end = job.Next();
  ASSERT_TRUE(end);
  EXPECT_TRUE(WIFEXITED(end->Status) && WEXITSTATUS(end->Status) == 0) << end->Status;
  EXPECT_TRUE(end->ModesKept);
}

// Every signal that would end the program gives the terminal back; the
// three that end it through its exit report keep their codes, the others
// end it as the signal itself does, so that the shell sees the signal.
class PtySignalTest : public PtyTest, public ::testing::WithParamInterface<int> {};

TEST_P(PtySignalTest, GivesTerminalBackFileUntouched) {
  const int sig = GetParam();
  PtyJob job(dir_);
  ASSERT_TRUE(job.WaitFor(MenuText));
  const size_t at = job.Mark();
  job.Signal(sig);
  const auto end = job.Next();
  ASSERT_TRUE(end);
  ASSERT_FALSE(end->Stopped);
  const std::vector<std::pair<int, int>> reported = {{SIGINT, 255}, {SIGTERM, 143}, {SIGHUP, 129}};
  int code = -1;
  for (auto [s, c] : reported)
    if (s == sig) code = c;
  if (code >= 0) {
    ASSERT_TRUE(WIFEXITED(end->Status)) << end->Status;
    EXPECT_EQ(WEXITSTATUS(end->Status), code);
  } else {
    ASSERT_TRUE(WIFSIGNALED(end->Status)) << end->Status;
    EXPECT_EQ(WTERMSIG(end->Status), sig);
  }
  EXPECT_TRUE(end->ModesKept) << "tty modes not given back";
  ExpectGivenBack(job.Output().substr(at));
  EXPECT_TRUE(FileUntouched());
}

// A terminal that stopped taking output, non-blocking: a signal that comes
// while a frame waits for room still gives it back once it reads.
TEST_F(PtyTest, SignalGivesBackATerminalThatStoppedReading) {
  for (const int sig : {SIGUSR1, SIGTERM}) {
    SCOPED_TRACE(sigabbrev_np(sig));
    PtyJob job(dir_, "xterm-256color", true);
    ASSERT_TRUE(job.WaitFor(MenuText));
    const size_t at = job.Mark();
    SendUnread(job);
    job.Signal(sig);
    usleep(200 * 1000);
    const auto end = job.Next();
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->Stopped);
    EXPECT_TRUE(end->ModesKept) << "tty modes not given back";
    job.WaitFor("\033[?1049l", at, 1000);  // what was left unread
    const std::string bytes = job.Output().substr(at);
    ExpectGivenBack(bytes.substr(bytes.rfind(MenuText)));
  }
}

// A stop that comes during a frame: the rest of the frame does not land on
// the shell's screen once continued, the terminal is taken again first.
TEST_F(PtyTest, StopDuringAFrameSendsNothingBeforeTakingTheTerminalAgain) {
  PtyJob job(dir_);
  ASSERT_TRUE(job.WaitFor(MenuText));
  const size_t at = job.Mark();
  SendUnread(job);
  ASSERT_TRUE(StopAndContinue(job, SIGTSTP));
  // The frames sent before the stop are read only now.
  ASSERT_TRUE(job.WaitFor("\033[?1049l", at));
  const size_t given = job.Output().find("\033[?1049l", at);
  ASSERT_TRUE(job.WaitFor(MenuText, given));
  const std::string& all = job.Output();
  const size_t taken = all.find("\033[?1049h", given);
  ASSERT_NE(taken, std::string::npos);
  // rmcup's own end, then nothing.
  EXPECT_EQ(all.substr(given, taken - given), "\033[?1049l\033[23;0;0t");
}

std::vector<int> EndingSignals() {
  std::vector<int> s = {SIGHUP, SIGINT, SIGTERM};
  for (int sig : kit::FatalSignals()) s.push_back(sig);
  return s;
}

// The C library has no abbreviation for the real-time signals.
std::string SignalName(const ::testing::TestParamInfo<int>& p) {
  if (p.param < SIGRTMIN) return sigabbrev_np(p.param);
  if (p.param == SIGRTMAX) return "RTMAX";
  return p.param == SIGRTMIN ? "RTMIN" : "RTMIN_plus_" + std::to_string(p.param - SIGRTMIN);
}

INSTANTIATE_TEST_SUITE_P(Each, PtySignalTest, ::testing::ValuesIn(EndingSignals()), SignalName);

// A terminal type that cannot move the cursor is refused before the terminal
// is taken over: one plain line naming TERM, and the code for no terminal.
TEST_F(PtyTest, TerminalWithoutCursorAddressingIsRefused) {
  PtyJob job(dir_, "dumb");
  const auto end = job.Next();
  ASSERT_TRUE(end);
  ASSERT_TRUE(WIFEXITED(end->Status)) << end->Status;
  EXPECT_EQ(WEXITSTATUS(end->Status), 243);
  EXPECT_TRUE(end->ModesKept);
  EXPECT_NE(job.Output().find("TERM=dumb"), std::string::npos) << job.Output();
  EXPECT_NE(job.Output().find("needs"), std::string::npos) << job.Output();
  EXPECT_NE(job.Output().find("voksetup: its terminfo entry has no cursor addressing"), std::string::npos)
      << job.Output();
  EXPECT_EQ(job.Output().find('\033'), std::string::npos) << "control sequences sent to a dumb terminal";
  EXPECT_TRUE(FileUntouched());
}

// A terminal type without a description is not refused: the screen is
// shown in ANSI, which most terminals speak.
TEST_F(PtyTest, UnknownTerminalTypeFallsBackToAnsi) {
  PtyJob job(dir_, "no-such-terminal-type");
  ASSERT_TRUE(job.WaitFor(MenuText)) << job.Output();
  job.Type("\033[F\r");
  const auto end = job.Next();
  ASSERT_TRUE(end);
  EXPECT_TRUE(WIFEXITED(end->Status) && WEXITSTATUS(end->Status) == 0) << end->Status << job.Output();
  EXPECT_TRUE(end->ModesKept);
}

// A lone Escape is told from the start of a key's sequence by a wait: as
// long as ESCDELAY says when the environment sets it, short otherwise.
TEST_F(PtyTest, LoneEscapeWaitsAsEscDelaySays) {
  struct Case {
    const char* EscDelay;
    int AtLeastMs, BelowMs;
  };
  const char* before = std::getenv("ESCDELAY");
  const std::string saved = before ? before : "";
  // A value that is no number is as none: the short default, not curses' own.
  for (const Case c : {Case{nullptr, 0, 400}, Case{"800", 780, 5000}, Case{"", 0, 400}, Case{"soon", 0, 400}}) {
    SCOPED_TRACE(c.EscDelay ? c.EscDelay : "unset");
    if (c.EscDelay)
      setenv("ESCDELAY", c.EscDelay, 1);
    else
      unsetenv("ESCDELAY");
    PtyJob job(dir_);
    ASSERT_TRUE(job.WaitFor(MenuText));
    const size_t mark = job.Mark();
    job.Type("\033[F");  // End: the quit item, where Escape ends the program
    ASSERT_TRUE(job.WaitFor(MenuText, mark));
    const auto pressed = std::chrono::steady_clock::now();
    job.Type("\033");
    const auto end = job.Next();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed).count();
    ASSERT_TRUE(end);
    EXPECT_TRUE(WIFEXITED(end->Status) && WEXITSTATUS(end->Status) == 0) << end->Status;
    EXPECT_GE(ms, c.AtLeastMs);
    EXPECT_LT(ms, c.BelowMs);
  }
  if (before)
    setenv("ESCDELAY", saved.c_str(), 1);
  else
    unsetenv("ESCDELAY");
}

// SIGPIPE and SIGXFSZ sent from outside change nothing: the program goes on.
TEST_F(PtyTest, IgnoredSignalsLeaveTheProgramRunning) {
  PtyJob job(dir_);
  ASSERT_TRUE(job.WaitFor(MenuText));
  job.Signal(SIGPIPE);
  job.Signal(SIGXFSZ);
  job.Type("\033[F\r");
  const auto end = job.Next();
  ASSERT_TRUE(end);
  EXPECT_TRUE(WIFEXITED(end->Status) && WEXITSTATUS(end->Status) == 0) << end->Status;
}

}  // namespace
