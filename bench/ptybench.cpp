// Runs menu programs under a pseudo-terminal and measures what a user feels
// and what the terminal receives: the first frame, highlight moves, quitting,
// Escape, peak memory, and (under callgrind) instructions.
//
//   ptybench [--runs N] [--moves N] [--callgrind] [--valgrind PATH] PROGRAMS-FILE
//   ptybench --screens PROGRAMS-FILE
//
// PROGRAMS-FILE holds one block per program: a line "[name]" (or
// "[name bounce=ITEMS]" for a menu that does not wrap round; "enter=N" for
// N Enters before the moves and N Escapes after them; "keys=K,K,..." for
// keys (enter, esc, down, up) sent before the moves), then its
// argument vector, one word per line (an empty line is an empty word). The
// first block is the floor, the second the reference the
// targets are measured against, the third the program under test. A block
// marked "baseline" is the program under test as it was before: its peak
// memory is the bound of the program's. A block marked "equal" is the
// reference drawing as many items as the program under test: the first
// frames are compared at equal content against it. "quit=KEY" ("enter" or
// one character) ends the program from its first frame with no move, for
// the instructions of starting and quitting alone. "term=NAME" and "locale=NAME" (as
// LC_ALL) run it on another terminal type; "model=bce,wrap,codepage" tell
// the model terminal what that terminal does (erases in colour, wraps at the
// last column only on the next character, shows a byte from 128 up as one
// character of its code page).
//
// --screens runs every program once through the same keys (the first
// frame, Down, Up, Enter, Enter, Down, Escape, Escape) and compares, frame
// by frame, what the model shows with what it showed for the first program.
//
// When is a frame complete? When the program sleeps waiting for input (read
// on the terminal, or poll/select) and everything it wrote has been read from
// the master side. That is told from /proc/PID/syscall, not from a quiet gap,
// so a slow machine cannot cut a frame in two and a fast one wastes no time.
// A short grace poll after the check covers output still in the pty's flip
// buffer. Times are those of the last byte read, so the checking itself does
// not count.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "minenc.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Program {
  std::string Name;
  std::vector<std::string> Args;
  // For a menu of this many items whose highlight stops at the ends: moves
  // go down to the last item and back up, so that every key moves it.
  int Bounce = 0;
  // Enter pressed this many times before the moves (to reach a submenu).
  int Enter = 0;
  // Keys sent before the moves, each awaited (to reach a menu as it is
  // after a change).
  std::vector<std::string> Keys;
  bool Baseline = false, Equal = false;
  std::string QuitKey;
  std::string Term = "xterm-256color", Locale;
  bool Bce = true, PendingWrap = true, CodePage = false;
};

// End then Enter, End then Escape, or the program's quit key with no move.
enum class Ending { Enter, Escape, Direct };

struct SessionResult {
  bool Ok = false;
  std::string Error;
  double FirstFrameMs = 0;
  size_t FirstFrameBytes = 0;
  std::vector<double> MoveMs;
  std::vector<size_t> MoveBytes;
  std::vector<size_t> MinMoveBytes;  // the greedy encoder's bytes for each move (minenc.h)
  size_t OpenBytes = 0;              // the frame after the first Enter, when there is one
  size_t QueuedBytes = 0;            // ten Downs written at once, after the moves
  bool Queued = false;
  double QuitMs = 0;  // from the ending key to the process reaped
  size_t QuitBytes = 0;
  long MaxRssKiB = 0;
  int Status = 0;
};

int sigchldPipe[2] = {-1, -1};

void OnSigchld(int) {
  const int saved = errno;
  const char c = 0;
  [[maybe_unused]] ssize_t n = write(sigchldPipe[1], &c, 1);
  errno = saved;
}

// Whether the process sleeps waiting for input on the terminal.
bool WaitingForInput(pid_t pid, const std::string& slaveName) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/syscall", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  char line[256] = {};
  const bool got = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!got) return false;
  char* end = nullptr;
  const long nr = std::strtol(line, &end, 10);
  if (end == line) return false;  // "running"
  switch (nr) {
    case SYS_poll:
    case SYS_ppoll:
    case SYS_select:
    case SYS_pselect6:
    case SYS_epoll_wait:
    case SYS_epoll_pwait: return true;
    case SYS_read: {
      const unsigned long fd = std::strtoul(end, nullptr, 16);
      std::snprintf(path, sizeof path, "/proc/%d/fd/%lu", static_cast<int>(pid), fd);
      char target[256];
      const ssize_t n = readlink(path, target, sizeof target - 1);
      if (n <= 0) return false;
      target[n] = 0;
      return slaveName == target || std::strcmp(target, "/dev/tty") == 0;
    }
    default: return false;
  }
}

class Session {
 public:
  // `queued`: after the moves, ten Downs in one write (not under callgrind,
  // whose count per move they would change).
  Session(const Program& program, int moves, Ending ending, bool queued = false)
      : program_(program),
        moves_(moves),
        ending_(ending),
        queued_(queued),
        vt_(25, 80, program.Bce, program.PendingWrap, program.CodePage) {}

  // What the model shows after the first frame and after each key, or an
  // error.
  std::vector<std::vector<model::Cell>> Screens(std::string& error) {
    std::vector<std::vector<model::Cell>> screens;
    if (!Spawn()) return error = std::string("forkpty: ") + std::strerror(errno), screens;
    const auto shot = [&] {
      std::vector<model::Cell> cells;
      for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) cells.push_back(model::Shows(vt_.At(y, x)));
      screens.push_back(std::move(cells));
    };
    size_t ignored = 0;
    if (!AwaitFrame(ignored, 20000)) return error = "no first frame: " + Tail(), screens;
    shot();
    for (const char* k : {"down", "up", "\r", "\r", "down", "\x1b", "\x1b"}) {
      const std::string key = k;
      SendKey(key == "down" ? Down() : key == "up" ? Up() : k);
      if (!AwaitFrame(ignored, 20000)) return error = "no frame after a key: " + Tail(), screens;
      shot();
    }
    kill(pid_, SIGKILL);
    int st;
    waitpid(pid_, &st, 0);
    reapedDone_ = true;
    close(master_);
    return screens;
  }

  SessionResult Run() {
    SessionResult r;
    const auto start = Clock::now();
    if (!Spawn()) return Fail(r, std::string("forkpty: ") + std::strerror(errno));

    if (!AwaitFrame(r.FirstFrameBytes, 20000)) return Fail(r, "no first frame: " + Tail());
    r.FirstFrameMs = MsBetween(start, lastByte_);
    for (int i = 0; i < program_.Enter; ++i) {
      SendKey("\r");
      size_t bytes = 0;
      if (!AwaitFrame(bytes, 20000)) return Fail(r, "no frame after Enter");
      if (i == 0) r.OpenBytes = bytes;
    }
    for (const std::string& k : program_.Keys) {
      const char* bytes = k == "enter" ? "\r" : k == "esc" ? "\x1b" : k == "up" ? Up() : k == "down" ? Down() : nullptr;
      if (!bytes) return Fail(r, "no key named " + k);
      SendKey(bytes);
      size_t ignored = 0;
      if (!AwaitFrame(ignored, 20000)) return Fail(r, "no frame after " + k);
    }
    for (int i = 0; i < moves_; ++i) {
      const int span = program_.Bounce - 1;
      const bool up = span > 0 && (i / span) % 2 == 1;
      const minenc::Terminal before = vt_;
      const auto t = SendKey(up ? Up() : Down());
      size_t bytes = 0;
      if (!AwaitFrame(bytes, 20000)) return Fail(r, "no redraw after Down " + std::to_string(i + 1));
      r.MinMoveBytes.push_back(minenc::Cost(before, vt_));
      r.MoveMs.push_back(bytes ? MsBetween(t, lastByte_) : 0.0);
      r.MoveBytes.push_back(bytes);
    }
    // Keys faster than the program draws: ten Downs in one write, in a menu
    // that wraps round.
    if (queued_ && moves_ > 0 && program_.Bounce == 0) {
      std::string ten;
      for (int i = 0; i < 10; ++i) ten += Down();
      SendKey(ten.c_str());
      if (!AwaitFrame(r.QueuedBytes, 20000)) return Fail(r, "no redraw after ten Downs");
      r.Queued = true;
    }
    size_t ignored = 0;
    if (ending_ == Ending::Direct) {
      return Quit(r, program_.QuitKey == "enter" ? "\r" : program_.QuitKey.c_str());
    }
    for (int i = 0; i < program_.Enter; ++i) {  // back to the main menu
      SendKey("\x1b");
      if (!AwaitFrame(ignored, 20000)) return Fail(r, "no frame after Escape");
    }
    SendKey(EndKey());
    if (!AwaitFrame(ignored, 20000)) return Fail(r, "no redraw after End");
    return Quit(r, ending_ == Ending::Enter ? "\r" : "\x1b");
  }

 private:
  // Starts the program on a new 25 by 80 terminal whose master end does not
  // block; false, with errno, where no terminal could be had.
  bool Spawn() {
    struct winsize ws = {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    char slave[128] = {};
    pid_ = forkpty(&master_, slave, nullptr, &ws);
    if (pid_ < 0) return false;
    if (pid_ == 0) Exec();
    slaveName_ = slave;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
  }

  // Sends the key that ends the program and waits for its end.
  SessionResult& Quit(SessionResult& r, const char* key) {
    const auto quit = SendKey(key);
    struct rusage ru = {};
    if (!AwaitExit(r.QuitBytes, r.Status, ru, 30000)) return Fail(r, "did not end: " + Tail());
    r.QuitMs = MsBetween(quit, reaped_);
    r.MaxRssKiB = ru.ru_maxrss;
    close(master_);
    r.Ok = true;
    return r;
  }

  [[noreturn]] void Exec() {
    std::vector<char*> argv;
    for (const auto& a : program_.Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("TERM", program_.Term.c_str(), 1);
    if (!program_.Locale.empty()) setenv("LC_ALL", program_.Locale.c_str(), 1);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "exec %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }

  SessionResult& Fail(SessionResult& r, const std::string& why) {
    r.Ok = false;
    r.Error = program_.Name + ": " + why;
    if (pid_ > 0 && !reapedDone_) {
      kill(pid_, SIGKILL);
      int st;
      waitpid(pid_, &st, 0);
    }
    if (master_ >= 0) close(master_);
    return r;
  }

  std::string Tail() const {
    std::string t = output_.size() > 200 ? output_.substr(output_.size() - 200) : output_;
    for (auto& c : t)
      if (static_cast<unsigned char>(c) < 32) c = '.';
    return t;
  }

  // Reads what is there; returns the count, 0 when nothing, -1 at the end.
  ssize_t Drain() {
    char buf[8192];
    ssize_t total = 0;
    for (;;) {
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) {
        lastByte_ = Clock::now();
        Note(buf, static_cast<size_t>(n));
        total += n;
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return total;
      return total ? total : -1;  // EIO: the slave side is closed
    }
  }

  // Keeps the output for error messages and follows the cursor-key mode, as
  // a terminal would, so that keys are sent the way the program asked.
  void Note(const char* data, size_t n) {
    vt_.Play(std::string(data, n));
    output_.append(data, n);
    if (output_.size() > 65536) output_.erase(0, output_.size() - 4096);
    const size_t from = output_.size() >= n + 8 ? output_.size() - n - 8 : 0;
    for (size_t p = from; (p = output_.find("\x1b[?1", p)) != std::string::npos; ++p) {
      const size_t q = p + 4;
      if (q < output_.size() && (output_[q] == 'h' || output_[q] == 'l')) applicationCursor_ = output_[q] == 'h';
    }
  }

  const char* Down() const { return applicationCursor_ ? "\x1bOB" : "\x1b[B"; }
  const char* Up() const { return applicationCursor_ ? "\x1bOA" : "\x1b[A"; }
  const char* EndKey() const { return applicationCursor_ ? "\x1bOF" : "\x1b[F"; }

  Clock::time_point SendKey(const char* bytes) {
    const auto t = Clock::now();
    if (const char* trace = std::getenv("PTYBENCH_TRACE")) {
      std::ofstream(trace, std::ios::app) << output_ << "\n----- key " << (bytes[1] ? bytes + 1 : "^") << " -----\n";
      output_.clear();
    }
    const size_t n = std::strlen(bytes);
    if (write(master_, bytes, n) != static_cast<ssize_t>(n)) std::perror("write to pty");
    return t;
  }

  // Waits until the program sleeps for input with all its output read.
  bool AwaitFrame(size_t& bytes, int limitMs) {
    const auto begin = Clock::now();
    bytes = 0;
    for (;;) {
      struct pollfd p = {master_, POLLIN, 0};
      const int ready = poll(&p, 1, 1);
      if (ready > 0) {
        const ssize_t n = Drain();
        if (std::getenv("PTYBENCH_DEBUG"))
          std::fprintf(stderr, "%.3f ms: %zd bytes\n", MsBetween(begin, Clock::now()), n);
        if (n < 0) return false;
        bytes += static_cast<size_t>(n);
        continue;
      }
      const bool quietEnough = bytes > 0 || MsBetween(begin, Clock::now()) > 300;
      if (quietEnough && WaitingForInput(pid_, slaveName_)) {
        p = {master_, POLLIN, 0};
        if (poll(&p, 1, 3) == 0) return true;  // the grace poll
        continue;
      }
      if (MsBetween(begin, Clock::now()) > limitMs) return false;
    }
  }

  bool AwaitExit(size_t& bytes, int& status, struct rusage& ru, int limitMs) {
    const auto begin = Clock::now();
    bool masterOpen = true;
    for (;;) {
      const pid_t w = wait4(pid_, &status, WNOHANG, &ru);
      if (w == pid_) {
        reaped_ = Clock::now();
        reapedDone_ = true;
        if (masterOpen) {
          const ssize_t n = Drain();
          if (n > 0) bytes += static_cast<size_t>(n);
        }
        return true;
      }
      struct pollfd p[2] = {{masterOpen ? master_ : -1, POLLIN, 0}, {sigchldPipe[0], POLLIN, 0}};
      poll(p, 2, 50);
      if (p[1].revents & POLLIN) {
        char sink[64];
        while (read(sigchldPipe[0], sink, sizeof sink) > 0) {
        }
      }
      if (masterOpen && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        const ssize_t n = Drain();
        if (n < 0)
          masterOpen = false;
        else
          bytes += static_cast<size_t>(n);
      }
      if (MsBetween(begin, Clock::now()) > limitMs) return false;
    }
  }

  const Program& program_;
  int moves_;
  Ending ending_;
  bool queued_;
  int master_ = -1;
  pid_t pid_ = -1;
  std::string slaveName_;
  std::string output_;
  minenc::Terminal vt_;
  bool applicationCursor_ = false;
  Clock::time_point lastByte_{};
  Clock::time_point reaped_{};
  bool reapedDone_ = false;
};

// Instructions of one scripted session under callgrind, or nullopt.
std::optional<long long> Instructions(const Program& program, int moves, const std::string& valgrind,
                                      Ending ending = Ending::Enter) {
  std::string dir = (std::filesystem::temp_directory_path() / "ptybench.XXXXXX").string();
  if (!mkdtemp(dir.data())) return std::nullopt;
  const std::string out = std::string(dir) + "/callgrind.out";
  // The same session: bounce and all, or most keys would do nothing.
  Program wrapped = program;
  wrapped.Args = {valgrind, "--tool=callgrind", "-q", "--callgrind-out-file=" + out};
  wrapped.Args.insert(wrapped.Args.end(), program.Args.begin(), program.Args.end());
  const SessionResult r = Session(wrapped, moves, ending).Run();
  std::optional<long long> total;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("totals:", 0) == 0 || (!total && line.rfind("summary:", 0) == 0))
      total = std::atoll(line.c_str() + line.find(':') + 1);
  }
  std::remove(out.c_str());
  rmdir(dir.c_str());
  if (!r.Ok) {
    std::fprintf(stderr, "%s\n", r.Error.c_str());
    return std::nullopt;
  }
  return total;
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const double pos = q * static_cast<double>(v.size() - 1);
  const size_t lo = static_cast<size_t>(pos);
  const size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

struct Stat {
  std::vector<double> Values;
  double Median() const { return Quantile(Values, 0.5); }
  // The interquartile range, as "q1-q3".
  std::string Spread(const char* fmt) const {
    char a[32], b[32];
    std::snprintf(a, sizeof a, fmt, Quantile(Values, 0.25));
    std::snprintf(b, sizeof b, fmt, Quantile(Values, 0.75));
    return std::string(a) + "-" + b;
  }
};

struct Summary {
  Stat FirstMs, FirstBytes, MoveMs, MoveBytes, MinMoveBytes, QuitMs, EscMs, RssMiB, OpenBytes, QueuedBytes;
  // Instr0 and Instr20 end with End and Enter: their difference is the
  // moves'; InstrQuit is starting and quitting with no move at all.
  std::optional<long long> Instr0, Instr20, InstrQuit;
  std::vector<std::string> Errors;
};

std::vector<Program> ReadPrograms(const std::string& path) {
  std::ifstream in(path);
  std::vector<Program> programs;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      std::istringstream words(line.substr(1, line.size() - 2));
      Program p;
      words >> p.Name;
      for (std::string w; words >> w;)
        if (w.rfind("bounce=", 0) == 0)
          p.Bounce = std::atoi(w.c_str() + 7);
        else if (w.rfind("enter=", 0) == 0)
          p.Enter = std::atoi(w.c_str() + 6);
        else if (w.rfind("keys=", 0) == 0) {
          std::istringstream keys(w.substr(5));
          for (std::string k; std::getline(keys, k, ',');) p.Keys.push_back(k);
        } else if (w == "baseline") {
          p.Baseline = true;
        } else if (w == "equal") {
          p.Equal = true;
        } else if (w.rfind("quit=", 0) == 0) {
          p.QuitKey = w.substr(5);
        } else if (w.rfind("term=", 0) == 0) {
          p.Term = w.substr(5);
        } else if (w.rfind("locale=", 0) == 0) {
          p.Locale = w.substr(7);
        } else if (w.rfind("model=", 0) == 0) {
          const std::string m = "," + w.substr(6) + ",";
          p.Bce = m.find(",bce,") != std::string::npos;
          p.PendingWrap = m.find(",wrap,") != std::string::npos;
          p.CodePage = m.find(",codepage,") != std::string::npos;
        }
      programs.push_back(p);
    } else if (!programs.empty())
      programs.back().Args.push_back(line);
  }
  std::erase_if(programs, [](const Program& p) { return p.Args.empty(); });
  return programs;
}

std::string Fmt(const char* fmt, double v) {
  if (std::isnan(v)) return "-";
  char b[64];
  std::snprintf(b, sizeof b, fmt, v);
  return b;
}

std::string Thousands(long long v) {
  const std::string digits = std::to_string(v < 0 ? -v : v);
  std::string s = v < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
    s += digits[i];
  }
  return s;
}

void PrintTable(const std::vector<Program>& programs, const std::vector<Summary>& sums, int runs, int moves) {
  const double floorMs = sums[0].FirstMs.Median();
  std::printf("\nMedians of %d runs per program, alternated run by run; interquartile range in brackets.\n", runs);
  std::printf("Terminal 80 x 25, TERM=xterm-256color; %d highlight moves per run; %ld cores.\n\n", moves,
              sysconf(_SC_NPROCESSORS_ONLN));
  std::printf(
      "| program | first frame ms | x floor | frame bytes | bytes/move | greedy bytes/move | move ms | quit ms "
      "| Esc ms | peak MiB | instr. start+quit | instr./move |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (size_t i = 0; i < programs.size(); ++i) {
    const Summary& s = sums[i];
    // Start and quit with no move where the program has a quit key.
    const auto& start = s.InstrQuit ? s.InstrQuit : s.Instr0;
    std::string instr0 = start ? Thousands(*start) + (s.InstrQuit ? "" : " (End)") : "-";
    std::string perMove = (s.Instr0 && s.Instr20) ? Thousands((*s.Instr20 - *s.Instr0) / moves) : "-";
    std::printf("| %s | %s (%s) | %s | %s | %s | %s | %s (%s) | %s | %s | %s (%s) | %s | %s |\n",
                programs[i].Name.c_str(), Fmt("%.2f", s.FirstMs.Median()).c_str(), s.FirstMs.Spread("%.2f").c_str(),
                Fmt("%.2f", s.FirstMs.Median() / floorMs).c_str(), Fmt("%.0f", s.FirstBytes.Median()).c_str(),
                Fmt("%.0f", s.MoveBytes.Median()).c_str(), Fmt("%.1f", s.MinMoveBytes.Median()).c_str(),
                Fmt("%.3f", s.MoveMs.Median()).c_str(), s.MoveMs.Spread("%.3f").c_str(),
                Fmt("%.2f", s.QuitMs.Median()).c_str(), Fmt("%.1f", s.EscMs.Median()).c_str(),
                Fmt("%.2f", s.RssMiB.Median()).c_str(), s.RssMiB.Spread("%.2f").c_str(), instr0.c_str(),
                perMove.c_str());
  }
  for (const auto& s : sums)
    for (const auto& e : s.Errors) std::printf("error: %s\n", e.c_str());
}

// The rows of the table of targets.
void Row(const char* what, const std::string& a, const std::string& b, const std::string& got, const char* target,
         bool met, bool known) {
  std::printf("| %s | %s | %s | %s | %s | %s |\n", what, a.c_str(), b.c_str(), got.c_str(), target,
              known ? (met ? "yes" : "NO") : "-");
}

// The program's peak against the tree before's, with a margin of the
// larger of their two interquartile ranges: closer than that is noise.
void PeakMemoryRow(const Summary& dut, const Summary* baseline) {
  if (!baseline || dut.RssMiB.Values.empty() || baseline->RssMiB.Values.empty()) {
    Row("peak memory", Fmt("%.2f MiB", dut.RssMiB.Median()), "-", "-", "<= before + noise", false, false);
    return;
  }
  const auto range = [](const Stat& s) { return Quantile(s.Values, 0.75) - Quantile(s.Values, 0.25); };
  const double margin = std::max(range(dut.RssMiB), range(baseline->RssMiB));
  const double a = dut.RssMiB.Median(), b = baseline->RssMiB.Median();
  Row("peak memory, median (interquartile range)", Fmt("%.2f MiB", a) + " (" + dut.RssMiB.Spread("%.2f") + ")",
      Fmt("%.2f MiB before", b) + " (" + baseline->RssMiB.Spread("%.2f") + ")",
      Fmt("%+.2f MiB", a - b) + Fmt(", noise %.2f", margin), "<= before + noise", a <= b + margin, true);
}

void PrintTargets(const std::vector<Program>& programs, const std::vector<Summary>& sums, int moves) {
  if (programs.size() < 3) return;
  const Summary& ref = sums[1];
  const Summary& dut = sums[2];
  const Summary* colours = nullptr;
  const Summary* baseline = nullptr;
  const Summary* changed = nullptr;
  const Summary* equal = nullptr;
  for (size_t i = programs.size(); i-- > 0;) {
    if (programs[i].Baseline)
      baseline = &sums[i];
    else if (programs[i].Equal)
      equal = &sums[i];
    else if (programs[i].Enter > 0)
      colours = &sums[i];
    else if (!programs[i].Keys.empty())
      changed = &sums[i];
  }
  const char* dn = programs[2].Name.c_str();
  const char* rn = programs[1].Name.c_str();
  std::printf("\nTargets for %s, measured against %s in the same run:\n\n", dn, rn);
  std::printf("| measure | %s | %s | ratio or difference | target | met |\n|---|---|---|---|---|---|\n", dn, rn);
  const double ff = dut.FirstMs.Median() / ref.FirstMs.Median();
  Row("first frame (theirs 5 items, ours 4)", Fmt("%.2f ms", dut.FirstMs.Median()),
      Fmt("%.2f ms", ref.FirstMs.Median()), Fmt("%.2f x", ff), "-", true, false);
  if (equal) {
    const double fe = dut.FirstMs.Median() / equal->FirstMs.Median();
    Row("first frame, 4 items each", Fmt("%.2f ms", dut.FirstMs.Median()), Fmt("%.2f ms", equal->FirstMs.Median()),
        Fmt("%.2f x", fe), "<= 1.05 x", fe <= 1.05, !std::isnan(fe));
    const double be = dut.FirstBytes.Median() / equal->FirstBytes.Median();
    Row("first frame bytes, 4 items each", Fmt("%.0f", dut.FirstBytes.Median()),
        Fmt("%.0f", equal->FirstBytes.Median()), Fmt("%.2f x", be), "-", true, false);
  }
  Row("first frame bytes", Fmt("%.0f", dut.FirstBytes.Median()), Fmt("%.0f", ref.FirstBytes.Median()), "-", "<= 1650",
      dut.FirstBytes.Median() <= 1650, !std::isnan(dut.FirstBytes.Median()));
  if (dut.InstrQuit && ref.InstrQuit) {
    const double r = static_cast<double>(*dut.InstrQuit) / static_cast<double>(*ref.InstrQuit);
    Row("instructions, start and quit, no move", Thousands(*dut.InstrQuit), Thousands(*ref.InstrQuit), Fmt("%.2f x", r),
        "<= 1.0 x", r <= 1.0, true);
  }
  if (dut.Instr0 && ref.Instr0) {
    const double r = static_cast<double>(*dut.Instr0) / static_cast<double>(*ref.Instr0);
    Row("instructions, start, End and quit", Thousands(*dut.Instr0), Thousands(*ref.Instr0), Fmt("%.2f x", r), "-",
        true, false);
  }
  const double bm = dut.MoveBytes.Median() / ref.MoveBytes.Median();
  Row("bytes per main-menu move", Fmt("%.0f", dut.MoveBytes.Median()), Fmt("%.0f", ref.MoveBytes.Median()),
      Fmt("%.2f x", bm), "<= 1.05 x", bm <= 1.05, !std::isnan(bm));
  if (changed) {
    const double c = changed->MoveBytes.Median() / ref.MoveBytes.Median();
    Row("bytes per main-menu move, five items (after a change)", Fmt("%.0f", changed->MoveBytes.Median()),
        Fmt("%.0f", ref.MoveBytes.Median()), Fmt("%.2f x", c), "<= 1.05 x", c <= 1.05, !std::isnan(c));
  }
  const double me = dut.MoveBytes.Median() / dut.MinMoveBytes.Median();
  Row("bytes per main-menu move, to the greedy encoder", Fmt("%.0f", dut.MoveBytes.Median()),
      Fmt("%.1f (greedy)", dut.MinMoveBytes.Median()), Fmt("%.2f x", me), "<= 1.1 x", me <= 1.1, !std::isnan(me));
  if (colours) {
    const double ce = colours->MoveBytes.Median() / colours->MinMoveBytes.Median();
    Row("bytes per colour-list move, to the greedy encoder", Fmt("%.0f", colours->MoveBytes.Median()),
        Fmt("%.1f (greedy)", colours->MinMoveBytes.Median()), Fmt("%.2f x", ce), "<= 1.15 x", ce <= 1.15,
        !std::isnan(ce));
  }
  if (dut.Instr0 && dut.Instr20 && ref.Instr0 && ref.Instr20) {
    const double a = static_cast<double>(*dut.Instr20 - *dut.Instr0) / moves;
    const double b = static_cast<double>(*ref.Instr20 - *ref.Instr0) / moves;
    Row("instructions per move", Fmt("%.0f", a), Fmt("%.0f", b), Fmt("%.2f x", a / b), "<= 0.2 x", a / b <= 0.2, true);
  }
  const double dq = dut.QuitMs.Median() - ref.QuitMs.Median();
  Row("quit", Fmt("%.2f ms", dut.QuitMs.Median()), Fmt("%.2f ms", ref.QuitMs.Median()), Fmt("%+.2f ms", dq), "<= +1 ms",
      dq <= 1.0, !std::isnan(dq));
  Row("Escape to end", Fmt("%.1f ms", dut.EscMs.Median()), Fmt("%.1f ms", ref.EscMs.Median()), "-", "<= 50 ms",
      dut.EscMs.Median() <= 50.0, !std::isnan(dut.EscMs.Median()));
  PeakMemoryRow(dut, baseline);
}

// What a serial line of 9600 baud (960 bytes a second) makes of the bytes:
// computed from them, a pty has no speed.
void PrintSlowLink(const std::vector<Program>& programs, const std::vector<Summary>& sums) {
  std::printf("\nAt 9600 baud (960 bytes/s; time = bytes / 960, not measured on a line):\n\n");
  std::printf("| program | what | bytes | ms at 9600 baud |\n|---|---|---|---|\n");
  const auto line = [](const std::string& who, const char* what, const Stat& s) {
    if (s.Values.empty()) return;
    const double b = s.Median();
    std::printf("| %s | %s | %.0f | %.0f |\n", who.c_str(), what, b, b / 960.0 * 1000.0);
  };
  for (size_t i = 1; i < programs.size(); ++i) {
    const Program& p = programs[i];
    if (p.Bounce > 0 || !p.Keys.empty() || p.Equal) continue;
    const Summary& s = sums[i];
    if (p.Enter == 0) line(p.Name, "first frame", s.FirstBytes);
    if (p.Enter > 0) line(p.Name, "opening the first item's menu", s.OpenBytes);
    line(p.Name, p.Enter > 0 ? "one move in the list" : "one move", s.MoveBytes);
    line(p.Name, p.Enter > 0 ? "ten queued moves in the list" : "ten queued moves", s.QueuedBytes);
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: ptybench [--runs N] [--moves N] [--callgrind] [--valgrind PATH] PROGRAMS-FILE\n"
               "       ptybench --screens PROGRAMS-FILE\n");
  return 2;
}

// A cell's character for the table: a code page's byte as its value.
std::string Shown(const std::string& ch) {
  if (ch.size() != 1 || static_cast<unsigned char>(ch[0]) < 0x80) return "'" + ch + "'";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(ch[0]));
  return hex;
}

// One line per program after the first: the frames compared and where the
// first difference stands. 0 when every frame of every program is the
// first's.
int CompareScreens(const std::vector<Program>& programs) {
  std::string error;
  const auto first = Session(programs[0], 0, Ending::Enter).Screens(error);
  if (!error.empty()) return std::fprintf(stderr, "%s: %s\n", programs[0].Name.c_str(), error.c_str()), 1;
  int status = 0;
  for (size_t p = 1; p < programs.size(); ++p) {
    const auto other = Session(programs[p], 0, Ending::Enter).Screens(error);
    if (!error.empty()) return std::fprintf(stderr, "%s: %s\n", programs[p].Name.c_str(), error.c_str()), 1;
    std::string verdict = "every cell the same";
    for (size_t f = 0; f < std::max(first.size(), other.size()) && verdict[0] == 'e'; ++f) {
      if (f >= first.size() || f >= other.size()) {
        verdict = "frame " + std::to_string(f) + " missing";
        break;
      }
      for (size_t i = 0; i < first[f].size(); ++i) {
        const model::Cell &a = first[f][i], &b = other[f][i];
        if (a == b) continue;
        verdict = "frame " + std::to_string(f) + " row " + std::to_string(i / 80 + 1) + " column " +
                  std::to_string(i % 80 + 1) + ": " + Shown(a.Ch) + " against " + Shown(b.Ch);
        break;
      }
    }
    if (verdict[0] != 'e') status = 1;
    std::printf("| %s | %s | %s | %zu | %s |\n", programs[p].Term.c_str(),
                programs[p].Locale.empty() ? "-" : programs[p].Locale.c_str(), programs[p].Name.c_str(), other.size(),
                verdict.c_str());
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 20, moves = 20;
  bool callgrind = false, screens = false;
  std::string valgrind = "valgrind", file;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc)
      runs = std::atoi(argv[++i]);
    else if (a == "--moves" && i + 1 < argc)
      moves = std::atoi(argv[++i]);
    else if (a == "--callgrind")
      callgrind = true;
    else if (a == "--screens")
      screens = true;
    else if (a == "--valgrind" && i + 1 < argc)
      valgrind = argv[++i];
    else if (!a.empty() && a[0] != '-' && file.empty())
      file = a;
    else
      return Usage();
  }
  if (file.empty() || runs < 1 || moves < 1) return Usage();
  const std::vector<Program> programs = ReadPrograms(file);
  if (programs.empty()) {
    std::fprintf(stderr, "ptybench: no programs in %s\n", file.c_str());
    return 2;
  }

  if (screens) return CompareScreens(programs);
  if (pipe2(sigchldPipe, O_NONBLOCK | O_CLOEXEC) != 0) return 1;
  struct sigaction sa = {};
  sa.sa_handler = OnSigchld;
  sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &sa, nullptr);

  std::vector<Summary> sums(programs.size());
  // A B C ... A B C ...: a noisy moment hits every program alike.
  for (int run = 0; run < runs; ++run) {
    for (size_t p = 0; p < programs.size(); ++p) {
      SessionResult r = Session(programs[p], moves, Ending::Enter, true).Run();
      if (!r.Ok) {
        sums[p].Errors.push_back(r.Error);
        continue;
      }
      Summary& s = sums[p];
      s.FirstMs.Values.push_back(r.FirstFrameMs);
      s.FirstBytes.Values.push_back(static_cast<double>(r.FirstFrameBytes));
      for (double m : r.MoveMs) s.MoveMs.Values.push_back(m);
      for (size_t b : r.MoveBytes) s.MoveBytes.Values.push_back(static_cast<double>(b));
      for (size_t b : r.MinMoveBytes) s.MinMoveBytes.Values.push_back(static_cast<double>(b));
      s.QuitMs.Values.push_back(r.QuitMs);
      s.RssMiB.Values.push_back(static_cast<double>(r.MaxRssKiB) / 1024.0);
      if (programs[p].Enter > 0) s.OpenBytes.Values.push_back(static_cast<double>(r.OpenBytes));
      if (r.Queued) s.QueuedBytes.Values.push_back(static_cast<double>(r.QueuedBytes));
    }
    for (size_t p = 0; p < programs.size(); ++p) {
      // Escape there only leaves the submenu, or asks about the changes.
      if (programs[p].Enter > 0 || !programs[p].Keys.empty()) continue;
      SessionResult r = Session(programs[p], 0, Ending::Escape).Run();
      if (!r.Ok) {
        sums[p].Errors.push_back(r.Error + " (Escape)");
        continue;
      }
      sums[p].EscMs.Values.push_back(r.QuitMs);
    }
    std::fprintf(stderr, "\rrun %d of %d", run + 1, runs);
  }
  std::fprintf(stderr, "\n");

  if (callgrind) {
    for (size_t p = 0; p < programs.size(); ++p) {
      std::fprintf(stderr, "callgrind: %s\n", programs[p].Name.c_str());
      sums[p].Instr0 = Instructions(programs[p], 0, valgrind);
      sums[p].Instr20 = Instructions(programs[p], moves, valgrind);
      if (!programs[p].QuitKey.empty()) sums[p].InstrQuit = Instructions(programs[p], 0, valgrind, Ending::Direct);
    }
  }

  PrintTable(programs, sums, runs, moves);
  PrintTargets(programs, sums, moves);
  PrintSlowLink(programs, sums);
  return 0;
}
