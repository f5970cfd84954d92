// The operating-system services the load and the save use, behind one small
// interface so that tests can make any step fail.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace store {

// What the system says of an open file or of a name.
struct FileStatus {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Length = 0;
  timespec ModificationTime{};
  bool Regular = false;  // a plain file, not a FIFO, device or directory
};

// Each call returns 0 (or a count) on success and -errno on failure.
class FileServices {
 public:
  virtual ~FileServices() = default;
  virtual int Open(const std::string& path) = 0;  // read-write, never creates; returns a handle
  // Read-only, never creates; where a stand-in has no such open, its Open.
  virtual int OpenForReading(const std::string& path) { return Open(path); }
  virtual int Close(int handle) = 0;
  virtual int Status(int handle, FileStatus& status) = 0;
  virtual int StatusOfName(const std::string& path, FileStatus& status) = 0;  // links followed
  // Reads at an absolute offset until `count` bytes or the end of the file;
  // returns the count read (short only at the end) or -errno.
  virtual ssize_t ReadAt(int handle, int64_t offset, uint8_t* buffer, size_t count) = 0;
  // Writes at an absolute offset, retrying short writes; `written` is what
  // went out even when the call fails part-way.
  virtual int WriteAt(int handle, int64_t offset, const uint8_t* buffer, size_t count, size_t& written) = 0;
  // An exclusive advisory lock on the open file, waiting at most
  // `waitMilliseconds` for another holder; -EAGAIN when it is still held.
  virtual int Lock(int handle, int waitMilliseconds) = 0;
  virtual int Unlock(int handle) = 0;
  // The largest file size a write may reach (RLIMIT_FSIZE); INT64_MAX when
  // there is no limit.
  virtual int FileSizeLimit(int64_t& limit) = 0;
  // Disk blocks for the range without changing the length; -EOPNOTSUPP
  // where the filesystem cannot.
  virtual int Allocate(int handle, int64_t offset, int64_t length) = 0;
  virtual int Flush(int handle) = 0;                                      // data on the disk
  virtual int SetModificationTime(int handle, const timespec& time) = 0;  // access time untouched
};

// The real thing, on POSIX descriptors.
FileServices& SystemFiles();

}  // namespace store
