#include "store/file_services.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "store/bus_guard.h"
#include "store/link_walk.h"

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

// The regular file found, opened for real: without waiting, should the name
// have been swapped for a FIFO or a device since the look (which is then
// closed at once, nothing read or written), and only when it still leads
// to the file looked at. A walked name is opened in the directory the walk
// reached, following no link.
int OpenFound(const Place& place, Access access, bool walked, OpenRefusal& refusal, struct stat& now) {
  const int flags =
      (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (walked ? O_NOFOLLOW : 0);
  Descriptor fd;
  if (place.Through.Get() >= 0) {
    const std::string self = "/proc/self/fd/" + std::to_string(place.Through.Get());
    fd.Reset(Retry([&] { return ::open(self.c_str(), flags & ~O_NOFOLLOW); }));
  } else {
    fd.Reset(Retry([&] { return ::openat(place.At(), place.Name.c_str(), flags); }));
  }
  if (fd.Get() < 0) return walked && errno == ELOOP ? -EAGAIN : -errno;  // made a link since the look
  if (::fstat(fd.Get(), &now) != 0) return -errno;
  if (!S_ISREG(now.st_mode)) {
    refusal.What = OpenRefusal::Kind::NotRegular;
    return -EPERM;
  }
  if (now.st_dev != place.St.st_dev || now.st_ino != place.St.st_ino) return -EAGAIN;
  // O_NONBLOCK stays: it changes nothing for a regular file (open(2)).
  return AboveStandard(fd.Release());
}

bool HasOwnerCapability() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
  return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

// The append-only and immutable flags, where the filesystem tells them.
bool AppendOnlyOrImmutable(int fd) {
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_MODE, &sx) != 0) return false;
  return (sx.stx_attributes_mask & sx.stx_attributes & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE)) != 0;
}

bool OnReadOnlyMount(int fd) {
  struct statvfs vfs {};
  return ::fstatvfs(fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

class PosixFiles : public FileServices {
 public:
  explicit PosixFiles(bool guardLinks) : guardLinks_(guardLinks) {}

  // A name replaced between the look and the open (a new version renamed
  // over it, say) is looked at again, a few times.
  int Open(const std::string& path, Access access, OpenRefusal& refusal) override {
    opened_ = -1;
    int result = -EAGAIN;
    for (int attempt = 0; attempt < 3 && result == -EAGAIN; ++attempt) result = OpenOnce(path, access, refusal);
    return result;
  }
  int Close(int handle) override {
    if (handle == opened_) opened_ = -1;
    return ::close(handle) != 0 && errno != EINTR ? -errno : 0;
  }
  int Status(int handle, FileStatus& status) override {
    // Asked right after the open, the status is the one its check took.
    if (handle == opened_) {
      opened_ = -1;
      Fill(openedStatus_, status);
      return 0;
    }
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
    opened_ = -1;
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
  int WriteMapped(int handle, int64_t offset, const uint8_t* buffer, size_t count, size_t& written) override {
    opened_ = -1;
    written = 0;
    const int64_t page = ::sysconf(_SC_PAGESIZE);
    const int64_t start = offset - offset % page;
    const auto length = static_cast<size_t>(offset - start) + count;
    void* map = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, handle, static_cast<off_t>(start));
    if (map == MAP_FAILED) return -errno;
    const int r = GuardedCopy(static_cast<uint8_t*>(map) + (offset - start), buffer, count, written);
    // Unmapping keeps what was stored: the pages are the file's.
    ::munmap(map, length);
    return r;
  }
  int Lock(int handle, int waitMilliseconds) override {
    opened_ = -1;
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
  int HasHole(int handle, int64_t offset, int64_t length) override {
    const off_t hole = ::lseek(handle, static_cast<off_t>(offset), SEEK_HOLE);
    // The descriptor's position moved: nothing here reads or writes by it.
    if (hole < 0) return errno == EINVAL || errno == ENXIO ? 1 : -errno;
    return hole < offset + length ? 1 : 0;
  }
  int Allocate(int handle, int64_t offset, int64_t length) override {
    opened_ = -1;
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
    opened_ = -1;
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    return ::futimens(handle, times) != 0 ? -errno : 0;
  }
  // In the order the kernel's open refuses: a read-only disk, an immutable
  // file, the permissions, an append-only file.
  int MayOpenForWriting(int handle) override {
    if (::faccessat(handle, "", W_OK, AT_EMPTY_PATH | AT_EACCESS) != 0) {
      if (errno != EINVAL && errno != ENOSYS) return -errno;
      // A kernel without faccessat2, which C library then emulates only for
      // a name; and it cannot tell a read-only disk.
      const std::string self = "/proc/self/fd/" + std::to_string(handle);
      if (::faccessat(AT_FDCWD, self.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return -errno;
      if (OnReadOnlyMount(handle)) return -EROFS;
    }
    return AppendOnlyOrImmutable(handle) ? -EPERM : 0;
  }
  // The date is set only by the file's owner or with CAP_FOWNER, and never
  // on an append-only or immutable file.
  int MaySetModificationTime(int handle) override {
    if (OnReadOnlyMount(handle)) return -EROFS;
    if (AppendOnlyOrImmutable(handle)) return -EPERM;
    struct stat st {};
    if (::fstat(handle, &st) != 0) return -errno;
    return st.st_uid == ::geteuid() || HasOwnerCapability() ? 0 : -EPERM;
  }

 private:
  int OpenOnce(const std::string& path, Access access, OpenRefusal& refusal) {
    refusal = OpenRefusal{};
    Place place;
    std::vector<LinkOnTheWay> links;
    int found = guardLinks_ ? FindWithoutLinks(path, place, held_) : FindByName(path, place);
    if (found > 0) found = Walk(path, place, links);
    if (found < 0) return found;
    if (const LinkOnTheWay* link = ForeignLink(links, place.St)) {
      Refuse(*link, refusal);
      return -EPERM;
    }
    if (S_ISDIR(place.St.st_mode)) return -EISDIR;
    if (!S_ISREG(place.St.st_mode)) {
      refusal.What = OpenRefusal::Kind::NotRegular;
      return -EPERM;
    }
    const int handle = OpenFound(place, access, guardLinks_, refusal, openedStatus_);
    if (handle >= 0) opened_ = handle;
    return handle;
  }

  bool guardLinks_;
  HeldDirectory held_;
  // The handle Open gave last and what its check saw, until another call.
  int opened_ = -1;
  struct stat openedStatus_ {};
};

}  // namespace

FileServices& SystemFiles() {
  static PosixFiles files(::geteuid() == 0);
  return files;
}

FileServices& SystemFilesGuardingLinks(bool guard) {
  static PosixFiles guarded(true), unguarded(false);
  return guard ? guarded : unguarded;
}

bool HoldClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0) continue;
    if (::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY) != fd) return false;
  }
  return true;
}

}  // namespace store
