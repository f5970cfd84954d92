// File services that pass every call through to the real ones, except the
// step told to fail; and a log of the calls, for the tests of the store and
// of the driver.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "store/file_services.h"

namespace storetest {

class FaultyFiles : public store::FileServices {
 public:
  enum class Step {
    None,
    Open,
    OpenForReading,
    Status,
    StatusOfName,
    Read,
    Write,
    PartialWrite,  // half the bytes go out, then the error
    Lock,
    Allocate,
    Flush,
    Close,
    SetTime,            // every setting of the date
    SetTimeAfterWrite,  // every one after a write
  };
  Step Fail = Step::None;
  int Error = EIO;
  int64_t SizeLimit = -1;            // what FileSizeLimit reports; -1: the real one
  bool NameOnAnotherDevice = false;  // the name leads to the same inode number on another filesystem
  bool OverAHole = false;            // the record's bytes are said to lie over a hole
  std::vector<std::string> Calls;
  std::vector<std::pair<int64_t, size_t>> Writes;  // offset, count asked
  std::function<void()> BeforeWrite;               // runs at each write, before any byte goes out

  int Open(const std::string& path, store::Access access, store::OpenRefusal& refusal) override {
    const bool writing = access == store::Access::ReadWrite;
    Calls.push_back(writing ? "open" : "open-read");
    if (Fail == (writing ? Step::Open : Step::OpenForReading)) return -Error;
    return real().Open(path, access, refusal);
  }
  int Close(int h) override {
    Calls.push_back("close");
    const int r = real().Close(h);
    return Fail == Step::Close ? -Error : r;
  }
  int Status(int h, store::FileStatus& s) override {
    Calls.push_back("status");
    return Fail == Step::Status ? -Error : real().Status(h, s);
  }
  int StatusOfName(const std::string& path, store::FileStatus& s) override {
    Calls.push_back("statname");
    if (Fail == Step::StatusOfName) return -Error;
    const int r = real().StatusOfName(path, s);
    if (NameOnAnotherDevice) ++s.Device;
    return r;
  }
  ssize_t ReadAt(int h, int64_t offset, uint8_t* b, size_t n) override {
    Calls.push_back("read");
    return Fail == Step::Read ? -Error : real().ReadAt(h, offset, b, n);
  }
  int WriteAt(int h, int64_t offset, const uint8_t* b, size_t n, size_t& written) override {
    return Write(&store::FileServices::WriteAt, h, offset, b, n, written);
  }
  int WriteMapped(int h, int64_t offset, const uint8_t* b, size_t n, size_t& written) override {
    return Write(&store::FileServices::WriteMapped, h, offset, b, n, written);
  }
  int Lock(int h, int wait) override {
    Calls.push_back("lock");
    return Fail == Step::Lock ? -Error : real().Lock(h, wait);
  }
  int Unlock(int h) override {
    Calls.push_back("unlock");
    return real().Unlock(h);
  }
  int FileSizeLimit(int64_t& limit) override {
    Calls.push_back("limit");
    if (SizeLimit < 0) return real().FileSizeLimit(limit);
    limit = SizeLimit;
    return 0;
  }
  int HasHole(int h, int64_t offset, int64_t length) override {
    Calls.push_back("hole");
    return OverAHole ? 1 : real().HasHole(h, offset, length);
  }
  int Allocate(int h, int64_t offset, int64_t length) override {
    Calls.push_back("allocate");
    return Fail == Step::Allocate ? -Error : real().Allocate(h, offset, length);
  }
  int Flush(int h) override {
    Calls.push_back("flush");
    return Fail == Step::Flush ? -Error : real().Flush(h);
  }
  int SetModificationTime(int h, const timespec& t) override {
    Calls.push_back("settime");
    if (Fail == Step::SetTime || (Fail == Step::SetTimeAfterWrite && !Writes.empty())) return -Error;
    return real().SetModificationTime(h, t);
  }
  int MayOpenForWriting(int h) override {
    Calls.push_back("may-open");
    return real().MayOpenForWriting(h);
  }
  int MaySetModificationTime(int h) override {
    Calls.push_back("may-settime");
    return real().MaySetModificationTime(h);
  }

 private:
  static store::FileServices& real() { return store::SystemFiles(); }
  // Both ways of writing fail alike.
  using WriteCall = int (store::FileServices::*)(int, int64_t, const uint8_t*, size_t, size_t&);
  int Write(WriteCall call, int h, int64_t offset, const uint8_t* b, size_t n, size_t& written) {
    Calls.push_back("write");
    Writes.emplace_back(offset, n);
    written = 0;
    if (BeforeWrite) BeforeWrite();
    if (Fail == Step::Write) return -Error;
    if (Fail == Step::PartialWrite && Writes.size() == 1) {
      (real().*call)(h, offset, b, n / 2, written);
      return -Error;
    }
    return (real().*call)(h, offset, b, n, written);
  }
};

}  // namespace storetest
