#include "testdata.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <span>

namespace testdata {

// A xorshift generator: each byte is the top byte of the next state. A state of zero would stay
// zero for good; the added constant keeps seed 0 away from that.
std::vector<uint8_t> Filler(size_t size, uint32_t seed) {
  std::vector<uint8_t> out(size);
  uint32_t x = seed * 2654435761u + 12345u;
  for (auto& b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x >> 24);
    if (b == 'V') b = 'v';  // no signature can start in the filler
  }
  return out;
}

std::vector<uint8_t> EditorFile(size_t size, const std::vector<std::pair<size_t, config::ConfigRecord>>& records,
                                uint32_t seed) {
  auto out = Filler(size, seed);
  // Records are laid in list order, so where two overlap the later one wins.
  for (const auto& [offset, record] : records)
    for (size_t i = 0; i < config::RecordSize && offset + i < size; ++i) out[offset + i] = record.Bytes[i];
  return out;
}

std::vector<uint8_t> EditorFileWithRecord(size_t size, size_t offsetInTail, const config::ConfigRecord& record) {
  const size_t tailStart = size >= store::TailSize ? size - store::TailSize : 0;
  return EditorFile(size, {{tailStart + offsetInTail, record}});
}

namespace {

// The colours of the roles in the colour menu's order, from the table, so
// that a new role has colours of its own too: no two foregrounds alike, and
// Light Gray left out of them (the preview uses it itself).
constexpr uint8_t Foregrounds[] = {1, 2, 3, 11, 4, 5, 6, 15, 9, 8, 10, 12, 13, 14, 0};
constexpr uint8_t Backgrounds[] = {0, 1, 2, 3, 3, 4, 5, 6, 1, 7, 2, 3, 4, 5, 6};
// A role that is a background alone.
constexpr uint8_t LoneBackgrounds[] = {5, 6, 7, 4};
static_assert(config::table::CountOf(config::Kind::Foreground) <= std::size(Foregrounds) &&
                  config::RoleCount - config::table::CountOf(config::Kind::Foreground) <= std::size(LoneBackgrounds),
              "more roles than distinct colours");

}  // namespace

config::ConfigRecord DistinctRecord() {
  namespace f = config::field;
  config::ConfigRecord r = config::CompiledInRecord();
  size_t paired = 0, lone = 0;
  for (const config::Role& role : config::Roles) {
    if (role.HasForeground()) {
      r.At(role.Fg) = Foregrounds[paired];
      r.At(role.Bg) = Backgrounds[paired++];
    } else {
      r.At(role.Bg) = LoneBackgrounds[lone++];
    }
  }
  std::span<uint8_t> bytes = r.Of(f::OpaqueBytes);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x11 * (i + 1));
  std::span<uint8_t> word = r.Of(f::OpaqueWord);
  for (size_t i = 0; i < word.size(); ++i) word[i] = static_cast<uint8_t>(0xBEEF >> (8 * i));  // little-endian
  return r;
}

std::vector<uint8_t> MemoryImage(size_t size, size_t offset, const config::ConfigRecord& record) {
  auto out = Filler(size, 7);
  for (size_t i = 0; i < config::RecordSize && offset + i < size; ++i) out[offset + i] = record.Bytes[i];
  return out;
}

// Plain descriptors: the soak test writes files by the thousand, and
// iostreams trip a false report of the vptr sanitizer in gcc builds.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A short write goes round again for the rest; an error ends the loop with done too small,
    // which makes the result false.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // close comes first in the test so that the descriptor is released even after a failed write.
  return ::close(fd) == 0 && done == bytes.size();
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  uint8_t buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.insert(out.end(), buffer, buffer + n);
  ::close(fd);
  return out;
}

}  // namespace testdata
