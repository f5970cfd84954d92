#include "editor.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>

namespace vokconf {
namespace {

std::string EditorCommand() {
  for (const char* name : {"VISUAL", "EDITOR"})
    if (const char* e = std::getenv(name); e != nullptr && *e != '\0') return e;
  return "vi";
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// By name: an editor may put a new file in the old one's place.
bool ReadBack(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  text.clear();
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0 || text.size() > (1u << 20)) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

// As system() does: the editor gets the terminal's interrupts, vokconf waits
// through them. What vokconf ignores for itself (a closed pipe) the editor
// gets back.
std::string RunEditor(const std::string& path) {
  const std::string command = EditorCommand() + " \"$1\"";
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  const pid_t pid = fork();
  if (pid == 0) {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    execl("/bin/sh", "sh", "-c", command.c_str(), "sh", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  pid_t waited = -1;
  if (pid > 0) do
      waited = waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  if (pid < 0 || waited < 0) return std::string("the editor could not be started: ") + std::strerror(errno);
  if (WIFSIGNALED(status)) return "the editor was ended by signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) == 127) return "the editor '" + EditorCommand() + "' could not be run (status 127)";
  if (WEXITSTATUS(status) != 0) return "the editor ended with status " + std::to_string(WEXITSTATUS(status));
  return "";
}

// Yes to edit again; no, or the end of the answers, to give up.
bool EditAgain(std::istream& answers, std::ostream& err) {
  for (;;) {
    err << "Edit again? [y/n] " << std::flush;
    std::string answer;
    if (!std::getline(answers, answer)) {
      err << '\n';
      return false;
    }
    if (answer == "y" || answer == "Y" || answer == "yes" || answer.empty()) return true;
    if (answer == "n" || answer == "N" || answer == "no") return false;
  }
}

class TemporaryFile {
 public:
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  // Mode 0600 in $TMPDIR (else /tmp), its name ending .toml for the editor.
  bool Make(const std::string& text) {
    const char* dir = std::getenv("TMPDIR");
    std::string name = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/vokconf-XXXXXX.toml";
    const mode_t mask = ::umask(077);
    const int fd = ::mkstemps(name.data(), 5);
    ::umask(mask);
    if (fd < 0) return false;
    path_ = name;
    const bool written = WriteAll(fd, text) && ::fchmod(fd, 0600) == 0;
    return ::close(fd) == 0 && written;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

EditResult EditText(const std::string& text, const std::function<std::string(const std::string&)>& judge,
                    std::istream& answers, std::ostream& err) {
  TemporaryFile file;
  if (!file.Make(text))
    return {EditEnd::TempFailed, "", std::string("cannot make a temporary file: ") + std::strerror(errno)};
  for (;;) {
    if (std::string why = RunEditor(file.Path()); !why.empty()) return {EditEnd::EditorFailed, "", why};
    std::string edited;
    if (!ReadBack(file.Path(), edited))
      return {EditEnd::TempFailed, "", std::string("cannot read the edited file back: ") + std::strerror(errno)};
    if (edited == text) return {EditEnd::Unchanged, "", ""};
    const std::string error = judge(edited);
    if (error.empty()) return {EditEnd::Edited, edited, ""};
    err << "vokconf: " << error << '\n';
    if (!EditAgain(answers, err)) return {EditEnd::GaveUp, "", "nothing written"};
  }
}

}  // namespace vokconf
