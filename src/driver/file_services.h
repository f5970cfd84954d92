// The operating-system services the load and the save use, behind one small
// interface so that tests can make any step fail.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace driver {

// Each call returns 0 (or a count) on success and -errno on failure.
class FileServices {
 public:
  virtual ~FileServices() = default;
  virtual int Open(const std::string& path) = 0;  // read-write, never creates; returns a handle
  virtual int GetModificationTime(int handle, timespec& time) = 0;
  virtual int GetLength(int handle, int64_t& length) = 0;
  virtual int Seek(int handle, int64_t offset) = 0;
  virtual ssize_t Read(int handle, uint8_t* buffer, size_t count) = 0;   // a short count is no failure
  virtual ssize_t Write(int handle, const uint8_t* buffer, size_t count) = 0;
  virtual int Flush(int handle) = 0;  // data on the disk
  virtual int Close(int handle) = 0;
  virtual int SetModificationTime(int handle, const timespec& time) = 0;  // access time untouched
};

// The real thing, on POSIX descriptors.
FileServices& SystemFiles();

}  // namespace driver
