#include "kit/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace kit {
namespace {

std::atomic<int> pendingSignal{0};
std::atomic<bool> resized{false};
int wakePipe[2] = {-1, -1};
bool installed = false;

// The emergency restore lives in fixed storage: a handler can read it at any
// moment, so it is published with armed only once it is complete.
char restoreBytes[512];
size_t restoreLength = 0;
termios restoreMode{};
bool restoreHasMode = false;
std::atomic<bool> armed{false};

std::terminate_handler previousTerminate = nullptr;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void Wake() {
  if (wakePipe[1] >= 0) {
    const int saved = errno;
    const char b = 0;
    [[maybe_unused]] auto n = write(wakePipe[1], &b, 1);  // a full pipe is awake already
    errno = saved;
  }
}

void OnTerminating(int sig) {
  int none = 0;
  pendingSignal.compare_exchange_strong(none, sig);
  Wake();
}

void OnResize(int) {
  resized = true;
  Wake();
}

void OnFatal(int sig) {
  EmergencyRestore();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnTerminate() {
  EmergencyRestore();
  if (previousTerminate) previousTerminate();
  std::abort();
}

void Handle(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // Restarted calls keep a file write from failing halfway on a signal; the
  // key wait learns of signals through the pipe.
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  if (installed) return;
  installed = true;
  if (pipe(wakePipe) == 0) {
    for (int fd : wakePipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) Handle(sig, OnTerminating);
  Handle(SIGWINCH, OnResize);
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT}) Handle(sig, OnFatal);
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

void SetEmergencyRestore(std::string_view bytes, const termios* mode) {
  armed = false;
  restoreLength = std::min(bytes.size(), sizeof restoreBytes);
  std::memcpy(restoreBytes, bytes.data(), restoreLength);
  restoreHasMode = mode != nullptr;
  if (mode) restoreMode = *mode;
  armed = true;
}

void ClearEmergencyRestore() { armed = false; }

void EmergencyRestore() {
  if (!armed.exchange(false)) return;
  const int saved = errno;
  size_t done = 0;
  while (done < restoreLength) {
    const ssize_t n = write(STDOUT_FILENO, restoreBytes + done, restoreLength - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (restoreHasMode) tcsetattr(STDIN_FILENO, TCSAFLUSH, &restoreMode);
  errno = saved;
}

}  // namespace kit
