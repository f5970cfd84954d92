#include "store/file_services.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <pthread.h>
#include <setjmp.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <utility>
#include <vector>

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

// A descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// What a name leads to, as looked at before it is opened: the directory
// that holds its last name (not walked: the whole name from here) and that
// name, and what the object is.
struct Place {
  struct stat St {};
  Descriptor Directory{AT_FDCWD};
  std::string Name;
};

// The name followed by the kernel.
int FindByName(const std::string& path, Place& place) {
  place.Name = path;
  return ::stat(path.c_str(), &place.St) == 0 ? 0 : -errno;
}

struct LinkOnTheWay {
  std::string Name;
  uid_t Owner;
};

// The names still to follow, the next one last; a name ending in '/' must be
// a directory, which "." checks.
void PushComponents(const std::string& path, std::vector<std::string>& todo) {
  std::vector<std::string> parts;
  for (size_t at = 0; at < path.size();) {
    const size_t slash = path.find('/', at);
    const size_t stop = slash == std::string::npos ? path.size() : slash;
    if (stop > at) parts.push_back(path.substr(at, stop - at));
    at = stop + 1;
  }
  if (!path.empty() && path.back() == '/') parts.emplace_back(".");
  todo.insert(todo.end(), parts.rbegin(), parts.rend());
}

int OpenRoot(Descriptor& at, std::string& shown) {
  at.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  shown = "/";
  return at.Get() < 0 ? -errno : 0;
}

std::string Joined(const std::string& shown, const std::string& name) {
  if (shown.empty()) return name;
  return shown.back() == '/' ? shown + name : shown + "/" + name;
}

// The name followed one component at a time, each link read and noted, so
// that what was looked at is what is opened: a link swapped meanwhile
// cannot lead elsewhere. The last name is only looked at (unless `reached`
// asks for a descriptor of it), and opened later in the directory reached.
int Walk(const std::string& path, Place& place, std::vector<LinkOnTheWay>& links, Descriptor* reached = nullptr) {
  if (path.empty()) return -ENOENT;
  constexpr int MaxLinks = 40;  // as the kernel's ELOOP
  std::vector<std::string> todo;
  PushComponents(path, todo);
  Descriptor here(AT_FDCWD), at;  // `at`: the directory that holds `here`
  std::string shown, name = ".";
  if (path.front() == '/') {
    if (const int err = OpenRoot(here, shown); err < 0) return err;
  }
  struct stat st {};
  if (todo.empty() && ::fstat(here.Get(), &st) != 0) return -errno;  // "/"
  int followed = 0;
  bool atName = false;  // stopped before the last name, which was only looked at
  while (!todo.empty()) {
    name = std::move(todo.back());
    todo.pop_back();
    const bool lastName = todo.empty() && reached == nullptr;
    Descriptor next;
    if (lastName) {
      if (::fstatat(here.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -errno;
      atName = !S_ISLNK(st.st_mode);
      if (atName) break;
    }
    // A link is read through a descriptor of its own, so that its owner and
    // its target are those of one and the same link.
    next.Reset(::openat(here.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (next.Get() < 0) return -errno;
    if (::fstat(next.Get(), &st) != 0) return -errno;
    if (!S_ISLNK(st.st_mode)) {
      at = std::move(here);
      here = std::move(next);
      shown = Joined(shown, name);
      continue;
    }
    if (++followed > MaxLinks) return -ELOOP;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlinkat(next.Get(), "", target.data(), target.size());
    if (n < 0) return -errno;
    if (static_cast<size_t>(n) >= target.size()) return -ENAMETOOLONG;  // grew while read
    target.resize(static_cast<size_t>(n));
    if (target.empty()) return -ENOENT;
    links.push_back({Joined(shown, name), st.st_uid});
    PushComponents(target, todo);
    // A relative target starts in the directory that holds the link.
    if (target.front() == '/') {
      if (const int err = OpenRoot(here, shown); err < 0) return err;
      if (todo.empty() && ::fstat(here.Get(), &st) != 0) return -errno;  // a link to "/"
    }
  }
  place.St = st;
  place.Name = name;
  if (atName) {
    place.Directory = std::move(here);
  } else {
    place.Directory = std::move(at);
    if (reached != nullptr) *reached = std::move(here);
  }
  return 0;
}

// A new descriptor moved above the standard three, or -errno. Started with
// a standard descriptor closed, the file would take its place,
// and the exit report, the reason line or any output would be written into it.
int AboveStandard(int fd) {
  if (fd < 0) return -errno;
  if (fd > STDERR_FILENO) return fd;
  const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  // EINVAL: no descriptor above 2 within the limit.
  const int err = errno == EINVAL ? EMFILE : errno;
  ::close(fd);
  return high < 0 ? -err : high;
}

// The regular file found, opened for real: without waiting, should the name
// have been swapped for a FIFO or a device since the look (which is then
// closed at once, nothing read or written), and only when it still leads
// to the file looked at. A walked name is opened in the directory the walk
// reached, following no link.
int OpenFound(const Place& place, Access access, bool walked, OpenRefusal& refusal) {
  const int flags =
      (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (walked ? O_NOFOLLOW : 0);
  Descriptor fd(Retry([&] { return ::openat(place.Directory.Get(), place.Name.c_str(), flags); }));
  if (fd.Get() < 0) return walked && errno == ELOOP ? -EAGAIN : -errno;  // made a link since the look
  struct stat now {};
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

// Run as root: the first link on the way that belongs to neither root nor
// the owner of what it leads to.
const LinkOnTheWay* ForeignLink(const std::vector<LinkOnTheWay>& links, const struct stat& reached) {
  for (const LinkOnTheWay& link : links)
    if (link.Owner != 0 && link.Owner != reached.st_uid) return &link;
  return nullptr;
}

void Refuse(const LinkOnTheWay& link, OpenRefusal& refusal) {
  refusal = {OpenRefusal::Kind::ForeignLink, link.Name, static_cast<uint32_t>(link.Owner)};
}

// A store through a shared mapping raises SIGBUS where the file no longer
// reaches (another program shrank it). For the length of one copy a handler
// of its own turns that fault into an error return; the handler can find the
// copy only through a pointer at namespace scope, set for that copy alone.
struct BusGuard {
  sigjmp_buf Jump;
  const volatile uint8_t* Begin = nullptr;
  const volatile uint8_t* End = nullptr;
  struct sigaction Previous {};
  volatile sig_atomic_t Sent = 0;  // a SIGBUS sent by a process meanwhile
};
BusGuard* activeGuard = nullptr;

void OnBusError(int /*signal*/, siginfo_t* info, void* /*context*/) {
  BusGuard* guard = activeGuard;
  const auto* at = static_cast<const volatile uint8_t*>(info->si_addr);
  // Kernel-made codes are positive; kill(2) and its kin give 0 or less.
  if (info->si_code > 0 && at >= guard->Begin && at < guard->End) siglongjmp(guard->Jump, 1);
  if (info->si_code <= 0) {
    guard->Sent = 1;  // raised again once the copy is done, as if it came then
    return;
  }
  // A fault elsewhere happens again on return, under the action it had.
  sigaction(SIGBUS, &guard->Previous, nullptr);
}

// Copies byte by byte, so that `written` is exact when a fault stops it.
int GuardedCopy(volatile uint8_t* to, const uint8_t* from, size_t count, size_t& written) {
  BusGuard guard;
  guard.Begin = to;
  guard.End = to + count;
  struct sigaction mine {};
  mine.sa_sigaction = OnBusError;
  mine.sa_flags = SA_SIGINFO;
  sigemptyset(&mine.sa_mask);
  activeGuard = &guard;  // before the handler can run
  if (sigaction(SIGBUS, &mine, &guard.Previous) != 0) {
    activeGuard = nullptr;
    return -errno;
  }
  // The caller may hold every signal through its window, and a fault whose
  // signal is blocked ends the process.
  sigset_t bus, before;
  sigemptyset(&bus);
  sigaddset(&bus, SIGBUS);
  pthread_sigmask(SIG_UNBLOCK, &bus, &before);
  volatile size_t done = 0;
  int result = 0;
  if (sigsetjmp(guard.Jump, 1) == 0) {
    while (done < count) {
      to[done] = from[done];
      done = done + 1;
    }
  } else {
    result = -EFAULT;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGBUS, &guard.Previous, nullptr);
  activeGuard = nullptr;
  if (guard.Sent != 0) raise(SIGBUS);
  written = done;
  return result;
}

class PosixFiles : public FileServices {
 public:
  explicit PosixFiles(bool guardLinks) : guardLinks_(guardLinks) {}

  // A name replaced between the look and the open (a new version renamed
  // over it, say) is looked at again, a few times.
  int Open(const std::string& path, Access access, OpenRefusal& refusal) override {
    int result = -EAGAIN;
    for (int attempt = 0; attempt < 3 && result == -EAGAIN; ++attempt) result = OpenOnce(path, access, refusal);
    return result;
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
  int WriteMapped(int handle, int64_t offset, const uint8_t* buffer, size_t count, size_t& written) override {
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
    if (const int err = guardLinks_ ? Walk(path, place, links) : FindByName(path, place); err < 0) return err;
    if (const LinkOnTheWay* link = ForeignLink(links, place.St)) {
      Refuse(*link, refusal);
      return -EPERM;
    }
    if (S_ISDIR(place.St.st_mode)) return -EISDIR;
    if (!S_ISREG(place.St.st_mode)) {
      refusal.What = OpenRefusal::Kind::NotRegular;
      return -EPERM;
    }
    return OpenFound(place, access, guardLinks_, refusal);
  }

  bool guardLinks_;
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

int OpenDirectoryOf(const std::string& path, std::string& name, OpenRefusal& refusal) {
  refusal = OpenRefusal{};
  const size_t slash = path.rfind('/');
  name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return -EISDIR;
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  Place place;
  std::vector<LinkOnTheWay> links;
  Descriptor reached;
  if (const int err = Walk(directory, place, links, &reached); err < 0) return err;
  if (::geteuid() == 0) {
    if (const LinkOnTheWay* link = ForeignLink(links, place.St)) {
      Refuse(*link, refusal);
      return -EPERM;
    }
  }
  if (!S_ISDIR(place.St.st_mode)) return -ENOTDIR;
  return AboveStandard(reached.Release());
}

}  // namespace store
