// Plays the editor's side of memory mode, and shows an editor's author how
// to call the setup:
//   1. share a memory image with it: a file (here under /dev/shm) holding
//      the live record at the address's low 20 bits, named by VOK_MEMORY;
//   2. start it as `voksetup XEQ*SET ADDRESS` in the same terminal;
//   3. read the answer from its exit code (0 unchanged, 1 saved, anything
//      else a failure) and, after 1, the record from the image.
//
//   vokcall [--setup PATH] [--image PATH] [--size BYTES] [--record FILE] [--keep] ADDRESS
#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "store/store.h"
#include "text/text.h"

namespace {

int Usage(const char* self, FILE* to = stderr) {
  std::fprintf(to, "usage: %s [--setup PATH] [--image PATH] [--size BYTES] [--record FILE] [--keep] ADDRESS\n", self);
  return 2;
}

int Help(const char* self) {
  Usage(self, stdout);
  std::fputs(
      "Plays the editor: puts a record at ADDRESS of a new memory image, starts\n"
      "`voksetup XEQ*SET ADDRESS` on it with VOK_MEMORY set, then prints the exit\n"
      "code and the bytes of the record that changed.\n"
      "  --setup PATH   the setup program (default: voksetup beside vokcall, or PATH)\n"
      "  --image PATH   the image file (default: a new one under /dev/shm, removed after)\n"
      "  --size BYTES   the image's size (default: 64 KiB or enough for the record)\n"
      "  --record FILE  the 137 bytes to put there (default: the factory record)\n"
      "  --keep         keep the image afterwards\n"
      "Exits with the setup's exit code, 2 when it cannot prepare the image.\n"
      "See vokcall(1) and voksetup(1).\n",
      stdout);
  return std::fflush(stdout) == 0 ? 0 : 2;
}

std::string SetupBesideUs() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string dir(self, static_cast<size_t>(n));
    dir.erase(dir.rfind('/') + 1);
    if (access((dir + "voksetup").c_str(), X_OK) == 0) return dir + "voksetup";
  }
  return "voksetup";  // from PATH
}

// The setup, while it runs: a signal meant for the caller reaches it, so
// that it gives the terminal back, and the caller waits for it to end.
volatile pid_t runningSetup = 0;

void PassOn(int sig) {
  if (runningSetup > 0) kill(runningSetup, sig);
}

void Handle(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

// Names from the command line, shown without their control characters.
std::string Shown(const std::string& name) { return text::PrintableName(name, text::Utf8Locale()); }

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");
  std::string setupPath, imagePath, recordPath, address;
  size_t size = 0;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--help" && argc == 2) return Help(argv[0]);
    if (a == "--setup" && more)
      setupPath = argv[++i];
    else if (a == "--image" && more)
      imagePath = argv[++i];
    else if (a == "--size" && more)
      size = std::strtoull(argv[++i], nullptr, 0);
    else if (a == "--record" && more)
      recordPath = argv[++i];
    else if (a == "--keep")
      keep = true;
    else if (address.empty() && (a.empty() || a[0] != '-' || (a.size() > 1 && (a[1] == '$' || isdigit(a[1])))))
      address = a;
    else
      return Usage(argv[0]);
  }
  if (address.empty()) return Usage(argv[0]);
  if (setupPath.empty()) setupPath = SetupBesideUs();

  // The address as the setup will read it.
  const uint32_t offset = store::ImageOffset(address);
  if (size == 0) size = std::max<size_t>(size_t{64} * 1024, offset + config::RecordSize);

  config::ConfigRecord record = config::CompiledInRecord();
  if (!recordPath.empty()) {
    FILE* f = std::fopen(recordPath.c_str(), "rb");
    if (f == nullptr || std::fread(record.Bytes.data(), 1, config::RecordSize, f) != config::RecordSize) {
      std::fprintf(stderr, "%s: %s: cannot read a 137-byte record\n", argv[0], Shown(recordPath).c_str());
      return 2;
    }
    std::fclose(f);
  }

  int fd;
  if (imagePath.empty()) {
    char name[] = "/dev/shm/vok-memory-XXXXXX";
    fd = mkstemp(name);
    if (fd < 0) {
      char fallback[] = "/tmp/vok-memory-XXXXXX";
      std::strcpy(name, fallback);
      fd = mkstemp(name);
    }
    imagePath = name;
  } else {
    fd = open(imagePath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  }
  // An image made and not used is not left behind.
  const auto giveUp = [&](const char* what) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], what, std::strerror(errno));
    if (fd >= 0 && !keep) unlink(imagePath.c_str());
    return 2;
  };
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) return giveUp(Shown(imagePath).c_str());
  // The editor's memory: shared, so it sees what the setup writes.
  auto* memory = static_cast<uint8_t*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  if (memory == MAP_FAILED) return giveUp("mmap");
  if (offset + config::RecordSize <= size) record.CopyTo(memory + offset);
  const config::ConfigRecord before = record;

  std::fflush(stdout);
  // As an editor's shell-out does: Ctrl-C and Ctrl-\ are the setup's alone,
  // and a terminating signal is passed on rather than leaving the setup
  // behind on the terminal and the image in /dev/shm.
  Handle(SIGINT, SIG_IGN);
  Handle(SIGQUIT, SIG_IGN);
  for (int sig : {SIGTERM, SIGHUP}) Handle(sig, PassOn);
  const pid_t child = fork();
  if (child == 0) {
    Handle(SIGINT, SIG_DFL);
    Handle(SIGQUIT, SIG_DFL);
    setenv("VOK_MEMORY", imagePath.c_str(), 1);
    execlp(setupPath.c_str(), setupPath.c_str(), "XEQ*SET", address.c_str(), static_cast<char*>(nullptr));
    std::fprintf(stderr, "%s: cannot start %s: %s\n", argv[0], Shown(setupPath).c_str(), std::strerror(errno));
    _exit(127);
  }
  if (child < 0) return giveUp("fork");
  runningSetup = child;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

  std::printf("setup exit code %d\n", code);
  std::printf("record at offset %u (0x%05X) of %s\n", offset, offset, Shown(imagePath).c_str());
  int changed = 0;
  // The mapping past the end of an image that someone shortened is no
  // memory at all: reading it would kill us with SIGBUS.
  struct stat now {};
  const bool present = fstat(fd, &now) == 0 && offset + config::RecordSize <= static_cast<uint64_t>(now.st_size);
  if (offset + config::RecordSize <= size && !present)
    std::printf("the image is now %lld bytes: the record is gone\n", static_cast<long long>(now.st_size));
  if (offset + config::RecordSize <= size && present) {
    for (size_t i = 0; i < config::RecordSize; ++i) {
      if (memory[offset + i] == before[i]) continue;
      std::printf("  byte +%zu: %u -> %u\n", i, before[i], memory[offset + i]);
      ++changed;
    }
  }
  std::printf(changed == 0 ? "record unchanged\n" : "%d byte(s) changed\n", changed);
  munmap(memory, size);
  close(fd);
  if (!keep) unlink(imagePath.c_str());
  return code;
}
