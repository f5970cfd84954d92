// The setup's run: started in our terminal, every signal that would end us
// passed on to it, waited for, and the terminal given back after a kill.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/restore_bytes.h"
#include "kit/signals.h"
#include "vokcall/vokcall.h"

namespace vokcall {
namespace {

// ---- Signals: while the setup runs, every one that would end the caller
// is passed on to it; the caller waits for it and cleans up after.

volatile sig_atomic_t runningSetup = 0;
volatile sig_atomic_t pendingSignal = 0;

// The signals passed on: all that end a process by default and can be
// caught. PIPE and XFSZ end nothing here: the write they stand for fails.
std::vector<int> PassedSignals() {
  std::vector<int> all = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGTSTP};
  for (const int sig : kit::FatalSignals()) all.push_back(sig);
  return all;
}

bool IsFault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP; }

void OnSignal(int sig, siginfo_t* info, void*) {
  const int saved = errno;
  if (IsFault(sig) && info->si_code > 0) {
    // Our own fault, not a signal sent: the setup is asked to end, and the
    // faulting instruction, run again, ends us.
    if (runningSetup > 0) kill(runningSetup, SIGTERM);
    signal(sig, SIG_DFL);
    errno = saved;
    return;
  }
  if (sig == SIGTSTP) {
    // A stop typed at the terminal reaches the setup itself. We stop once it
    // has, when it has given the terminal back (see WaitForSetup); before
    // it runs, at once.
    if (runningSetup > 0 && info->si_code != SI_KERNEL) kill(runningSetup, SIGTSTP);
    if (runningSetup == 0) raise(SIGSTOP);
    errno = saved;
    return;
  }
  if (runningSetup > 0) kill(runningSetup, sig);
  if (sig != SIGPIPE && sig != SIGXFSZ && pendingSignal == 0) pendingSignal = sig;
  errno = saved;
}

// The dispositions found at the start, by signal number: one found ignored
// (nohup, a job in the background) stays ignored, for us and for the setup.
struct sigaction foundAtStart[NSIG];

// In the setup's process before the exec: the signals as the caller found
// them.
void SignalsAsFound(const sigset_t& mask) {
  for (const int sig : PassedSignals()) sigaction(sig, &foundAtStart[sig], nullptr);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
}

// Waits for the setup to end, without reaping it, so that its number is not
// another's by the time a signal is passed on. When it stops (SIGTSTP), we
// stop too, so that the shell takes the terminal only from a setup that
// has given it back; continued, we see that it goes on as well.
void WaitForSetup(pid_t child) {
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WSTOPPED | WNOWAIT) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (info.si_code != CLD_STOPPED) return;
    // The stop taken, the setup not reaped; without waiting, should it have
    // ended since. A stop that is over by now is not followed: started in
    // the background, we are stopped with the setup by the same SIGTTOU,
    // and continued with it by fg before we get here.
    siginfo_t stopped{};
    if (waitid(P_PID, static_cast<id_t>(child), &stopped, WSTOPPED | WNOHANG) != 0 || stopped.si_pid == 0) continue;
    raise(SIGSTOP);
    kill(child, SIGCONT);
  }
}

// ---- The terminal, shared with the setup: its modes as they were when the
// setup started, given back when the setup ended by a signal, which may have
// been one it could not catch.

struct SharedTerminal {
  termios Modes{};
  bool HaveModes = false;
};

SharedTerminal TerminalBeforeSetup() {
  SharedTerminal t;
  t.HaveModes = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &t.Modes) == 0;
  return t;
}

void GiveTerminalBack(const SharedTerminal& t) {
  // Only the terminal's owner: a caller in the background leaves it alone.
  if (!t.HaveModes || tcgetpgrp(STDIN_FILENO) != getpgrp()) return;
  // The modes first, at once: waiting for the output to drain would wait
  // for ever on a terminal that has stopped reading. What was typed for the
  // setup is not the shell's.
  tcsetattr(STDIN_FILENO, TCSANOW, &t.Modes);
  tcflush(STDIN_FILENO, TCIFLUSH);
  const char* type = std::getenv("TERM");
  if (isatty(STDOUT_FILENO) && type != nullptr && *type != '\0' && std::strcmp(type, "dumb") != 0) {
    // Whole, before the report, however long the terminal takes to read.
    const std::string bytes = kit::AnsiRestoreBytes();
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
      if (n > 0)
        done += static_cast<size_t>(n);
      else if (n == 0 || errno != EINTR)
        break;
    }
  }
}

// The setup is gone, and with it whatever a signal would be passed on to:
// from now on a signal must not make a write to the terminal give way, or
// the terminal's restore and the report lose their bytes. It is still
// caught, so that the setup's status is the one we exit with.
void RestartCallsAfterSignals() {
  struct sigaction sa {};
  sa.sa_sigaction = OnSignal;
  sigfillset(&sa.sa_mask);
  sa.sa_flags = SA_SIGINFO | SA_RESTART;
  for (const int sig : PassedSignals())
    if (foundAtStart[sig].sa_handler != SIG_IGN) sigaction(sig, &sa, nullptr);
}

// The image as the setup is to open it: through the descriptor we hold,
// passed on to it, so that a name renamed over meanwhile cannot give it
// another file; by its name only where the system has no such links.
std::string ImageForSetup(const Image& image) {
  struct stat held {};
  if (fstat(image.Fd, &held) != 0) return image.Path;
  for (const char* links : {"/dev/fd/", "/proc/self/fd/"}) {
    std::string name = links + std::to_string(image.Fd);
    struct stat st {};
    if (stat(name.c_str(), &st) == 0 && st.st_dev == held.st_dev && st.st_ino == held.st_ino) return name;
  }
  return image.Path;
}

}  // namespace

void InstallPassOn() {
  struct sigaction sa {};
  sa.sa_sigaction = OnSignal;
  sigfillset(&sa.sa_mask);
  sa.sa_flags = SA_SIGINFO;  // no restart: a write to a stuck terminal gives way
  for (const int sig : PassedSignals()) {
    sigaction(sig, nullptr, &foundAtStart[sig]);
    if (foundAtStart[sig].sa_handler != SIG_IGN) sigaction(sig, &sa, nullptr);
  }
}

bool RunSetup(const Options& o, const Image& image, int& code) {
  std::fflush(stdout);
  // The setup is known to the handler before any signal can reach it.
  sigset_t all, mask;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &mask);
  if (const int sig = pendingSignal; sig != 0) {
    if (image.Made) RemoveImage(image);
    kit::EndBySignal(sig);
  }
  const std::string named = ImageForSetup(image);
  const SharedTerminal terminal = TerminalBeforeSetup();
  const pid_t caller = getpid();
  const pid_t child = fork();
  if (child == 0) {
    // Killed where nothing can be passed on (kill -9), we leave the setup a
    // hangup, so that it gives the terminal back rather than read keys
    // beside the shell.
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    if (getppid() != caller) _exit(128 + SIGHUP);
    SignalsAsFound(mask);
    // The setup opens the image we hold, whatever its name leads to by then.
    if (named != image.Path) fcntl(image.Fd, F_SETFD, 0);
    setenv("VOK_MEMORY", named.c_str(), 1);
    execlp(o.Setup.c_str(), o.Setup.c_str(), "XEQ*SET", o.Address.c_str(), static_cast<char*>(nullptr));
    std::fprintf(stderr, "%s: cannot start %s: %s\n", Self, Shown(o.Setup).c_str(), std::strerror(errno));
    _exit(127);
  }
  if (child < 0) {
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    code = GiveUp(image, "");
    return false;
  }
  runningSetup = child;
  sigprocmask(SIG_SETMASK, &mask, nullptr);  // what came meanwhile is passed on now
  WaitForSetup(child);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  runningSetup = 0;
  int status = 0;
  waitpid(child, &status, 0);
  RestartCallsAfterSignals();
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  if (WIFSIGNALED(status)) GiveTerminalBack(terminal);
  code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

}  // namespace vokcall
