#include "kit/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <vector>

namespace kit {
namespace {

constexpr int kFatalClassic[] = {
    SIGQUIT,   SIGILL,    SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
    SIGXCPU,   SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
    SIGSYS,
};

// The real-time signals end a process by default too. SIGRTMIN is known
// only at run time: the C library keeps the first few for itself.
const std::vector<int>& Fatal() {
  static const std::vector<int> all = [] {
    std::vector<int> s(std::begin(kFatalClassic), std::end(kFatalClassic));
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) s.push_back(sig);
    return s;
  }();
  return all;
}

std::atomic<int> pendingSignal{0};
std::atomic<bool> resized{false};
std::atomic<bool> continued{false};
// Set while the signals held over a write are let through: they end the
// program through its report, as SIGTERM does, so that it says what was
// written.
std::atomic<bool> releasingHold{false};
int holdDepth = 0;
sigset_t maskBeforeHold;
int wakePipe[2] = {-1, -1};
bool installed = false;

// The emergency restore lives in fixed storage: a handler can read it at any
// moment, so it is published with armed only once it is complete. Its
// first byte is CAN, sent only after a write cut short.
char restoreBytes[512] = {'\x18'};
size_t restoreLength = 0;
termios restoreMode{};
bool restoreHasMode = false;
std::atomic<bool> armed{false};

// Where the terminal's bytes go, and whether the last write to it stopped
// part-way (inside a sequence, maybe).
std::atomic<int> outputFd{STDOUT_FILENO};
std::atomic<bool> cutShort{false};

std::terminate_handler previousTerminate = nullptr;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void Wake() {
  if (wakePipe[1] >= 0) {
    const char b = 0;
    [[maybe_unused]] auto n = write(wakePipe[1], &b, 1);  // a full pipe is awake already
  }
}

// Every other signal waits while a handler runs, so that none can cut the
// terminal's restore short.
void Handle(int sig, void (*handler)(int), int flags = SA_RESTART) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigfillset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

void OnTerminating(int sig) {
  const int saved = errno;
  int none = 0;
  pendingSignal.compare_exchange_strong(none, sig);
  Wake();
  errno = saved;
}

void OnResize(int) {
  const int saved = errno;
  resized = true;
  Wake();
  errno = saved;
}

// The default action comes once the handler returns, as the signal is
// blocked while it runs; a fault re-executes the faulting instruction.
void OnFatal(int sig) {
  if (releasingHold.load()) {
    OnTerminating(sig);
    return;
  }
  EmergencyRestore();
  Handle(sig, SIG_DFL, 0);
  raise(sig);
}

void OnStop(int) {
  const int saved = errno;
  const bool held = armed.load();
  EmergencyRestore();
  // Stop as the shell expects, with this signal's own default.
  Handle(SIGTSTP, SIG_DFL, 0);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &tstp, nullptr);    // as it was in the handler
  Handle(SIGTSTP, OnStop);
  if (held) {
    continued = true;
    Wake();
  }
  errno = saved;
}

// A stop that could not be caught (SIGSTOP) left the terminal in the
// program's modes to the shell, which has put its own back and drawn on
// the screen: continued, the terminal is taken again as after SIGTSTP.
void OnContinue(int) {
  const int saved = errno;
  if (armed.load()) {
    continued = true;
    Wake();
  }
  errno = saved;
}

void OnTerminate() {
  EmergencyRestore();
  if (previousTerminate) previousTerminate();
  std::abort();
}

}  // namespace

std::span<const int> FatalSignals() { return Fatal(); }

void InstallSignalHandlers() {
  if (installed) return;
  installed = true;
  if (pipe(wakePipe) == 0) {
    for (int fd : wakePipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  // Restarted calls keep a file write from failing halfway on a signal; the
  // key wait learns of signals through the pipe.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) Handle(sig, OnTerminating);
  Handle(SIGWINCH, OnResize);
  Handle(SIGTSTP, OnStop);
  Handle(SIGCONT, OnContinue);
  for (int sig : Fatal()) Handle(sig, OnFatal);
  for (int sig : {SIGPIPE, SIGXFSZ}) Handle(sig, SIG_IGN, 0);
  previousTerminate = std::set_terminate(OnTerminate);
}

int PendingSignal() { return pendingSignal.load(); }

int SignalWakeFd() { return wakePipe[0]; }

void DrainSignalWake() {
  char buf[64];
  if (wakePipe[0] < 0) return;
  while (read(wakePipe[0], buf, sizeof buf) > 0) {
  }
}

bool TakeResize() { return resized.exchange(false); }

bool TakeContinued() { return continued.exchange(false); }

void SetEmergencyRestore(std::string_view bytes, const termios* mode) {
  armed = false;
  restoreLength = std::min(bytes.size(), sizeof restoreBytes - 1);
  std::memcpy(restoreBytes + 1, bytes.data(), restoreLength);
  restoreHasMode = mode != nullptr;
  if (mode) restoreMode = *mode;
  armed = true;
}

void ClearEmergencyRestore() { armed = false; }

void EmergencyRestore() {
  if (!armed.exchange(false)) return;
  const int saved = errno;
  // CAN ends a sequence that a cut frame left open, on the terminals that
  // take these sequences.
  const size_t from = cutShort.load() ? 0 : 1;
  WriteToTerminal(restoreBytes + from, restoreLength + 1 - from, RestoreWaitMs, false);
  // Now, not once the output has drained: a terminal that does not read
  // would never let it drain. What was typed meanwhile is not the shell's.
  if (restoreHasMode) {
    tcsetattr(STDIN_FILENO, TCSANOW, &restoreMode);
    tcflush(STDIN_FILENO, TCIFLUSH);
  }
  errno = saved;
}

void SetTerminalOutput(int fd) { outputFd = fd; }

bool OutputCutShort() { return cutShort.load(); }

namespace {

long MsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

}  // namespace

bool WriteToTerminal(const char* data, size_t size, int waitMs, bool stopOnSignal) {
  const int fd = outputFd.load();
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  bool watchWake = stopOnSignal && wakePipe[0] >= 0;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      cutShort = done < size;
      continue;
    }
    const int err = errno;
    if (n == 0 || (err != EAGAIN && err != EINTR)) return false;  // the terminal has gone
    if (stopOnSignal && pendingSignal.load() != 0) return false;
    int timeout = -1;
    if (waitMs >= 0) {
      const long left = waitMs - MsSince(start);
      if (left <= 0) return false;
      timeout = static_cast<int>(left);
    }
    if (err == EINTR) continue;
    pollfd p[2] = {{fd, POLLOUT, 0}, {wakePipe[0], POLLIN, 0}};
    if (poll(p, watchWake ? 2 : 1, timeout) > 0 && (p[1].revents & POLLIN) && pendingSignal.load() == 0)
      watchWake = false;  // a resize or a continue: the key wait sees to it
  }
  return true;
}

void EndBySignal(int sig) {
  Handle(sig, SIG_DFL, 0);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  sigprocmask(SIG_UNBLOCK, &one, nullptr);
  raise(sig);
  _exit(128 + sig);
}

void HoldSignals(bool hold) {
  if (hold) {
    if (holdDepth++ > 0) return;
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &maskBeforeHold);
    return;
  }
  if (holdDepth == 0 || --holdDepth > 0) return;
  // Whatever is pending is handled before the mask call returns.
  releasingHold = true;
  sigprocmask(SIG_SETMASK, &maskBeforeHold, nullptr);
  releasingHold = false;
}

}  // namespace kit
