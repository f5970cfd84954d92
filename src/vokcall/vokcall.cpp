// Plays the editor's side of memory mode, and shows an editor's author how
// to call the setup:
//   1. share a memory image with it: a file (here under /dev/shm) holding
//      the live record at the address's low 20 bits, named by VOK_MEMORY;
//   2. start it as `voksetup XEQ*SET ADDRESS` in the same terminal, passing
//      on every signal that would end the caller, and wait for it;
//   3. read the answer from its exit code (0 unchanged, 1 saved, anything
//      else a failure) and, after 1, the record from the image.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "config/config_record.h"
#include "store/store.h"
#include "text/text.h"
#include "vokcall/vokcall.h"

namespace vokcall {

std::string Shown(const std::string& name) { return text::PrintableName(name, text::Utf8Locale()); }

int Refuse(const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", Self, why.c_str());
  return BadCommandLine;
}

namespace {

int Usage(FILE* to = stderr) {
  std::fprintf(to,
               "usage: %s [--setup PATH] [--image PATH [--existing]] [--size BYTES]\n"
               "               [--record FILE] [--keep] ADDRESS\n",
               Self);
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

// The options and the address; the exit code when the command line ends
// the run here.
std::optional<int> ReadOptions(int argc, char** argv, Options& o) {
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
  return std::nullopt;
}

// The 137 bytes of --record into o.PutIn; the exit code when they cannot be
// had. The open does not wait: a FIFO with no writer would block it for
// good, and holds no record (read from the start, it is at its end).
std::optional<int> ReadRecordFile(Options& o) {
  const int fd = open(o.Record.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Refuse(Shown(o.Record) + ": cannot read a 137-byte record (" + std::strerror(errno) + ")");
  // A writer there, the reads wait for it as usual.
  const int flags = fcntl(fd, F_GETFL);
  struct stat st {};
  const bool fifo = fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
  config::ConfigRecord r;
  size_t got = 0;
  int err = flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? errno : 0;
  while (err == 0 && got < config::RecordSize) {
    const ssize_t n = read(fd, r.Bytes.data() + got, config::RecordSize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (fifo && got == 0 && err == 0)
    return Refuse(Shown(o.Record) + ": a FIFO with no writer holds no record (start its writer first)");
  if (got < config::RecordSize) {
    const std::string why = err != 0 ? std::strerror(err) : std::to_string(got) + " bytes";
    return Refuse(Shown(o.Record) + ": cannot read a 137-byte record (" + why + ")");
  }
  o.PutIn = r;
  return std::nullopt;
}

// The command line read and judged, and the record to put in read, before
// anything is made; the exit code when it ends the run here.
std::optional<int> ReadCommandLine(int argc, char** argv, Options& o) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return Help();
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return Version();
  if (const std::optional<int> end = ReadOptions(argc, argv, o)) return end;
  // The setup splits its command line at blanks and control characters: such
  // an address would reach it as more arguments, and so in file mode.
  if (std::any_of(o.Address.begin(), o.Address.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
    return Refuse("address " + Shown(o.Address) + ": a blank or control character would split it for the setup");
  if (o.Existing && o.ImagePath.empty()) return Refuse("--existing needs the image's name (--image PATH)");
  if (o.Existing && o.Size) return Refuse("--size is for a new image: an existing one keeps its length");
  if (o.Setup.empty()) o.Setup = SetupBesideUs();

  o.Offset = store::ImageOffset(o.Address);
  o.End = uint64_t{o.Offset} + config::RecordSize;
  if (o.Size && (*o.Size < o.End || *o.Size > MaxImageSize))
    return Refuse("--size " + Shown(o.SizeText) + ": an image for a record at " + std::to_string(o.Offset) +
                  " is from " + std::to_string(o.End) + " to " + std::to_string(MaxImageSize) + " bytes");

  if (!o.Record.empty()) {
    if (const std::optional<int> end = ReadRecordFile(o)) return end;
  } else if (!o.Existing) {
    o.PutIn = config::CompiledInRecord();
  }
  return std::nullopt;
}

// After the setup: the image removed unless kept, and on standard output
// the setup's code, where the record was and which of its bytes changed.
void Report(const Options& o, Image& image, const config::ConfigRecord& before, int code) {
  const std::optional<config::ConfigRecord> after = ReadRecord(image, o.Offset);
  struct stat now {};
  const bool lengthKnown = fstat(image.Fd, &now) == 0;
  const int removed = image.Made && !o.Keep ? RemoveImage(image) : -1;
  const bool elsewhere = removed != 0 && NameLeadsToImage(image) != 0;
  close(image.Fd);

  std::printf("setup exit code %d\n", code);
  if (removed == 0)
    std::printf("record at offset %u (0x%05X) of an image now removed\n", o.Offset, o.Offset);
  else if (elsewhere)
    std::printf("record at offset %u (0x%05X) of the image %s as %s, a name that no longer leads to it\n", o.Offset,
                o.Offset, o.Existing ? "opened" : "made", Shown(image.Path).c_str());
  else
    std::printf("record at offset %u (0x%05X) of %s\n", o.Offset, o.Offset, Shown(image.Path).c_str());
  if (removed > 0) std::printf("the image could not be removed: %s\n", std::strerror(removed));
  int changed = 0;
  if (!after) {
    std::printf("the image is now %lld bytes: the record is gone\n",
                lengthKnown ? static_cast<long long>(now.st_size) : -1LL);
  } else {
    for (size_t i = 0; i < config::RecordSize; ++i) {
      if ((*after)[i] == before[i]) continue;
      std::printf("  byte +%zu: %u -> %u\n", i, before[i], (*after)[i]);
      ++changed;
    }
    std::printf(changed == 0 ? "record unchanged\n" : "%d byte(s) changed\n", changed);
  }
  std::fflush(stdout);
}

}  // namespace
}  // namespace vokcall

int main(int argc, char** argv) {
  using namespace vokcall;
  if (!store::HoldClosedStandardDescriptors()) return BadCommandLine;
  std::setlocale(LC_CTYPE, "");
  Options o;
  if (const std::optional<int> end = ReadCommandLine(argc, argv, o)) return *end;
  // Left ignored by whoever started us, the setup would be reaped unseen and
  // its status lost.
  signal(SIGCHLD, SIG_DFL);
  InstallPassOn();
  Image image;
  config::ConfigRecord before;
  if (const int failed = PrepareImage(o, image, before); failed != 0) return failed;
  int code = 0;
  if (!RunSetup(o, image, code)) return code;
  Report(o, image, before, code);
  return code;
}
