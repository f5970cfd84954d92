// An editor file that exists only in memory, of any length (the given bytes
// are its last bytes, zeros before them), with any step made to fail.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "store/file_services.h"

namespace fuzz {

class MemoryFile : public store::FileServices {
 public:
  // clang-format off
  enum Fault : uint32_t {
    OpenFails = 1 << 0, StatusFails = 1 << 1, ReadFails = 1 << 2, ShortRead = 1 << 3, CloseFails = 1 << 4,
    // The save's steps.
    LockHeld = 1 << 5, NameGone = 1 << 6, NameElsewhere = 1 << 7, DateMoved = 1 << 8, SizeLimited = 1 << 9,
    DiskFull = 1 << 10, DateFixed = 1 << 11, WriteFails = 1 << 12, PartialWrite = 1 << 13, FlushFails = 1 << 14,
  };
  // clang-format on
  static constexpr int Error = EIO;
  static constexpr uint32_t LoadFaults = OpenFails | StatusFails | ReadFails | ShortRead | CloseFails;
  // Those that refuse the save of the file, or of the image, before any
  // byte is written. A date that alone moved is kept, not refused.
  static constexpr uint32_t RefusingFaults = LockHeld | NameGone | NameElsewhere | SizeLimited | DiskFull | DateFixed;
  static constexpr uint32_t RefusingImageFaults = LockHeld | DiskFull;

  MemoryFile(int64_t length, std::vector<uint8_t> last, uint32_t faults)
      : Length(length), Last(std::move(last)), Faults(faults) {}

  int64_t Length;
  std::vector<uint8_t> Last;
  uint32_t Faults;
  bool Loaded = false;  // set by the caller once the load is done: the save's faults act after it
  std::vector<std::pair<int64_t, std::vector<uint8_t>>> Writes;
  timespec SetTime{};

  // The byte at a position of the file as it was made.
  uint8_t ByteAt(int64_t p) const {
    const int64_t lastSize = static_cast<int64_t>(Last.size());
    const int64_t start = Length > lastSize ? Length - lastSize : 0;
    return p >= start && p < Length && p - start < lastSize ? Last[static_cast<size_t>(p - start)] : 0;
  }

  int Open(const std::string&, store::Access, store::OpenRefusal&) override {
    return (Faults & OpenFails) ? -ENOENT : 7;
  }
  int Close(int) override { return (Faults & CloseFails) ? -Error : 0; }
  int Status(int, store::FileStatus& s) override {
    if (Faults & StatusFails) return -Error;
    s.Device = 1;
    s.Inode = 2;
    s.Length = Length;
    s.ModificationTime = Loaded && (Faults & DateMoved) ? timespec{1234, 5679} : timespec{1234, 5678};
    s.Regular = true;
    return 0;
  }
  int StatusOfName(const std::string&, store::FileStatus& s) override {
    if (Faults & NameGone) return -ENOENT;
    const int r = Status(0, s);
    if (Faults & NameElsewhere) s.Inode = 3;
    return r;
  }
  ssize_t ReadAt(int, int64_t offset, uint8_t* buffer, size_t count) override {
    if (Faults & ReadFails) return -Error;
    int64_t n = Length - offset;
    if (n < 0) n = 0;
    if (n > static_cast<int64_t>(count)) n = static_cast<int64_t>(count);
    if ((Faults & ShortRead) && n > 0) n /= 2;
    for (int64_t i = 0; i < n; ++i) buffer[i] = ByteAt(offset + i);
    return static_cast<ssize_t>(n);
  }
  int WriteAt(int, int64_t offset, const uint8_t* buffer, size_t count, size_t& written) override {
    written = 0;
    const bool first = Writes.empty();
    if ((Faults & WriteFails) && first) return -Error;
    written = (Faults & PartialWrite) && first ? count / 2 : count;
    Writes.emplace_back(offset, std::vector<uint8_t>(buffer, buffer + written));
    return written == count ? 0 : -Error;
  }
  // A mapping reaches no further than the file.
  int WriteMapped(int handle, int64_t offset, const uint8_t* buffer, size_t count, size_t& written) override {
    const int64_t room = Length - offset;
    if (room >= static_cast<int64_t>(count)) return WriteAt(handle, offset, buffer, count, written);
    written = 0;
    return -EFAULT;
  }
  int Lock(int, int) override { return (Faults & LockHeld) ? -EAGAIN : 0; }
  int Unlock(int) override { return 0; }
  int FileSizeLimit(int64_t& limit) override {
    limit = (Faults & SizeLimited) ? 0 : INT64_MAX;
    return 0;
  }
  // A full disk matters only where blocks are still to be had.
  int HasHole(int, int64_t, int64_t) override { return (Faults & DiskFull) ? 1 : 0; }
  int Allocate(int, int64_t, int64_t) override { return (Faults & DiskFull) ? -ENOSPC : 0; }
  int Flush(int) override { return (Faults & FlushFails) ? -Error : 0; }
  int SetModificationTime(int, const timespec& t) override {
    if (Faults & DateFixed) return -EPERM;
    SetTime = t;
    return 0;
  }
  int MayOpenForWriting(int) override { return 0; }
  int MaySetModificationTime(int) override { return (Faults & DateFixed) ? -EPERM : 0; }
};

}  // namespace fuzz
