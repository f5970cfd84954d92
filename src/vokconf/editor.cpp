#include "editor.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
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

// A signal that would end vokconf while the temporary file exists is held
// until the file is removed, and passed on to the editor, which may not
// have had it (a kill of vokconf alone).
volatile sig_atomic_t endSignal = 0;
volatile sig_atomic_t editorPid = 0;

void Note(int sig) {
  endSignal = sig;
  if (editorPid > 0) ::kill(editorPid, sig);
}

constexpr int Ending[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

class EndingSignalsNoted {
 public:
  EndingSignalsNoted() {
    endSignal = 0;
    struct sigaction note {};
    note.sa_handler = Note;
    sigfillset(&note.sa_mask);
    // One ignored from the start (a job started in the background) stays so.
    for (size_t i = 0; i < std::size(Ending); ++i)
      if (::sigaction(Ending[i], nullptr, &old_[i]) == 0 && old_[i].sa_handler != SIG_IGN)
        ::sigaction(Ending[i], &note, nullptr);
  }
  ~EndingSignalsNoted() {
    for (size_t i = 0; i < std::size(Ending); ++i) ::sigaction(Ending[i], &old_[i], nullptr);
  }
  EndingSignalsNoted(const EndingSignalsNoted&) = delete;
  EndingSignalsNoted& operator=(const EndingSignalsNoted&) = delete;
  // The handlers vokconf had, for the editor.
  void PutBackInChild() const {
    for (size_t i = 0; i < std::size(Ending); ++i) ::sigaction(Ending[i], &old_[i], nullptr);
  }

 private:
  struct sigaction old_[std::size(Ending)]{};
};

// As system() does: the terminal's interrupts are the editor's, vokconf
// waits through them. What vokconf ignores for itself (a closed pipe) the
// editor gets back.
std::string RunEditor(const std::string& path, const EndingSignalsNoted& noted) {
  const std::string command = EditorCommand() + " \"$1\"";
  struct sigaction ignore {
  }, noteInt{}, noteQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &noteInt);
  sigaction(SIGQUIT, &ignore, &noteQuit);
  const pid_t pid = fork();
  if (pid == 0) {
    noted.PutBackInChild();
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    execl("/bin/sh", "sh", "-c", command.c_str(), "sh", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  editorPid = pid;
  // One that came before the editor's pid was known.
  if (pid > 0 && endSignal != 0) ::kill(pid, endSignal);
  int status = 0;
  pid_t waited = -1;
  if (pid > 0) do
      waited = waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
  editorPid = 0;
  sigaction(SIGINT, &noteInt, nullptr);
  sigaction(SIGQUIT, &noteQuit, nullptr);
  if (pid < 0 || waited < 0) return std::string("the editor could not be started: ") + std::strerror(errno);
  if (WIFSIGNALED(status)) return "the editor was ended by signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) == 127) return "the editor '" + EditorCommand() + "' could not be run (status 127)";
  if (WEXITSTATUS(status) != 0) return "the editor ended with status " + std::to_string(WEXITSTATUS(status));
  return "";
}

// One line typed at the terminal. Read by hand, not through a stream that
// would read again after a signal: one that ends the program ends the line.
bool ReadAnswer(int fd, std::string& line) {
  line.clear();
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR && endSignal == 0) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
    line += c;
  }
}

// Yes to edit again; no, the end of the answers or a signal, to give up.
bool EditAgain(int answers, std::ostream& err) {
  for (;;) {
    err << "Edit again? [y/n] " << std::flush;
    std::string answer;
    if (!ReadAnswer(answers, answer)) {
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
    dir_ = dir != nullptr && *dir != '\0' ? dir : "/tmp";
    std::string name = dir_ + "/vokconf-XXXXXX.toml";
    const mode_t mask = ::umask(077);
    const int fd = ::mkstemps(name.data(), 5);
    ::umask(mask);
    if (fd < 0) return false;
    path_ = name;
    const bool written = WriteAll(fd, text) && ::fchmod(fd, 0600) == 0;
    return ::close(fd) == 0 && written;
  }
  const std::string& Path() const { return path_; }
  const std::string& Directory() const { return dir_; }

 private:
  std::string path_, dir_;
};

EditResult EditOnce(const std::string& text, const std::function<std::string(const std::string&)>& judge, int answers,
                    std::ostream& err, const EndingSignalsNoted& noted) {
  TemporaryFile file;
  // The folder named: a stale $TMPDIR is the likely cause.
  if (!file.Make(text))
    return {EditEnd::TempFailed, "",
            "cannot make a temporary file in " + file.Directory() + ": " + std::strerror(errno)};
  for (;;) {
    if (std::string why = RunEditor(file.Path(), noted); !why.empty()) return {EditEnd::EditorFailed, "", why};
    // Asked to end while the editor ran, even one that ended well: nothing
    // is applied.
    if (endSignal != 0) return {EditEnd::EditorFailed, "", ""};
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

}  // namespace

EditResult EditText(const std::string& text, const std::function<std::string(const std::string&)>& judge, int answers,
                    std::ostream& err) {
  EditResult result;
  {
    const EndingSignalsNoted noted;
    result = EditOnce(text, judge, answers, err, noted);
  }
  // The temporary file is gone: what was held ends the program now.
  if (endSignal != 0) result = {EditEnd::Ended, "", "ended by signal " + std::to_string(endSignal)};
  result.Signal = endSignal;
  return result;
}

}  // namespace vokconf
