#include "store/link_walk.h"

#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/statfs.h>
#include <sys/syscall.h>

#include <atomic>
#include <cerrno>

namespace store {
namespace {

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
  shown.assign(1, '/');  // not = "/": GCC 12 sees a false overlap there (-Wrestrict)
  return at.Get() < 0 ? -errno : 0;
}

// A link of /proc names what it led to when its text was made (an open
// file's link reads "... (deleted)" once the file is renamed over), so it
// is opened through, as the kernel follows it, never read.
bool OnProc(int fd) {
  struct statfs fs {};
  return ::fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

std::string Joined(const std::string& shown, const std::string& name) {
  if (shown.empty()) return name;
  return shown.back() == '/' ? shown + name : shown + "/" + name;
}

}  // namespace

// The name followed by the kernel.
int FindByName(const std::string& path, Place& place) {
  place.Name = path;
  return ::stat(path.c_str(), &place.St) == 0 ? 0 : -errno;
}

int FindWithoutLinks(const std::string& path, Place& place, HeldDirectory& held) {
  // Once refused (ENOSYS: an older kernel; EPERM: a container's seccomp),
  // not asked again.
  static std::atomic<bool> unavailable = false;
  if (unavailable.load(std::memory_order_relaxed)) return 1;
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return 1;
  std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  // Only an absolute name's: a relative one's depends on the working
  // directory, which may have changed since.
  const bool keep = directory.front() == '/';
  const bool reused = keep && held.Fd.Get() >= 0 && held.Name == directory;
  if (!reused) {
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    // Above the standard three: a kept one stays open from name to name.
    Descriptor reached(
        AboveStandard(static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, directory.c_str(), &how, sizeof how))));
    if (reached.Get() < 0) {
      const int err = -reached.Get();
      if (err == ENOSYS || err == EPERM) unavailable.store(true, std::memory_order_relaxed);
      // What the walk would find as well: nothing there, or no way there.
      return err == ENOENT || err == ENOTDIR || err == EACCES || err == ENAMETOOLONG ? -err : 1;
    }
    if (!keep) {
      place.Directory = std::move(reached);
    } else {
      held.Fd = std::move(reached);
      held.Name = std::move(directory);
    }
  }
  const int at = keep ? held.Fd.Get() : place.Directory.Get();
  struct stat st {};
  const bool looked = ::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!looked && reused) {
    // Not there in the directory kept, which may have been moved away since:
    // the name is looked up afresh.
    held.Fd.Reset();
    return FindWithoutLinks(path, place, held);
  }
  if (!looked) return -errno;
  if (S_ISLNK(st.st_mode)) return 1;
  place.St = st;
  if (keep) place.HeldDirectory = at;
  place.Name = std::move(name);
  return 0;
}

// The name followed one component at a time, each link read and noted, so
// that what was looked at is what is opened: a link swapped meanwhile
// cannot lead elsewhere. The last name is only looked at (unless `reached`
// asks for a descriptor of it), and opened later in the directory reached.
int Walk(const std::string& path, Place& place, std::vector<LinkOnTheWay>& links, Descriptor* reached) {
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
    if (OnProc(next.Get())) {
      links.push_back({Joined(shown, name), st.st_uid});
      next.Reset(::openat(here.Get(), name.c_str(), O_PATH | O_CLOEXEC));
      if (next.Get() < 0) return -errno;
      if (::fstat(next.Get(), &st) != 0) return -errno;
      shown = Joined(shown, name);
      if (S_ISDIR(st.st_mode)) {
        at = std::move(here);
        here = std::move(next);
        continue;
      }
      if (!todo.empty()) return -ENOTDIR;
      place.Through = std::move(next);
      if (reached != nullptr) return -ENOTDIR;
      place.St = st;
      place.Name = shown;
      return 0;
    }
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

int OpenInDirectory(int directory, const std::string& name, bool create, OpenRefusal& refusal) {
  refusal = OpenRefusal{};
  if (create)
    return AboveStandard(::openat(directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  struct stat found {};
  if (::fstatat(directory, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(found.st_mode) &&
      !S_ISLNK(found.st_mode)) {
    refusal.What = OpenRefusal::Kind::NotRegular;  // a device or a FIFO is not opened
    return -EPERM;
  }
  // Without waiting, should it have become a FIFO since the look.
  return AboveStandard(::openat(directory, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

}  // namespace store
