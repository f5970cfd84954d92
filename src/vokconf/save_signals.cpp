#include "save_signals.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "kit/signals.h"

namespace vokconf::save_signals {
namespace {

// A fault's signal cannot be caught and left for later: sent by another
// hand, it waits while the file is saved and its line written.
constexpr int Faults[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

enum Phase : int { Idle, Saving, Line };

std::atomic<int> phase{Idle};
std::atomic<int> first{0};
std::atomic<bool> lineAlarm{false};
bool installed = false;
bool faultsHeld = false;
sigset_t maskBefore;

// The note is complete before the phase says it may be read.
char note[1024];
size_t noteLength = 0;

// Standard error may be the stalled pipe too: what it takes at once.
void Say(const char* text, size_t length) {
  pollfd p{STDERR_FILENO, POLLOUT, 0};
  if (length > 0 && poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0) {
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, text, length);
  }
}

void OnEnding(int sig) {
  const int saved = errno;
  if (sig == SIGALRM && lineAlarm.exchange(false)) {
    // The second given to the line is over.
    if (phase.load() == Line) {
      Say(note, noteLength);
      kit::EndBySignal(first.load());
    }
    errno = saved;
    return;
  }
  int none = 0;
  first.compare_exchange_strong(none, sig);
  switch (phase.load()) {
    case Idle: kit::EndBySignal(first.load());
    case Saving: break;
    case Line:
      if (!lineAlarm.exchange(true)) alarm(1);
      break;
  }
  errno = saved;
}

bool IsFault(int sig) { return std::find(std::begin(Faults), std::end(Faults), sig) != std::end(Faults); }

void Catch(int sig) {
  struct sigaction old {};
  // A signal the caller ignores (nohup) stays ignored.
  if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sa.sa_handler = OnEnding;
  sigfillset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;  // the save's calls go on; a blocked write too
  sigaction(sig, &sa, nullptr);
}

void Install() {
  if (installed) return;
  installed = true;
  for (int sig : {SIGHUP, SIGINT, SIGTERM}) Catch(sig);
  for (int sig : kit::FatalSignals())
    if (!IsFault(sig)) Catch(sig);
}

void HoldFaults() {
  if (faultsHeld) return;
  sigset_t faults;
  sigemptyset(&faults);
  for (int sig : Faults) sigaddset(&faults, sig);
  sigprocmask(SIG_BLOCK, &faults, &maskBefore);
  faultsHeld = true;
}

void ReleaseFaults() {
  if (!faultsHeld) return;
  faultsHeld = false;
  sigprocmask(SIG_SETMASK, &maskBefore, nullptr);
}

// Idle again: a signal kept ends the run, after `text`.
void Over(const char* text, size_t length) {
  phase = Idle;  // from here a signal ends the run at once
  if (lineAlarm.exchange(false)) alarm(0);
  if (const int sig = first.load()) {
    Say(text, length);
    kit::EndBySignal(sig);
  }
  ReleaseFaults();
}

}  // namespace

void SaveBegins() {
  Install();
  HoldFaults();
  phase = Saving;
}

void SaveFailed(const std::string& said) { Over(said.data(), said.size()); }

void LineBegins(const std::string& said) {
  noteLength = std::min(said.size(), sizeof note);
  std::memcpy(note, said.data(), noteLength);
  phase = Line;
  // A signal kept from the save gives the line its second now.
  if (first.load() != 0 && !lineAlarm.exchange(true)) alarm(1);
}

void LineDone(bool written) {
  if (written)
    Over(nullptr, 0);
  else
    Over(note, noteLength);
}

bool LineUnderWay() { return phase.load() == Line; }

}  // namespace vokconf::save_signals
