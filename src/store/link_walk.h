// The walk along a name that root's opens take, one component at a time,
// and what it hands the open: for the store's file services only.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "store/file_services.h"

namespace store {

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
// Or, where the name led through a link of /proc (an open file's), the
// object itself as an O_PATH descriptor, opened again through /proc.
struct Place {
  struct stat St {};
  Descriptor Directory{AT_FDCWD};
  int HeldDirectory = -1;  // in place of Directory: one a HeldDirectory keeps
  std::string Name;
  Descriptor Through;

  int At() const { return HeldDirectory >= 0 ? HeldDirectory : Directory.Get(); }
};

// The directory of the last absolute name found without links, kept for the
// next name in it: a list of files in one directory then costs no second
// open of it. The descriptor is of the directory reached with no link on
// the way, so that a link put in its place since cannot lead elsewhere.
struct HeldDirectory {
  std::string Name;
  Descriptor Fd;
};

struct LinkOnTheWay {
  std::string Name;
  uid_t Owner;
};

// The name followed by the kernel.
int FindByName(const std::string& path, Place& place);

// The quick way to what Walk finds when no link is on the way: the
// directory opened by the kernel refusing every link on the way (openat2
// with RESOLVE_NO_SYMLINKS), the last name looked at in it. 0, -errno, or 1
// where only the walk can tell: a link on the way or as the last name, a
// kernel or a sandbox without openat2, a name ending in '/', '.' or '..'.
int FindWithoutLinks(const std::string& path, Place& place, HeldDirectory& held);

// The name followed one component at a time, each link read and noted, so
// that what was looked at is what is opened: a link swapped meanwhile
// cannot lead elsewhere. The last name is only looked at (unless `reached`
// asks for a descriptor of it), and opened later in the directory reached.
int Walk(const std::string& path, Place& place, std::vector<LinkOnTheWay>& links, Descriptor* reached = nullptr);

// A new descriptor moved above the standard three, or -errno. Started with
// a standard descriptor closed, the file would take its place,
// and the exit report, the reason line or any output would be written into it.
int AboveStandard(int fd);

// Run as root: the first link on the way that belongs to neither root nor
// the owner of what it leads to.
const LinkOnTheWay* ForeignLink(const std::vector<LinkOnTheWay>& links, const struct stat& reached);

void Refuse(const LinkOnTheWay& link, OpenRefusal& refusal);

}  // namespace store
