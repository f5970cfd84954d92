// A test body run in a child process of its own, for what lasts as long as
// a process: signal handlers, what a signal recorded, the signal mask.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace testsupport {

struct ChildEnd {
  std::string Out;  // what it wrote to standard output
  int Status = 0;   // as waitpid gives it
};

// Runs body in a child whose standard output is a pipe (its standard error
// too with withErrors, else nowhere: the runtime's own last words); the
// child exits 0 when body returns. `meanwhile`, when given, runs in the
// parent with the child's pid before the output is read.
inline ChildEnd InChild(const std::function<void()>& body, bool withErrors = false,
                        const std::function<void(pid_t)>& meanwhile = {}) {
  int fds[2];
  if (pipe(fds) != 0) return {"(no pipe)", -1};
  std::fflush(nullptr);  // or the child writes what the test has buffered
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    if (withErrors)
      dup2(fds[1], STDERR_FILENO);
    else if (std::freopen("/dev/null", "w", stderr) == nullptr)
      _exit(125);
    body();
    _exit(0);
  }
  close(fds[1]);
  if (meanwhile) meanwhile(pid);
  ChildEnd end;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) end.Out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  waitpid(pid, &end.Status, 0);
  return end;
}

}  // namespace testsupport
