#include "store/file_services.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace store {
namespace {

// Offsets and lengths are int64_t here and cast to off_t for the calls: a
// 32-bit off_t would cut them (build with _FILE_OFFSET_BITS=64 there).
static_assert(sizeof(off_t) >= sizeof(int64_t), "file offsets must be 64-bit");

// Signals are installed to restart system calls, but a slow device can still
// return EINTR.
template <typename F>
auto Retry(F f) {
  decltype(f()) r;
  do r = f();
  while (r < 0 && errno == EINTR);
  return r;
}

void Fill(const struct stat& st, FileStatus& status) {
  status.Device = static_cast<uint64_t>(st.st_dev);
  status.Inode = static_cast<uint64_t>(st.st_ino);
  status.Length = st.st_size;
  status.ModificationTime = st.st_mtim;
  status.Regular = S_ISREG(st.st_mode);
}

// Opens the file on a descriptor above the standard three, or -errno.
// Started with a standard descriptor closed, the file would take its place,
// and the exit report, the reason line or any output would be written into it.
int OpenAboveStandard(const std::string& path, int flags) {
  const int fd = Retry([&] { return ::open(path.c_str(), flags | O_NOCTTY | O_CLOEXEC); });
  if (fd < 0) return -errno;
  if (fd > STDERR_FILENO) return fd;
  const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  // EINVAL: no descriptor above 2 within the limit.
  const int err = errno == EINVAL ? EMFILE : errno;
  ::close(fd);
  return high < 0 ? -err : high;
}

class PosixFiles : public FileServices {
 public:
  int Open(const std::string& path) override { return OpenAboveStandard(path, O_RDWR); }
  int OpenForReading(const std::string& path) override {
    // Without O_NONBLOCK a FIFO would hold the open until a writer came.
    return OpenAboveStandard(path, O_RDONLY | O_NONBLOCK);
  }
  int Close(int handle) override { return ::close(handle) != 0 && errno != EINTR ? -errno : 0; }
  int Status(int handle, FileStatus& status) override {
    struct stat st {};
    if (::fstat(handle, &st) != 0) return -errno;
    Fill(st, status);
    return 0;
  }
  int StatusOfName(const std::string& path, FileStatus& status) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -errno;
    Fill(st, status);
    return 0;
  }
  ssize_t ReadAt(int handle, int64_t offset, uint8_t* buffer, size_t count) override {
    size_t done = 0;
    while (done < count) {
      const ssize_t n = Retry([&] {
        return ::pread(handle, buffer + done, count - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
      });
      if (n < 0) return -errno;
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
  }
  int WriteAt(int handle, int64_t offset, const uint8_t* buffer, size_t count, size_t& written) override {
    written = 0;
    while (written < count) {
      const ssize_t n = Retry([&] {
        return ::pwrite(handle, buffer + written, count - written,
                        static_cast<off_t>(offset + static_cast<int64_t>(written)));
      });
      if (n < 0) return -errno;
      if (n == 0) return -EIO;
      written += static_cast<size_t>(n);
    }
    return 0;
  }
  int Lock(int handle, int waitMilliseconds) override {
    // An open-file-description lock: held by this descriptor, not by the
    // process, and released with it.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    constexpr int StepMilliseconds = 20;
    for (int waited = 0;; waited += StepMilliseconds) {
      if (::fcntl(handle, F_OFD_SETLK, &lock) == 0) return 0;
      if (errno != EAGAIN && errno != EACCES && errno != EINTR) return -errno;
      if (waited >= waitMilliseconds) return -EAGAIN;
      const timespec step{0, StepMilliseconds * 1000000L};
      ::nanosleep(&step, nullptr);
    }
  }
  int Unlock(int handle) override {
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(handle, F_OFD_SETLK, &lock) != 0 ? -errno : 0;
  }
  int FileSizeLimit(int64_t& limit) override {
    rlimit r{};
    if (::getrlimit(RLIMIT_FSIZE, &r) != 0) return -errno;
    limit = r.rlim_cur == RLIM_INFINITY || r.rlim_cur > static_cast<rlim_t>(INT64_MAX)
                ? INT64_MAX
                : static_cast<int64_t>(r.rlim_cur);
    return 0;
  }
  int Allocate(int handle, int64_t offset, int64_t length) override {
    return Retry([&] {
             return ::fallocate(handle, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(length));
           }) != 0
               ? -errno
               : 0;
  }
  int Flush(int handle) override {
    return Retry([&] { return ::fsync(handle); }) != 0 ? -errno : 0;
  }
  int SetModificationTime(int handle, const timespec& time) override {
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    return ::futimens(handle, times) != 0 ? -errno : 0;
  }
};

}  // namespace

FileServices& SystemFiles() {
  static PosixFiles files;
  return files;
}

}  // namespace store
