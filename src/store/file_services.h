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

enum class Access { Read, ReadWrite };

// What an open found and would not open.
struct OpenRefusal {
  enum class Kind { None, NotRegular, ForeignLink };
  Kind What = Kind::None;  // NotRegular: a FIFO or a device (a directory is EISDIR)
  std::string Link;        // ForeignLink: the link's name, as reached from the name given
  uint32_t LinkOwner = 0;
};

// Each call returns 0 (or a count) on success and -errno on failure.
class FileServices {
 public:
  virtual ~FileServices() = default;
  // Never creates, and opens nothing but a regular file: what the name leads
  // to is looked at first, so that a device or FIFO is not opened, and the
  // open does not wait (a name swapped since the look is closed again) and
  // must lead to the file looked at (looked at again a few times, then
  // EAGAIN). Returns a handle or -errno; EISDIR for a directory, EPERM with
  // `refusal` saying why for what it may not open.
  virtual int Open(const std::string& path, Access access, OpenRefusal& refusal) = 0;
  virtual int Close(int handle) = 0;
  virtual int Status(int handle, FileStatus& status) = 0;
  virtual int StatusOfName(const std::string& path, FileStatus& status) = 0;  // links followed
  // Reads at an absolute offset until `count` bytes or the end of the file;
  // returns the count read (short only at the end) or -errno.
  virtual ssize_t ReadAt(int handle, int64_t offset, uint8_t* buffer, size_t count) = 0;
  // Writes at an absolute offset, retrying short writes; `written` is what
  // went out even when the call fails part-way.
  virtual int WriteAt(int handle, int64_t offset, const uint8_t* buffer, size_t count, size_t& written) = 0;
  // The same write through a shared mapping of the file, which can never
  // lengthen it. A page the file no longer reaches (it shrank under the
  // mapping) stops the copy with -EFAULT, `written` telling how far it came;
  // bytes past the end within the file's last page are dropped unseen, so
  // the caller looks at the length afterwards.
  virtual int WriteMapped(int handle, int64_t offset, const uint8_t* buffer, size_t count, size_t& written) = 0;
  // An exclusive advisory lock on the open file, waiting at most
  // `waitMilliseconds` for another holder; -EAGAIN when it is still held.
  virtual int Lock(int handle, int waitMilliseconds) = 0;
  virtual int Unlock(int handle) = 0;
  // The largest file size a write may reach (RLIMIT_FSIZE); INT64_MAX when
  // there is no limit.
  virtual int FileSizeLimit(int64_t& limit) = 0;
  // 1 when part of the range is a hole (a sparse file's bytes without disk
  // blocks, which a write must first be given), 0 when none is, -errno.
  // Where the filesystem cannot tell, 1: the range may need blocks.
  virtual int HasHole(int handle, int64_t offset, int64_t length) = 0;
  // Disk blocks for the range without changing the length; -EOPNOTSUPP
  // where the filesystem cannot.
  virtual int Allocate(int handle, int64_t offset, int64_t length) = 0;
  virtual int Flush(int handle) = 0;                                      // data on the disk
  virtual int SetModificationTime(int handle, const timespec& time) = 0;  // access time untouched
  // For a dry run, on a handle open only for reading: 0 when an open for
  // writing would succeed, or when the date could be set, else the -errno
  // that would refuse it; neither is done (on an overlay filesystem either
  // would copy the file up, and setting the date moves its change time).
  virtual int MayOpenForWriting(int handle) = 0;
  virtual int MaySetModificationTime(int handle) = 0;
};

// The real thing, on POSIX descriptors. Run as root, its open refuses a
// symbolic link on the way to the file that belongs to neither root nor the
// file's owner, as the kernel's protected-symlinks rule does in sticky
// directories, so that a user's link cannot make root write root's files.
FileServices& SystemFiles();
// The same with that rule on or off, whoever runs it: for tests.
FileServices& SystemFilesGuardingLinks(bool guard);

// For a program that makes a file of its own and removes it again (with
// openat and unlinkat): the directory that holds the name's last component,
// as an O_PATH descriptor, reached as SystemFiles() reaches a file (run as
// root, no other user's link on the way but the directory owner's), and that
// component. -errno, or -EPERM with `refusal` saying why.
int OpenDirectoryOf(const std::string& path, std::string& name, OpenRefusal& refusal);

// The file `name` in such a directory, opened read-write, following no link
// (ELOOP), close-on-exec and above the standard three. With `create` a new
// file of mode 0600, never one that is there (EEXIST); without, the regular
// file there, looked at first so that a device or FIFO is not opened (-EPERM,
// `refusal` NotRegular). The handle or -errno.
int OpenInDirectory(int directory, const std::string& name, bool create, OpenRefusal& refusal);

// For a program's start, before it opens anything: a standard descriptor
// left closed would go to the next file opened, and output or an error
// message into an editor file or an image. Each closed one gets /dev/null,
// opened the other way round, so that using it fails as using a closed one
// does. False when /dev/null cannot be had.
bool HoldClosedStandardDescriptors();

}  // namespace store
