#include "settings_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>

namespace vokconf {
namespace {

// A settings file is small; a bigger one (or /dev/zero) is no settings file.
constexpr size_t MaxSettingsBytes = 1 << 20;

// Through istream::read, which turns a failing read into a state rather than
// an exception (a directory given as standard input).
bool ReadStream(std::istream& in, size_t most, std::string& text) {
  char buffer[65536];
  while (in && text.size() <= most) {
    in.read(buffer, sizeof buffer);
    text.append(buffer, static_cast<size_t>(in.gcount()));
  }
  return !in.bad();
}

// Plain descriptors for a named file: a pipe from <(...) works, and a
// directory says so.
bool ReadNamed(const std::string& path, size_t most, std::string& text, int& err) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return false;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0 || (text.append(buffer, static_cast<size_t>(n)), text.size() > most)) break;
  }
  ::close(fd);
  return err == 0;
}

}  // namespace

bool ReadInput(const std::string& source, std::istream& in, size_t most, std::string& text, int& err) {
  return source == "-" ? ReadStream(in, most, text) : ReadNamed(source, most, text, err);
}

bool ReadSettings(const std::string& source, Streams io, Assignments& out, Report& report) {
  std::string text;
  const std::string shown = source == "-" ? "(standard input)" : source;
  int err = 0;
  if (!ReadInput(source, io.In, MaxSettingsBytes, text, err)) {
    report.Fail(exit_code::BadSettings,
                shown + ": cannot be read" + (err != 0 ? std::string(": ") + std::strerror(err) : ""));
    return false;
  }
  if (text.size() > MaxSettingsBytes) {
    report.Fail(exit_code::BadSettings, shown + ": larger than 1 MiB, not a settings file");
    return false;
  }
  Parsed p = ParseSettingsFile(text, shown);
  if (!p.Error.empty()) {
    report.Fail(exit_code::BadSettings, p.Error);
    return false;
  }
  out = std::move(p.Values);
  return true;
}

}  // namespace vokconf
