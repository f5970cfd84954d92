// An editor file that exists only in memory, of any length (the given bytes
// are its last bytes, zeros before them), with any step made to fail.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "driver/file_services.h"

namespace fuzz {

class MemoryFile : public driver::FileServices {
 public:
  enum Fault : uint32_t {
    OpenFails = 1 << 0, TimeFails = 1 << 1, LengthFails = 1 << 2, SeekFails = 1 << 3, ReadFails = 1 << 4,
    ShortRead = 1 << 5, WriteFails = 1 << 6, ShortWrite = 1 << 7, FlushFails = 1 << 8, CloseFails = 1 << 9,
    ReopenFails = 1 << 10, SetTimeFails = 1 << 11,
  };
  static constexpr int Error = EIO;

  MemoryFile(int64_t length, std::vector<uint8_t> last, uint32_t faults)
      : Length(length), Last(std::move(last)), Faults(faults) {}

  int64_t Length;
  std::vector<uint8_t> Last;
  uint32_t Faults;
  std::vector<std::pair<int64_t, std::vector<uint8_t>>> Writes;
  int Opens = 0;

  // The byte at a position of the file as it was made.
  uint8_t ByteAt(int64_t p) const {
    const int64_t lastSize = static_cast<int64_t>(Last.size());
    const int64_t start = Length > lastSize ? Length - lastSize : 0;
    return p >= start && p < Length && p - start < lastSize ? Last[static_cast<size_t>(p - start)] : 0;
  }

  int Open(const std::string&) override {
    ++Opens;
    if ((Opens == 1 && (Faults & OpenFails)) || (Opens > 1 && (Faults & ReopenFails))) return -ENOENT;
    position_ = 0;
    return 7;
  }
  int GetModificationTime(int, timespec& t) override {
    if (Faults & TimeFails) return -Error;
    t = {1234, 5678};
    return 0;
  }
  int GetLength(int, int64_t& length) override {
    if (Faults & LengthFails) return -Error;
    length = Length;
    return 0;
  }
  int Seek(int, int64_t offset) override {
    if ((Faults & SeekFails) || offset < 0) return -((Faults & SeekFails) ? Error : EINVAL);
    position_ = offset;
    return 0;
  }
  ssize_t Read(int, uint8_t* buffer, size_t count) override {
    if (Faults & ReadFails) return -Error;
    int64_t n = Length - position_;
    if (n < 0) n = 0;
    if (n > static_cast<int64_t>(count)) n = static_cast<int64_t>(count);
    if ((Faults & ShortRead) && n > 0) n /= 2;
    for (int64_t i = 0; i < n; ++i) buffer[i] = ByteAt(position_ + i);
    position_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t Write(int, const uint8_t* buffer, size_t count) override {
    if (Faults & WriteFails) return -Error;
    const size_t n = (Faults & ShortWrite) ? count / 2 : count;
    Writes.emplace_back(position_, std::vector<uint8_t>(buffer, buffer + n));
    position_ += static_cast<int64_t>(n);
    return static_cast<ssize_t>(n);
  }
  int Flush(int) override { return (Faults & FlushFails) ? -Error : 0; }
  int Close(int) override { return (Faults & CloseFails) ? -Error : 0; }
  int SetModificationTime(int, const timespec& t) override {
    if (Faults & SetTimeFails) return -Error;
    SetTime = t;
    return 0;
  }
  timespec SetTime{};

 private:
  int64_t position_ = 0;
};

}  // namespace fuzz
