// Plays the editor's side of memory mode, and shows an editor's author how
// to call the setup:
//   1. share a memory image with it: a file (here under /dev/shm) holding
//      the live record at the address's low 20 bits, named by VOK_MEMORY;
//   2. start it as `voksetup XEQ*SET ADDRESS` in the same terminal, passing
//      on every signal that would end the caller, and wait for it;
//   3. read the answer from its exit code (0 unchanged, 1 saved, anything
//      else a failure) and, after 1, the record from the image.
#include <fcntl.h>
#include <limits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "kit/restore_bytes.h"
#include "kit/signals.h"
#include "store/store.h"
#include "text/text.h"

namespace {

constexpr int BadCommandLine = 2;
// Ample room for a record at any address's low 20 bits; a typing slip does
// not fill /dev/shm.
constexpr uint64_t MaxImageSize = uint64_t{16} * 1024 * 1024;
constexpr uint64_t DefaultImageSize = uint64_t{64} * 1024;

const char* self = "vokcall";

int Usage(FILE* to = stderr) {
  std::fprintf(to,
               "usage: %s [--setup PATH] [--image PATH [--existing]] [--size BYTES]\n"
               "               [--record FILE] [--keep] ADDRESS\n",
               self);
  return BadCommandLine;
}

int Help() {
  Usage(stdout);
  std::printf(
      "Plays the editor: puts a record at ADDRESS of a new memory image, starts\n"
      "`voksetup XEQ*SET ADDRESS` on it with VOK_MEMORY set, then prints the exit\n"
      "code and the bytes of the record that changed.\n"
      "  --setup PATH   the setup program (default: voksetup beside vokcall, or PATH)\n"
      "  --image PATH   the image, made as a new file (default: one under /dev/shm);\n"
      "                 a name that exists is refused\n"
      "  --existing     use the existing image PATH as it is: never shortened,\n"
      "                 lengthened or removed\n"
      "  --size BYTES   a new image's length, decimal or 0x hex, from the record's\n"
      "                 end to %llu (default: 64 KiB or enough for the record)\n"
      "  --record FILE  the 137 bytes to put there (default: the factory record;\n"
      "                 in an existing image, the bytes it holds)\n"
      "  --keep         keep a new image afterwards\n"
      "Exits with the setup's exit code, 128 + N when signal N ended it, 2 when\n"
      "the command line is wrong or the image cannot be made or used, 127 when\n"
      "the setup cannot be started.\n"
      "See vokcall(1) and voksetup(1).\n",
      static_cast<unsigned long long>(MaxImageSize));
  return std::fflush(stdout) == 0 ? 0 : BadCommandLine;
}

int Version() {
  std::printf("vokcall %s\n", VOK_VERSION);
  return std::fflush(stdout) == 0 ? 0 : BadCommandLine;
}

// Names from the command line, shown without their control characters.
std::string Shown(const std::string& name) { return text::PrintableName(name, text::Utf8Locale()); }

// A whole number of bytes: decimal, or hexadecimal after 0x; no sign, no
// exponent, nothing after it.
std::optional<uint64_t> WholeNumber(const std::string& s) {
  const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  const std::string digits = hex ? s.substr(2) : s;
  if (digits.empty()) return std::nullopt;
  uint64_t n = 0;
  for (const char c : digits) {
    const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
    if (!digit && !(hex && std::isxdigit(static_cast<unsigned char>(c)))) return std::nullopt;
    const uint64_t d = digit ? uint64_t(c - '0') : uint64_t(std::tolower(c) - 'a' + 10);
    const uint64_t base = hex ? 16 : 10;
    if (n > (UINT64_MAX - d) / base) return std::nullopt;
    n = n * base + d;
  }
  return n;
}

std::string SetupBesideUs() {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string dir(exe, static_cast<size_t>(n));
    dir.erase(dir.rfind('/') + 1);
    if (access((dir + "voksetup").c_str(), X_OK) == 0) return dir + "voksetup";
  }
  return "voksetup";  // from PATH
}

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
    // ended since.
    waitid(P_PID, static_cast<id_t>(child), &info, WSTOPPED | WNOHANG);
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
  const char* type = std::getenv("TERM");
  if (isatty(STDOUT_FILENO) && type != nullptr && *type != '\0' && std::strcmp(type, "dumb") != 0) {
    const std::string bytes = kit::AnsiRestoreBytes();
    [[maybe_unused]] auto n = write(STDOUT_FILENO, bytes.data(), bytes.size());
  }
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &t.Modes);
}

// ---- The image.

struct Image {
  std::string Path;
  int Fd = -1;
  bool Made = false;  // by us: removed at the end unless kept
  uint64_t Length = 0;
  // A named image lives in a directory reached once (run as root, through
  // no other user's link), where it is made, opened and removed by its
  // last name; a made-up one by its whole name.
  int Directory = AT_FDCWD;
  std::string Name;
};

// Removes the image we made, only while its name still leads to it.
int RemoveImage(const Image& image) {
  const std::string& name = image.Name.empty() ? image.Path : image.Name;
  struct stat named {
  }, held{};
  if (fstatat(image.Directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (fstat(image.Fd, &held) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) return EEXIST;
  return unlinkat(image.Directory, name.c_str(), 0) == 0 ? 0 : errno;
}

// Writes the record through the store's shared mapping, which cannot
// lengthen the file: were the image cut short meanwhile, the write would
// fault, and the fault comes back as an error. 0 or -errno.
int PutRecord(const Image& image, uint32_t offset, const config::ConfigRecord& record) {
  size_t written = 0;
  return store::SystemFiles().WriteMapped(image.Fd, offset, record.Bytes.data(), config::RecordSize, written);
}

// The record as the image holds it; none when the image no longer reaches
// its end.
std::optional<config::ConfigRecord> ReadRecord(const Image& image, uint32_t offset) {
  config::ConfigRecord r;
  if (pread(image.Fd, r.Bytes.data(), config::RecordSize, offset) != static_cast<ssize_t>(config::RecordSize))
    return std::nullopt;
  return r;
}

struct Options {
  std::string Setup, ImagePath, Record, Address, SizeText;
  std::optional<uint64_t> Size;
  bool Existing = false, Keep = false;
};

// Refused in words on standard error, with the code for a bad command line.
int Refuse(const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", self, why.c_str());
  return BadCommandLine;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return Help();
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return Version();
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--setup" && more) {
      o.Setup = argv[++i];
    } else if (a == "--image" && more) {
      o.ImagePath = argv[++i];
    } else if (a == "--existing") {
      o.Existing = true;
    } else if (a == "--size" && more) {
      o.SizeText = argv[++i];
      o.Size = WholeNumber(o.SizeText);
      if (!o.Size)
        return Refuse("--size " + Shown(o.SizeText) + ": not a whole number of bytes (decimal, or hex after 0x)");
    } else if (a == "--record" && more) {
      o.Record = argv[++i];
    } else if (a == "--keep") {
      o.Keep = true;
    } else if (o.Address.empty() &&
               (a.empty() || a[0] != '-' || (a.size() > 1 && (a[1] == '$' || std::isdigit(a[1]) != 0)))) {
      o.Address = a;
    } else {
      return Usage();
    }
  }
  if (o.Address.empty()) return Usage();
  // The setup splits its command line at blanks and control characters: such
  // an address would reach it as more arguments, and so in file mode.
  if (std::any_of(o.Address.begin(), o.Address.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
    return Refuse("address " + Shown(o.Address) + ": a blank or control character would split it for the setup");
  if (o.Existing && o.ImagePath.empty()) return Refuse("--existing needs the image's name (--image PATH)");
  if (o.Existing && o.Size) return Refuse("--size is for a new image: an existing one keeps its length");
  if (o.Setup.empty()) o.Setup = SetupBesideUs();

  // The address as the setup will read it.
  const uint32_t offset = store::ImageOffset(o.Address);
  const uint64_t end = uint64_t{offset} + config::RecordSize;
  if (o.Size && (*o.Size < end || *o.Size > MaxImageSize))
    return Refuse("--size " + Shown(o.SizeText) + ": an image for a record at " + std::to_string(offset) + " is from " +
                  std::to_string(end) + " to " + std::to_string(MaxImageSize) + " bytes");

  std::optional<config::ConfigRecord> record;
  if (!o.Record.empty()) {
    config::ConfigRecord r;
    FILE* f = std::fopen(o.Record.c_str(), "rb");
    const bool read = f != nullptr && std::fread(r.Bytes.data(), 1, config::RecordSize, f) == config::RecordSize;
    if (f != nullptr) std::fclose(f);
    if (!read) return Refuse(Shown(o.Record) + ": cannot read a 137-byte record");
    record = r;
  } else if (!o.Existing) {
    record = config::CompiledInRecord();
  }

  // Left ignored by whoever started us, the setup would be reaped unseen and
  // its status lost.
  signal(SIGCHLD, SIG_DFL);
  // From here a signal that would end us is remembered, so that an image
  // made is not left behind.
  InstallPassOn();
  Image image;
  image.Path = o.ImagePath;
  if (image.Path.empty()) {
    char name[] = "/dev/shm/vok-memory-XXXXXX";
    image.Fd = mkostemp(name, O_CLOEXEC);
    if (image.Fd < 0) {
      char fallback[] = "/tmp/vok-memory-XXXXXX";
      std::strcpy(name, fallback);
      image.Fd = mkostemp(name, O_CLOEXEC);
    }
    image.Path = name;
    image.Made = image.Fd >= 0;
  } else {
    store::OpenRefusal refusal;
    image.Directory = store::OpenDirectoryOf(image.Path, image.Name, refusal);
    if (image.Directory < 0) {
      const std::string why = refusal.What != store::OpenRefusal::Kind::None ? store::RefusalReason(refusal)
                                                                             : std::strerror(-image.Directory);
      std::fprintf(stderr, "%s: %s: %s\n", self, Shown(image.Path).c_str(), Shown(why).c_str());
      return BadCommandLine;
    }
    // Only a new file: never one that is there, nor one a link leads to.
    // An existing one is looked at first: a device or a FIFO is not opened,
    // it would not be memory at all.
    image.Fd = store::OpenInDirectory(image.Directory, image.Name, !o.Existing, refusal);
    image.Made = !o.Existing && image.Fd >= 0;
    if (image.Fd == -EEXIST && !o.Existing)
      return Refuse(Shown(image.Path) + ": exists; an image is made as a new file (--existing uses this one)");
    if (image.Fd < 0) errno = refusal.What == store::OpenRefusal::Kind::NotRegular ? 0 : -image.Fd;
  }
  const auto giveUp = [&](const std::string& why) {
    const int err = errno;
    if (image.Made) RemoveImage(image);
    std::fprintf(stderr, "%s: %s: %s\n", self, Shown(image.Path).c_str(),
                 why.empty() ? std::strerror(err) : why.c_str());
    return BadCommandLine;
  };
  if (image.Fd < 0)
    return giveUp(errno == ELOOP ? "is a symbolic link, which is not followed"
                  : errno == 0   ? "not a regular file"
                                 : "");
  if (image.Made) {
    image.Length = o.Size.value_or(std::max(DefaultImageSize, end));
    if (ftruncate(image.Fd, static_cast<off_t>(image.Length)) != 0) return giveUp("");
  } else {
    struct stat st {};
    if (fstat(image.Fd, &st) != 0) return giveUp("");
    if (!S_ISREG(st.st_mode)) return giveUp("not a regular file");
    image.Length = static_cast<uint64_t>(st.st_size);
    if (image.Length < end)
      return giveUp("is " + std::to_string(image.Length) + " bytes, too short for the record at " +
                    std::to_string(offset));
  }
  if (record) {
    if (const int err = PutRecord(image, offset, *record); err < 0) {
      errno = -err;
      return giveUp("");
    }
  }
  const std::optional<config::ConfigRecord> before = ReadRecord(image, offset);
  if (!before) return giveUp("cannot be read");

  std::fflush(stdout);
  // The setup is known to the handler before any signal can reach it.
  sigset_t all, mask;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &mask);
  if (const int sig = pendingSignal; sig != 0) {
    if (image.Made) RemoveImage(image);
    kit::EndBySignal(sig);
  }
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
    setenv("VOK_MEMORY", image.Path.c_str(), 1);
    execlp(o.Setup.c_str(), o.Setup.c_str(), "XEQ*SET", o.Address.c_str(), static_cast<char*>(nullptr));
    std::fprintf(stderr, "%s: cannot start %s: %s\n", self, Shown(o.Setup).c_str(), std::strerror(errno));
    _exit(127);
  }
  if (child < 0) {
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    return giveUp("");
  }
  runningSetup = child;
  sigprocmask(SIG_SETMASK, &mask, nullptr);  // what came meanwhile is passed on now
  WaitForSetup(child);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  runningSetup = 0;
  int status = 0;
  waitpid(child, &status, 0);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  if (WIFSIGNALED(status)) GiveTerminalBack(terminal);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

  const std::optional<config::ConfigRecord> after = ReadRecord(image, offset);
  struct stat now {};
  const bool lengthKnown = fstat(image.Fd, &now) == 0;
  const int removed = image.Made && !o.Keep ? RemoveImage(image) : -1;
  close(image.Fd);

  std::printf("setup exit code %d\n", code);
  if (removed == 0)
    std::printf("record at offset %u (0x%05X) of an image now removed\n", offset, offset);
  else
    std::printf("record at offset %u (0x%05X) of %s\n", offset, offset, Shown(image.Path).c_str());
  if (removed > 0) std::printf("the image could not be removed: %s\n", std::strerror(removed));
  int changed = 0;
  if (!after) {
    std::printf("the image is now %lld bytes: the record is gone\n",
                lengthKnown ? static_cast<long long>(now.st_size) : -1LL);
  } else {
    for (size_t i = 0; i < config::RecordSize; ++i) {
      if ((*after)[i] == (*before)[i]) continue;
      std::printf("  byte +%zu: %u -> %u\n", i, (*before)[i], (*after)[i]);
      ++changed;
    }
    std::printf(changed == 0 ? "record unchanged\n" : "%d byte(s) changed\n", changed);
  }
  std::fflush(stdout);
  return code;
}
