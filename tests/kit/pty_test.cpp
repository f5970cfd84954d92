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
#include "pty_master.h"
#include "testdata.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr const char* MenuText = "Quit (no changes made)";

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// What the stand-in shell starts: the setup, or vokcall calling it on an
// image in the job's directory, in the foreground or, as `job &` does, in
// the background.
enum class Job { Setup, Caller, CallerInBackground };

// The stand-in shell: starts the job, reports each stop and the end,
// with whether the terminal's modes are as before, and continues the job
// when told. Never returns.
[[noreturn]] void StandInShell(const char* slaveName, int events, int commands, const fs::path& dir,
                               const std::string& term, bool nonBlockingOutput, const char* locale, Job what) {
  setsid();
  const int slave = open(slaveName, O_RDWR);  // the session's terminal
  ioctl(slave, TIOCSCTTY, 0);
  termios before{};
  tcgetattr(slave, &before);
  signal(SIGTTOU, SIG_IGN);
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    if (what != Job::CallerInBackground) tcsetpgrp(slave, getpid());
    signal(SIGTTOU, SIG_DFL);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    // As another program on the terminal may leave it: output alone.
    if (nonBlockingOutput) dup2(open(slaveName, O_RDWR | O_NONBLOCK), STDOUT_FILENO);
    if (chdir(dir.c_str()) != 0) _exit(120);
    setenv("TERM", term.c_str(), 1);
    setenv("LC_ALL", locale, 1);
    // Under the leak checker: a leak of ncurses' own is not the program's.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    setenv("LSAN_OPTIONS", ((lsan ? std::string(lsan) + ":" : "") + "suppressions=" LSAN_SUPPRESSIONS).c_str(), 1);
    unsetenv("NO_COLOR");
    if (what != Job::Setup)
      execl(VOKCALL_PATH, "vokcall", "--setup", VOKSETUP_PATH, "--image", "image", "0", static_cast<char*>(nullptr));
    else
      execl(VOKSETUP_PATH, "voksetup", static_cast<char*>(nullptr));
    _exit(121);
  }
  setpgid(job, job);
  if (what != Job::CallerInBackground) tcsetpgrp(slave, job);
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

  explicit PtyJob(const fs::path& dir, const std::string& term = "xterm-256color", bool nonBlockingOutput = false,
                  const char* locale = "C.UTF-8", Job what = Job::Setup) {
    std::string slave;
    master_ = testsupport::OpenPtyMaster(slave);
    int ev[2], cmd[2];
    EXPECT_EQ(pipe(ev), 0);
    EXPECT_EQ(pipe(cmd), 0);
    shell_ = fork();
    if (shell_ == 0) {
      close(master_);
      close(ev[0]);
      close(cmd[1]);
      StandInShell(slave.c_str(), ev[1], cmd[0], dir, term, nonBlockingOutput, locale, what);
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

  // The next stop or end of the job, reading its output meanwhile unless
  // the terminal is not to read.
  std::optional<Event> Next(int ms = 5000, bool reading = true) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (lines_.find('\n') == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return std::nullopt;
      Pump(50, reading);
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
      if (reading) Pump(100);  // the last bytes
    }
    return e;
  }

  // Reads until nothing has come for `quietMs`; the bytes that came.
  size_t Settle(int quietMs = 300) {
    const size_t from = out_.size();
    for (size_t seen = out_.size();; seen = out_.size()) {
      Pump(quietMs);
      if (out_.size() == seen) return out_.size() - from;
    }
  }

  void Type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void Signal(int sig) { ASSERT_EQ(kill(jobPid_, sig), 0); }
  // The job's first child (the setup vokcall started), or -1.
  pid_t Child() const {
    const std::string p = std::to_string(jobPid_);
    const std::vector<uint8_t> children = testdata::ReadFile("/proc/" + p + "/task/" + p + "/children");
    return children.empty() ? -1 : std::atoi(std::string(children.begin(), children.end()).c_str());
  }
  void Continue() { ASSERT_EQ(write(commands_, "c", 1), 1); }
  // Makes the job send frames to a terminal that reads none of them until
  // the terminal's buffer is full, as a write of the test's own to it finds;
  // false if it never fills.
  bool FillTerminal() {
    const int tty = open(ptsname(master_), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    if (tty < 0) return false;
    const auto fill = [&] {
      for (int i = 0; i < 2000; ++i) {
        Resize(i % 2 ? 24 : 25, 80);  // a whole frame each
        usleep(2000);
        if (write(tty, "", 1) < 0 && errno == EAGAIN) return true;  // a NUL, where it gets in: shows nothing
      }
      return false;
    };
    // Full, then a little room that part of a frame takes: the frame is
    // most likely cut inside a sequence.
    bool full = fill();
    if (full) {
      char buf[512];
      if (const ssize_t n = read(master_, buf, sizeof buf); n > 0) out_.append(buf, static_cast<size_t>(n));
      full = fill();
    }
    close(tty);
    return full;
  }

  // The terminal's new size; the job learns of it by SIGWINCH.
  void Resize(int lines, int cols) {
    const winsize size{static_cast<unsigned short>(lines), static_cast<unsigned short>(cols), 0, 0};
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  }

 private:
  void Pump(int ms, bool reading = true) {
    pollfd fds[2] = {{events_, POLLIN, 0}, {master_, POLLIN, 0}};
    if (poll(fds, reading ? 2 : 1, ms) <= 0) return;
    char buf[4096];
    if (reading && (fds[1].revents & POLLIN))
      if (const ssize_t n = read(master_, buf, sizeof buf); n > 0) out_.append(buf, static_cast<size_t>(n));
    if (fds[0].revents & POLLIN)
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

// Whether a terminal would take what comes after `bytes` as part of an
// escape sequence or of a UTF-8 character that they leave open.
bool EndsInsideASequence(const std::string& bytes) {
  enum class State { Ground, Escape, Csi, Charset } state = State::Ground;
  int continuation = 0;  // UTF-8 bytes still due
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    switch (state) {
      case State::Ground:
        if (continuation > 0 && (c & 0xC0) == 0x80) {
          --continuation;
          break;
        }
        continuation = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c == 0x1B) state = State::Escape;
        break;
      case State::Escape: state = c == '[' ? State::Csi : c == '(' || c == ')' ? State::Charset : State::Ground; break;
      case State::Csi:
        if (c >= 0x40 && c <= 0x7E) state = State::Ground;
        break;
      case State::Charset: state = State::Ground; break;
    }
  }
  return state != State::Ground || continuation > 0;
}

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
    EXPECT_NE(bytes.find("\033[?2004l"), std::string::npos) << "bracketed paste left on";
    EXPECT_NE(bytes.find("\033[?25h"), std::string::npos) << "cursor left hidden";
    EXPECT_NE(bytes.find("\033[?1049l"), std::string::npos) << "alternate screen left on";
  }

  static ::testing::AssertionResult KilledBy(int status, int sig) {
    if (WIFSIGNALED(status) && WTERMSIG(status) == sig) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "status " << status << ", not an end by signal " << sig;
  }

  // After a signal that ended the job: its modes and screen given back in
  // the bytes since the signal, the file untouched.
  void ExpectGivenBackAfterSignal(const PtyJob::Event& end, const std::string& since) const {
    EXPECT_TRUE(end.ModesKept) << "tty modes not given back";
    ExpectGivenBack(since);
    EXPECT_TRUE(FileUntouched());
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
  EXPECT_TRUE(KilledBy(end->Status, SIGQUIT));
  ExpectGivenBackAfterSignal(*end, job.Output().substr(at));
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
      "\033[?2004h"                  // bracketed paste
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

// Keys that come faster than the terminal takes the frames: ten queued
// Downs act one by one, but only the screen the last one leaves is drawn,
// at about the cost of one move; in the main menu and in a colour list,
// whose preview changes with each.
TEST_F(PtyTest, QueuedKeysAreDrawnAsOneFrame) {
  struct Case {
    const char* Keys;   // from the main menu to the list
    const char* Shown;  // once it is up
  };
  for (const Case c : {Case{"", MenuText}, Case{"ACA", "Foreground Colors"}}) {
    SCOPED_TRACE(c.Shown);
    PtyJob job(dir_);
    ASSERT_TRUE(job.WaitFor(MenuText));
    const size_t open = *c.Keys ? job.Mark() : 0;
    job.Type(c.Keys);
    ASSERT_TRUE(job.WaitFor(c.Shown, open));
    job.Settle();
    const std::string down = "\033OB";
    job.Type(down);
    const size_t one = job.Settle();
    std::string ten;
    for (int i = 0; i < 10; ++i) ten += down;
    job.Type(ten);
    const size_t queued = job.Settle();
    ASSERT_GT(one, 0u);
    EXPECT_LE(queued * 10, one * 11) << "one move " << one << " bytes, ten queued " << queued;
  }
}

// Text pasted into the terminal is no typing: the letters that would choose
// items, Enter, Escape, a mouse report and Ctrl-C inside a paste do
// nothing, nothing is drawn; keys typed after it act.
TEST_F(PtyTest, PasteDoesNothing) {
  PtyJob job(dir_);
  ASSERT_TRUE(job.WaitFor(MenuText));
  job.Settle();
  job.Type("\033[200~cbd C\r\033\003\033[<0;30;9M\033[<0;30;9m\033OB\033[201~");
  EXPECT_EQ(job.Settle(600), 0u) << "the paste acted: " << job.Output();
  job.Type("\033[F\r");  // End, Enter: quit unchanged
  const auto end = job.Next();
  ASSERT_TRUE(end);
  EXPECT_TRUE(WIFEXITED(end->Status) && WEXITSTATUS(end->Status) == 0) << end->Status;
  EXPECT_TRUE(FileUntouched());
}

// Sizes curses cannot take (one row, 65535 rows or columns) come and go:
// the size is the terminal's each time, and the menu is back as soon as the
// terminal is large enough, with its keys.
TEST_F(PtyTest, WildResizesNeverStick) {
  struct Step {
    int Lines, Cols;
  };
  struct Storm {
    std::vector<Step> Steps;
    int PauseMs;  // between two sizes
  };
  std::vector<Storm> storms = {
      {{{1, 80}, {65535, 65535}, {25, 80}}, 150},
      {{{1, 80}, {65535, 1000}, {25, 80}}, 150},
      {{{65535, 65535}, {1, 1}, {30, 100}}, 150},
      {{{2, 65535}, {65535, 2}, {0, 0}, {24, 80}}, 150},
  };
  // And storms of such sizes, faster than the frames.
  unsigned seed = 7;
  const int sizes[] = {1, 2, 23, 24, 25, 80, 1000, 65535};
  for (int n = 0; n < 3; ++n) {
    Storm storm{{}, 5};
    for (int i = 0; i < 12; ++i) {
      seed = seed * 1103515245 + 12345;
      storm.Steps.push_back({sizes[(seed >> 8) % 8], sizes[(seed >> 16) % 8]});
    }
    storm.Steps.push_back({25, 80});
    storms.push_back(storm);
  }
  for (const Storm& storm : storms) {
    PtyJob job(dir_);
    ASSERT_TRUE(job.WaitFor(MenuText));
    for (const Step& step : storm.Steps) {
      job.Resize(step.Lines, step.Cols);
      job.Settle(storm.PauseMs);
    }
    const size_t back = job.Mark();
    job.Type("\033[A");  // Up: to the quit item, once the menu takes keys again
    ASSERT_TRUE(job.WaitFor(MenuText, back, 2000)) << job.Output().substr(back);
    job.Type("\r");
    const auto end = job.Next();
    ASSERT_TRUE(end);
    EXPECT_TRUE(WIFEXITED(end->Status) && WEXITSTATUS(end->Status) == 0) << end->Status;
  }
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
  if (code >= 0)
    EXPECT_TRUE(WIFEXITED(end->Status) && WEXITSTATUS(end->Status) == code) << end->Status;
  else
    EXPECT_TRUE(KilledBy(end->Status, sig));
  ExpectGivenBackAfterSignal(*end, job.Output().substr(at));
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

// A terminal that stops reading while the program draws, its buffer full
// and standard output blocking, as a shell leaves it: a signal that ends
// the program ends it within a second all the same, the modes given back.
// A terminal that reads again soon gets the restore, after a CAN that ends
// the sequence the cut frame left open.
TEST_F(PtyTest, SignalEndsTheProgramAtOnceWhileTheTerminalDoesNotRead) {
  struct Case {
    int Sig;
    int Code;  // -1: ends by the signal
  };
  int cancelled = 0;  // restores that began with a CAN
  for (const Case c : {Case{SIGTERM, 143}, Case{SIGHUP, 129}, Case{SIGINT, 255}, Case{SIGUSR1, -1}}) {
    for (const bool readsAgain : {false, true}) {
      SCOPED_TRACE(std::string(sigabbrev_np(c.Sig)) + (readsAgain ? ", reading again" : ", never reading"));
      PtyJob job(dir_);
      ASSERT_TRUE(job.WaitFor(MenuText));
      const size_t at = job.Mark();
      ASSERT_TRUE(job.FillTerminal()) << "the terminal's buffer never filled";
      const auto sent = std::chrono::steady_clock::now();
      job.Signal(c.Sig);
      if (readsAgain) usleep(150 * 1000);
      const auto end = job.Next(3000, readsAgain);
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
      ASSERT_TRUE(end) << "still running";
      EXPECT_LT(ms, 1000);
      EXPECT_TRUE(end->ModesKept) << "tty modes not given back";
      if (c.Code >= 0)
        EXPECT_TRUE(WIFEXITED(end->Status) && WEXITSTATUS(end->Status) == c.Code) << end->Status;
      else
        EXPECT_TRUE(WIFSIGNALED(end->Status) && WTERMSIG(end->Status) == c.Sig) << end->Status;
      if (!readsAgain) continue;
      job.Settle();
      const std::string bytes = job.Output().substr(at);
      // The restore, from its cursor address to the last row where it has one.
      size_t restore = bytes.rfind("\033[?1003l");
      ASSERT_NE(restore, std::string::npos) << "not given back";
      if (const size_t cup = bytes.rfind('\033', restore - 1); cup != std::string::npos && bytes[restore - 1] == 'H')
        restore = cup;
      ExpectGivenBack(bytes.substr(restore));
      if (restore > 0 && bytes[restore - 1] == '\x18') {
        ++cancelled;
      } else {
        EXPECT_FALSE(EndsInsideASequence(bytes.substr(0, restore))) << "restore sent inside a cut sequence";
      }
    }
  }
  EXPECT_GT(cancelled, 0) << "no frame was cut: the CAN was never tried";
}

// A signal that would end the program at once, sent while the save waits
// for a lock another program holds, waits as a TERM does: the lock given
// up, the save goes on and the report says what was written; the lock kept
// to the end of the wait, the report says so and nothing is written.
TEST_F(PtyTest, SignalDuringTheLockWaitWaitsForTheSave) {
  for (const int sig : {SIGUSR1, SIGRTMIN + 2}) {
    for (const bool released : {true, false}) {
      SCOPED_TRACE(std::to_string(sig) + (released ? ", lock given up" : ", lock kept"));
      ASSERT_TRUE(testdata::WriteFile(dir_ / "VOK.EXE", original_));
      PtyJob job(dir_);
      // Taken after the stand-in shell has forked, which would hold it too.
      const int other = open((dir_ / "VOK.EXE").c_str(), O_RDWR | O_CLOEXEC);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      ASSERT_EQ(fcntl(other, F_OFD_SETLK, &lock), 0);
      ASSERT_TRUE(job.WaitFor(MenuText));
      job.Type("b");
      ASSERT_TRUE(job.WaitFor("Alpha Filter"));
      job.Type("a");
      job.Type("\033");
      ASSERT_TRUE(job.WaitFor("Abandon"));
      const size_t at = job.Mark();
      job.Type("d");
      usleep(300 * 1000);  // the save waits for the lock
      job.Signal(sig);
      usleep(200 * 1000);
      if (released) close(other);
      const auto end = job.Next();
      if (!released) close(other);
      ASSERT_TRUE(end) << "still running";
      EXPECT_TRUE(end->ModesKept);
      const int code = released ? 1 : 3;
      EXPECT_TRUE(WIFEXITED(end->Status) && WEXITSTATUS(end->Status) == code) << end->Status;
      EXPECT_TRUE(job.WaitFor(released ? "Changes Saved" : "holds a lock on it", at));
      EXPECT_EQ(FileUntouched(), !released);
    }
  }
}

// vokcall gives the terminal back after a kill -9 of the setup, which
// nothing in the setup answers: on a terminal that has stopped reading,
// signals that reach vokcall meanwhile cut neither the restore nor the
// report short, and the modes come back at once. Once the terminal reads,
// both arrive whole, the restore first.
TEST_F(PtyTest, CallerGivesBackAStalledTerminalWholeAfterTheSetupIsKilled) {
  PtyJob job(dir_, "xterm-256color", false, "C.UTF-8", Job::Caller);
  ASSERT_TRUE(job.WaitFor(MenuText));
  const pid_t setup = job.Child();
  ASSERT_GT(setup, 0);
  const size_t at = job.Mark();
  ASSERT_TRUE(job.FillTerminal()) << "the terminal's buffer never filled";
  ASSERT_EQ(kill(setup, SIGKILL), 0);
  usleep(300 * 1000);  // vokcall waits for room for its restore
  for (int i = 0; i < 3; ++i) {
    job.Signal(SIGTERM);
    usleep(100 * 1000);
  }
  const auto end = job.Next();
  ASSERT_TRUE(end) << "still running";
  EXPECT_TRUE(end->ModesKept) << "tty modes not given back";
  EXPECT_TRUE(WIFEXITED(end->Status) && WEXITSTATUS(end->Status) == 128 + SIGKILL) << end->Status;
  job.Settle();
  const std::string bytes = job.Output().substr(at);
  const size_t restore = bytes.rfind("\033[?1003l");
  ASSERT_NE(restore, std::string::npos) << "not given back";
  ExpectGivenBack(bytes.substr(restore));
  EXPECT_NE(bytes.find("setup exit code 137\r\n", restore), std::string::npos) << "report cut short";
}

// vokcall started in the background (`vokcall ADDRESS &`): the setup's
// first use of the terminal stops the two (SIGTTOU reaches the whole
// process group); continued in the foreground (fg), both run on, vokcall
// not stopped again behind the setup's back, which would give the shell
// the terminal beside the setup.
TEST_F(PtyTest, CallerStartedInTheBackgroundRunsOnWhenContinued) {
  // Whether vokcall sees the setup's stop before its own is a race: a few
  // rounds.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    PtyJob job(dir_, "xterm-256color", false, "C.UTF-8", Job::CallerInBackground);
    const auto stop = job.Next();
    ASSERT_TRUE(stop);
    ASSERT_TRUE(stop->Stopped);
    job.Continue();
    ASSERT_TRUE(job.WaitFor(MenuText));
    EXPECT_FALSE(job.Next(500)) << "the job stopped again";
    job.Type("d");
    const auto end = job.Next();
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->Stopped);
    EXPECT_TRUE(WIFEXITED(end->Status) && WEXITSTATUS(end->Status) == 0) << end->Status;
    EXPECT_TRUE(end->ModesKept);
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

// In the C locale the screen is drawn in the terminal's own bytes, never
// UTF-8: a PC console's line-drawing bytes one a cell (0xDA the upper left
// corner, 0xC4 a line, after its font switch), ASCII on a terminal whose
// line-drawing set is letters. Every byte from 128 up is one that the
// terminal's acsc names.
TEST_F(PtyTest, TheCLocaleGetsTheTerminalsOwnBytes) {
  const struct {
    const char* Term;
    std::string Corner;
    std::string HighBytes;
  } cases[] = {
      {"ansi", "\033[11m\xDA\xC4",
       "\xDB\xB1\xF8\xF1\xB0\xD9\xBF\xDA\xC0\xC5\xC4\xC3\xB4\xC1\xC2\xB3\xF3\xF2\xE3\xD8\x9C\xFE"},
      {"xterm", "\033(0lq", ""},
  };
  for (const auto& c : cases) {
    PtyJob job(dir_, c.Term, false, "C");
    ASSERT_TRUE(job.WaitFor("Quit (no changes made)")) << c.Term << job.Output();
    EXPECT_NE(job.Output().find(c.Corner), std::string::npos) << c.Term;
    for (const char b : job.Output()) {
      if (static_cast<unsigned char>(b) < 0x80) continue;
      ASSERT_NE(c.HighBytes.find(b), std::string::npos)
          << c.Term << ": byte " << static_cast<int>(static_cast<unsigned char>(b));
    }
    job.Type("d");
    const auto end = job.Next();
    ASSERT_TRUE(end);
    EXPECT_TRUE(WIFEXITED(end->Status) && WEXITSTATUS(end->Status) == 0) << c.Term;
  }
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
