// Runs menu programs under a pseudo-terminal and measures what a user feels
// and what the terminal receives: the first frame, highlight moves, quitting,
// Escape, peak memory, and (under callgrind) instructions.
//
//   ptybench [--runs N] [--moves N] [--callgrind] [--valgrind PATH] PROGRAMS-FILE
//
// PROGRAMS-FILE holds one block per program: a line "[name]" (or
// "[name bounce=ITEMS]" for a menu that does not wrap round; "enter=N" for
// N Enters before the moves and N Escapes after them; "keys=K,K,..." for
// keys (enter, esc, down, up) sent before the moves), then its
// argument vector, one word per line (an empty line is an empty word). The
// first block is the floor, the second the reference the
// targets are measured against, the third the program under test. A block
// marked "baseline" is the program under test as it was before: its peak
// memory is the bound of the program's.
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
  bool Baseline = false;
};

enum class Ending { Enter, Escape };

struct SessionResult {
  bool Ok = false;
  std::string Error;
  double FirstFrameMs = 0;
  size_t FirstFrameBytes = 0;
  std::vector<double> MoveMs;
  std::vector<size_t> MoveBytes;
  std::vector<size_t> MinMoveBytes;  // the minimal encoder's bytes for each move (minenc.h)
  double QuitMs = 0;                 // from the ending key to the process reaped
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
  Session(const Program& program, int moves, Ending ending) : program_(program), moves_(moves), ending_(ending) {}

  SessionResult Run() {
    SessionResult r;
    struct winsize ws = {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    char slave[128] = {};
    const auto start = Clock::now();
    pid_ = forkpty(&master_, slave, nullptr, &ws);
    if (pid_ < 0) return Fail(r, std::string("forkpty: ") + std::strerror(errno));
    if (pid_ == 0) Exec();
    slaveName_ = slave;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

    if (!AwaitFrame(r.FirstFrameBytes, 20000)) return Fail(r, "no first frame: " + Tail());
    r.FirstFrameMs = MsBetween(start, lastByte_);
    for (int i = 0; i < program_.Enter; ++i) {
      SendKey("\r");
      size_t ignored = 0;
      if (!AwaitFrame(ignored, 20000)) return Fail(r, "no frame after Enter");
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
    size_t ignored = 0;
    for (int i = 0; i < program_.Enter; ++i) {  // back to the main menu
      SendKey("\x1b");
      if (!AwaitFrame(ignored, 20000)) return Fail(r, "no frame after Escape");
    }
    SendKey(EndKey());
    if (!AwaitFrame(ignored, 20000)) return Fail(r, "no redraw after End");
    const auto quit = SendKey(ending_ == Ending::Enter ? "\r" : "\x1b");
    struct rusage ru = {};
    if (!AwaitExit(r.QuitBytes, r.Status, ru, 30000)) return Fail(r, "did not end: " + Tail());
    r.QuitMs = MsBetween(quit, reaped_);
    r.MaxRssKiB = ru.ru_maxrss;
    close(master_);
    r.Ok = true;
    return r;
  }

 private:
  [[noreturn]] void Exec() {
    std::vector<char*> argv;
    for (const auto& a : program_.Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("TERM", "xterm-256color", 1);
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
std::optional<long long> Instructions(const Program& program, int moves, const std::string& valgrind) {
  std::string dir = (std::filesystem::temp_directory_path() / "ptybench.XXXXXX").string();
  if (!mkdtemp(dir.data())) return std::nullopt;
  const std::string out = std::string(dir) + "/callgrind.out";
  // The same session: bounce and all, or most keys would do nothing.
  Program wrapped = program;
  wrapped.Args = {valgrind, "--tool=callgrind", "-q", "--callgrind-out-file=" + out};
  wrapped.Args.insert(wrapped.Args.end(), program.Args.begin(), program.Args.end());
  const SessionResult r = Session(wrapped, moves, Ending::Enter).Run();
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
  Stat FirstMs, FirstBytes, MoveMs, MoveBytes, MinMoveBytes, QuitMs, EscMs, RssMiB;
  std::optional<long long> Instr0, Instr20;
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
        } else if (w == "baseline")
          p.Baseline = true;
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
      "| program | first frame ms | x floor | frame bytes | bytes/move | minimal bytes/move | move ms | quit ms "
      "| Esc ms | peak MiB | instr. start+quit | instr./move |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (size_t i = 0; i < programs.size(); ++i) {
    const Summary& s = sums[i];
    std::string instr0 = s.Instr0 ? Thousands(*s.Instr0) : "-";
    std::string perMove = (s.Instr0 && s.Instr20) ? Thousands((*s.Instr20 - *s.Instr0) / moves) : "-";
    std::printf("| %s | %s (%s) | %s | %s | %s | %s | %s (%s) | %s | %s | %s | %s | %s |\n", programs[i].Name.c_str(),
                Fmt("%.2f", s.FirstMs.Median()).c_str(), s.FirstMs.Spread("%.2f").c_str(),
                Fmt("%.2f", s.FirstMs.Median() / floorMs).c_str(), Fmt("%.0f", s.FirstBytes.Median()).c_str(),
                Fmt("%.0f", s.MoveBytes.Median()).c_str(), Fmt("%.1f", s.MinMoveBytes.Median()).c_str(),
                Fmt("%.3f", s.MoveMs.Median()).c_str(), s.MoveMs.Spread("%.3f").c_str(),
                Fmt("%.2f", s.QuitMs.Median()).c_str(), Fmt("%.1f", s.EscMs.Median()).c_str(),
                Fmt("%.2f", s.RssMiB.Median()).c_str(), instr0.c_str(), perMove.c_str());
  }
  for (const auto& s : sums)
    for (const auto& e : s.Errors) std::printf("error: %s\n", e.c_str());
}

void PrintTargets(const std::vector<Program>& programs, const std::vector<Summary>& sums, int moves) {
  if (programs.size() < 3) return;
  const Summary& ref = sums[1];
  const Summary& dut = sums[2];
  const Summary* colours = nullptr;
  const Summary* baseline = nullptr;
  const Summary* changed = nullptr;
  for (size_t i = programs.size(); i-- > 0;) {
    if (programs[i].Baseline)
      baseline = &sums[i];
    else if (programs[i].Enter > 0)
      colours = &sums[i];
    else if (!programs[i].Keys.empty())
      changed = &sums[i];
  }
  const char* dn = programs[2].Name.c_str();
  const char* rn = programs[1].Name.c_str();
  std::printf("\nTargets for %s, measured against %s in the same run:\n\n", dn, rn);
  std::printf("| measure | %s | %s | ratio or difference | target | met |\n|---|---|---|---|---|---|\n", dn, rn);
  auto row = [](const char* what, const std::string& a, const std::string& b, const std::string& got,
                const char* target, bool met, bool known) {
    std::printf("| %s | %s | %s | %s | %s | %s |\n", what, a.c_str(), b.c_str(), got.c_str(), target,
                known ? (met ? "yes" : "NO") : "-");
  };
  const double ff = dut.FirstMs.Median() / ref.FirstMs.Median();
  row("first frame", Fmt("%.2f ms", dut.FirstMs.Median()), Fmt("%.2f ms", ref.FirstMs.Median()), Fmt("%.2f x", ff),
      "<= 1.05 x", ff <= 1.05, !std::isnan(ff));
  row("first frame bytes", Fmt("%.0f", dut.FirstBytes.Median()), Fmt("%.0f", ref.FirstBytes.Median()), "-", "<= 1650",
      dut.FirstBytes.Median() <= 1650, !std::isnan(dut.FirstBytes.Median()));
  if (dut.Instr0 && ref.Instr0) {
    const double r = static_cast<double>(*dut.Instr0) / static_cast<double>(*ref.Instr0);
    row("instructions, start and quit", Thousands(*dut.Instr0), Thousands(*ref.Instr0), Fmt("%.2f x", r), "<= 1.0 x",
        r <= 1.0, true);
  }
  const double bm = dut.MoveBytes.Median() / ref.MoveBytes.Median();
  row("bytes per main-menu move", Fmt("%.0f", dut.MoveBytes.Median()), Fmt("%.0f", ref.MoveBytes.Median()),
      Fmt("%.2f x", bm), "<= 1.05 x", bm <= 1.05, !std::isnan(bm));
  if (changed) {
    const double c = changed->MoveBytes.Median() / ref.MoveBytes.Median();
    row("bytes per main-menu move, five items (after a change)", Fmt("%.0f", changed->MoveBytes.Median()),
        Fmt("%.0f", ref.MoveBytes.Median()), Fmt("%.2f x", c), "<= 1.05 x", c <= 1.05, !std::isnan(c));
  }
  const double me = dut.MoveBytes.Median() / dut.MinMoveBytes.Median();
  row("bytes per main-menu move, to the minimal encoder", Fmt("%.0f", dut.MoveBytes.Median()),
      Fmt("%.1f (minimal)", dut.MinMoveBytes.Median()), Fmt("%.2f x", me), "<= 1.1 x", me <= 1.1, !std::isnan(me));
  if (colours) {
    const double ce = colours->MoveBytes.Median() / colours->MinMoveBytes.Median();
    row("bytes per colour-list move, to the minimal encoder", Fmt("%.0f", colours->MoveBytes.Median()),
        Fmt("%.1f (minimal)", colours->MinMoveBytes.Median()), Fmt("%.2f x", ce), "<= 1.15 x", ce <= 1.15,
        !std::isnan(ce));
  }
  if (dut.Instr0 && dut.Instr20 && ref.Instr0 && ref.Instr20) {
    const double a = static_cast<double>(*dut.Instr20 - *dut.Instr0) / moves;
    const double b = static_cast<double>(*ref.Instr20 - *ref.Instr0) / moves;
    row("instructions per move", Fmt("%.0f", a), Fmt("%.0f", b), Fmt("%.2f x", a / b), "<= 0.2 x", a / b <= 0.2, true);
  }
  const double dq = dut.QuitMs.Median() - ref.QuitMs.Median();
  row("quit", Fmt("%.2f ms", dut.QuitMs.Median()), Fmt("%.2f ms", ref.QuitMs.Median()), Fmt("%+.2f ms", dq), "<= +1 ms",
      dq <= 1.0, !std::isnan(dq));
  row("Escape to end", Fmt("%.1f ms", dut.EscMs.Median()), Fmt("%.1f ms", ref.EscMs.Median()), "-", "<= 50 ms",
      dut.EscMs.Median() <= 50.0, !std::isnan(dut.EscMs.Median()));
  const double before = baseline ? baseline->RssMiB.Median() : NAN;
  row("peak memory", Fmt("%.2f MiB", dut.RssMiB.Median()), Fmt("%.2f MiB", ref.RssMiB.Median()),
      Fmt("%.2f MiB before", before), "<= before", dut.RssMiB.Median() <= before,
      !std::isnan(before) && !std::isnan(dut.RssMiB.Median()));
}

int Usage() {
  std::fprintf(stderr, "usage: ptybench [--runs N] [--moves N] [--callgrind] [--valgrind PATH] PROGRAMS-FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 20, moves = 20;
  bool callgrind = false;
  std::string valgrind = "valgrind", file;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc)
      runs = std::atoi(argv[++i]);
    else if (a == "--moves" && i + 1 < argc)
      moves = std::atoi(argv[++i]);
    else if (a == "--callgrind")
      callgrind = true;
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

  if (pipe2(sigchldPipe, O_NONBLOCK | O_CLOEXEC) != 0) return 1;
  struct sigaction sa = {};
  sa.sa_handler = OnSigchld;
  sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &sa, nullptr);

  std::vector<Summary> sums(programs.size());
  // A B C ... A B C ...: a noisy moment hits every program alike.
  for (int run = 0; run < runs; ++run) {
    for (size_t p = 0; p < programs.size(); ++p) {
      SessionResult r = Session(programs[p], moves, Ending::Enter).Run();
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
    }
  }

  PrintTable(programs, sums, runs, moves);
  PrintTargets(programs, sums, moves);
  return 0;
}
