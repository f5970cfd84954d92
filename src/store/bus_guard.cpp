#include "store/bus_guard.h"

#include <pthread.h>
#include <setjmp.h>

#include <cerrno>
#include <csignal>

namespace store {
namespace {

// A store through a shared mapping raises SIGBUS where the file no longer
// reaches (another program shrank it). For the length of one copy a handler
// of its own turns that fault into an error return; the handler can find the
// copy only through a pointer at namespace scope, set for that copy alone.
struct BusGuard {
  sigjmp_buf Jump;
  const volatile uint8_t* Begin = nullptr;
  const volatile uint8_t* End = nullptr;
  struct sigaction Previous {};
  volatile sig_atomic_t Sent = 0;  // a SIGBUS sent by a process meanwhile
};
BusGuard* activeGuard = nullptr;

void OnBusError(int /*signal*/, siginfo_t* info, void* /*context*/) {
  BusGuard* guard = activeGuard;
  const auto* at = static_cast<const volatile uint8_t*>(info->si_addr);
  // Kernel-made codes are positive; kill(2) and its kin give 0 or less.
  if (info->si_code > 0 && at >= guard->Begin && at < guard->End) siglongjmp(guard->Jump, 1);
  if (info->si_code <= 0) {
    guard->Sent = 1;  // raised again once the copy is done, as if it came then
    return;
  }
  // A fault elsewhere happens again on return, under the action it had.
  sigaction(SIGBUS, &guard->Previous, nullptr);
}

}  // namespace

int GuardedCopy(volatile uint8_t* to, const uint8_t* from, size_t count, size_t& written) {
  BusGuard guard;
  guard.Begin = to;
  guard.End = to + count;
  struct sigaction mine {};
  mine.sa_sigaction = OnBusError;
  mine.sa_flags = SA_SIGINFO;
  sigemptyset(&mine.sa_mask);
  activeGuard = &guard;  // before the handler can run
  if (sigaction(SIGBUS, &mine, &guard.Previous) != 0) {
    activeGuard = nullptr;
    return -errno;
  }
  // The caller may hold every signal through its window, and a fault whose
  // signal is blocked ends the process.
  sigset_t bus, before;
  sigemptyset(&bus);
  sigaddset(&bus, SIGBUS);
  pthread_sigmask(SIG_UNBLOCK, &bus, &before);
  volatile size_t done = 0;
  int result = 0;
  if (sigsetjmp(guard.Jump, 1) == 0) {
    while (done < count) {
      to[done] = from[done];
      done = done + 1;
    }
  } else {
    result = -EFAULT;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGBUS, &guard.Previous, nullptr);
  activeGuard = nullptr;
  if (guard.Sent != 0) raise(SIGBUS);
  written = done;
  return result;
}

}  // namespace store
