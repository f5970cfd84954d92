// How the real vokconf ends when its reader goes away or stops reading, as
// its parent's waitpid sees it: a shell's $? cannot tell a death by SIGPIPE
// from an exit with 141, xargs can.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/config_record.h"
#include "scratch_dir.h"
#include "store/store.h"
#include "testdata.h"

namespace {

using namespace std::chrono_literals;

struct Child {
  pid_t Pid = -1;
  int Out = -1;  // the reading end of its standard output
};

// vokconf with its standard output into a pipe of `pipeSize` bytes (0: as
// made) and its standard error into `err`.
Child Start(const std::vector<std::string>& args, const std::string& err, int pipeSize = 0) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return {};
  if (pipeSize > 0) fcntl(p[1], F_SETPIPE_SZ, pipeSize);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(p[1], STDOUT_FILENO);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(e, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(VOKCONF_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(VOKCONF_BINARY, argv.data());
    _exit(127);
  }
  close(p[1]);
  return {pid, p[0]};
}

// The status once it ended, or -1 when it is still running after `limit`.
int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) return -1;
    std::this_thread::sleep_for(10ms);
  }
  return status;
}

// Whether the process sits in a write (its reader has stopped reading).
bool BlockedInWrite(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string call;
  return (in >> call) && call == std::to_string(SYS_write);
}

std::string Slurp(int fd) {
  fcntl(fd, F_SETFL, O_NONBLOCK);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  return out;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ProcessEnd : public ::testing::Test {
 protected:
  std::vector<std::string> Editors(int n, const std::string& prefix = "F") {
    std::vector<std::string> files;
    for (int i = 0; i < n; ++i) {
      files.push_back(dir.File(prefix + std::to_string(1000 + i) + ".EXE"));
      EXPECT_TRUE(
          testdata::WriteFile(files.back(), testdata::EditorFileWithRecord(4096, 200, testdata::DistinctRecord())));
    }
    return files;
  }
  testsupport::ScratchDir dir;
};

struct ReaderGoneCase {
  const char* Name;
  std::vector<std::string> Command;
  bool Signalled;  // by SIGPIPE; else an exit with 74
};

// A command that only reads dies by SIGPIPE, as other readers of a pipe do
// (head, grep); one that changes files finishes them and exits 74.
TEST_F(ProcessEnd, AReaderGoneKillsAReadingCommandBySigpipeAndNoOther) {
  const std::vector<std::string> files = Editors(200);
  const std::vector<ReaderGoneCase> cases = {
      {"show --json", {"show", "--json"}, true},
      {"check", {"check"}, true},
      {"check --json", {"check", "--json"}, true},
      {"factory --json", {"factory", "--json"}, false},
  };
  for (const ReaderGoneCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> args = c.Command;
    // More than a pipe holds, whenever the reader goes (a line a file, with
    // --json also for one already restored).
    for (int round = 0; round < 20; ++round) args.insert(args.end(), files.begin(), files.end());
    const Child child = Start(args, dir.File("err"));
    ASSERT_GT(child.Pid, 0);
    char some[10];
    ASSERT_EQ(read(child.Out, some, sizeof some), static_cast<ssize_t>(sizeof some));
    close(child.Out);
    const int status = WaitFor(child.Pid, 30s);
    ASSERT_NE(status, -1) << "still running";
    if (c.Signalled) {
      EXPECT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
      if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), SIGPIPE);
      }
      EXPECT_EQ(FileText(dir.File("err")), "") << "quietly";
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 74);
    }
  }
}

// apply into a reader that stopped reading, then TERM and INT: the run ends
// by the first, once the file being saved is done, and names the file whose
// line could not go out; whether the reader then goes or stays.
TEST_F(ProcessEnd, TermWhileTheReaderStallsEndsTheRunAfterTheFileSaved) {
  const std::string settings = dir.File("site.toml");
  std::ofstream(settings) << "text.foreground = \"Red\"\n";
  for (const bool readerGoes : {false, true}) {
    SCOPED_TRACE(readerGoes ? "the reader then goes" : "the reader stays");
    const std::vector<std::string> files = Editors(300, readerGoes ? "G" : "S");
    std::vector<timespec> dates;
    for (const std::string& f : files) {
      struct stat st {};
      stat(f.c_str(), &st);
      dates.push_back(st.st_mtim);
    }
    std::vector<std::string> args = {"apply", settings};
    args.insert(args.end(), files.begin(), files.end());
    const Child child = Start(args, dir.File("err"), 4096);
    ASSERT_GT(child.Pid, 0);
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!BlockedInWrite(child.Pid) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(BlockedInWrite(child.Pid)) << "the pipe never filled";
    kill(child.Pid, SIGTERM);
    std::this_thread::sleep_for(50ms);
    kill(child.Pid, SIGINT);
    if (readerGoes) close(child.Out);
    const auto sent = std::chrono::steady_clock::now();
    const int status = WaitFor(child.Pid, 5s);
    if (status == -1) {
      kill(child.Pid, SIGKILL);
      waitpid(child.Pid, nullptr, 0);
    }
    ASSERT_NE(status, -1) << "a reader that stops reading holds the signal off";
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 3s);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "the first cause: " << status;
    const std::string lines = readerGoes ? "" : Slurp(child.Out);
    if (!readerGoes) close(child.Out);

    // Every changed file has its line, or is named on standard error; once
    // the reader has gone, the pipe's lines are lost with it and the last
    // file changed is the one named.
    const std::string err = FileText(dir.File("err"));
    size_t changed = 0;
    std::vector<std::string> unsaid;
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string& f = files[i];
      const auto bytes = testdata::ReadFile(f);
      config::ConfigRecord r;
      r.CopyFrom(bytes.data() + 4096 - store::TailSize + 200);
      if (r.At(config::field::TextFg) != 4) continue;  // Red
      ++changed;
      struct stat now {};
      stat(f.c_str(), &now);
      EXPECT_TRUE(now.st_mtim.tv_sec == dates[i].tv_sec && now.st_mtim.tv_nsec == dates[i].tv_nsec)
          << f << ": its date kept";
      if (lines.find(f + ": text.foreground") == std::string::npos) unsaid.push_back(f);
    }
    if (readerGoes) unsaid.erase(unsaid.begin(), unsaid.end() - std::min<ptrdiff_t>(1, std::ssize(unsaid)));
    EXPECT_GT(changed, 0u);
    EXPECT_LT(changed, files.size()) << "ended before the last file";
    ASSERT_EQ(unsaid.size(), 1u) << "one file saved and its line not out: the one under way";
    EXPECT_EQ(err, "vokconf: " + unsaid[0] + ": changed, but its line could not be written\n");
  }
}

}  // namespace
