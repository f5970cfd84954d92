/*
 * Carries out the file services with POSIX calls, turning their -1 and errno convention into a
 * negative error number in the return value. Reads and writes go through Transfer, which wraps
 * each step in Retry; opening and flushing use Retry directly. The object keeps no state of its
 * own: the caller holds the handle, and reads and writes continue from the descriptor's position,
 * which Seek sets.
 */
#include "driver/file_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace driver {
namespace {

// Signals are installed to restart system calls, but a slow device can still
// return EINTR; the caller checks for pending signals between steps.
template <typename F>
auto Retry(F f) {
  decltype(f()) r;
  do r = f();
  while (r < 0 && errno == EINTR);
  return r;
}

// Repeats a partial read or write until all is done or nothing moves.
template <typename Step>
ssize_t Transfer(size_t count, Step step) {
  // The step is told how much is done, so that it continues behind it: if a read of 137 bytes
  // yields 100, the next asks for 37 at buffer + 100.
  size_t done = 0;
  while (done < count) {
    const ssize_t n = Retry([&] { return step(done); });
    // An error hides the count: bytes moved by earlier steps are not reported.
    if (n < 0) return -errno;
    // Zero means end of file for a read; stopping here gives a short count instead of an endless
    // loop.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

class PosixFiles : public FileServices {
 public:
  int Open(const std::string& path) override {
    // Without O_CREAT a missing file gives -ENOENT. O_NOCTTY keeps a terminal device given as the
    // file from becoming the controlling terminal.
    const int fd = Retry([&] { return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC); });
    return fd < 0 ? -errno : fd;
  }
  int GetModificationTime(int handle, timespec& time) override {
    struct stat st {};
    if (::fstat(handle, &st) != 0) return -errno;
    time = st.st_mtim;
    return 0;
  }
  int GetLength(int handle, int64_t& length) override {
    struct stat st {};
    if (::fstat(handle, &st) != 0) return -errno;
    length = st.st_size;
    return 0;
  }
  int Seek(int handle, int64_t offset) override {
    return ::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0 ? -errno : 0;
  }
  ssize_t Read(int handle, uint8_t* buffer, size_t count) override {
    return Transfer(count, [&](size_t done) { return ::read(handle, buffer + done, count - done); });
  }
  ssize_t Write(int handle, const uint8_t* buffer, size_t count) override {
    return Transfer(count, [&](size_t done) { return ::write(handle, buffer + done, count - done); });
  }
  int Flush(int handle) override { return Retry([&] { return ::fsync(handle); }) != 0 ? -errno : 0; }
  // Not repeated after EINTR: on Linux the descriptor is already released by then, and a second
  // close could hit one opened since.
  int Close(int handle) override { return ::close(handle) != 0 && errno != EINTR ? -errno : 0; }
  int SetModificationTime(int handle, const timespec& time) override {
    // The access time comes first in this array, the modification time second.
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    return ::futimens(handle, times) != 0 ? -errno : 0;
  }
};

}  // namespace

FileServices& SystemFiles() {
  static PosixFiles files;
  return files;
}

}  // namespace driver
