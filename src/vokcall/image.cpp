// The memory image vokcall shares with the setup: made or opened, the
// record put in and read back, removed at the end.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "store/store.h"
#include "vokcall/vokcall.h"

namespace vokcall {
namespace {

constexpr const char* NoRoom = "no room on its disk for the record";

// Writes the record through the store's shared mapping, which cannot
// lengthen the file: were the image cut short meanwhile, the write would
// fault, and the fault comes back as an error. Its blocks are had first:
// over a hole on a full disk the mapping would fault on the first byte.
// The exit code when it cannot be put in.
std::optional<int> PutRecord(const Image& image, uint32_t offset, const config::ConfigRecord& record) {
  store::FileServices& files = store::SystemFiles();
  const int room = files.Allocate(image.Fd, offset, static_cast<int64_t>(config::RecordSize));
  if (room == -ENOSPC) return GiveUp(image, NoRoom);
  // Where the filesystem cannot allocate ahead, the write itself finds out.
  if (room < 0 && room != -EOPNOTSUPP && room != -ENOSYS) {
    errno = -room;
    return GiveUp(image, "");
  }
  size_t written = 0;
  const int err = files.WriteMapped(image.Fd, offset, record.Bytes.data(), config::RecordSize, written);
  if (err == -EFAULT) {
    store::FileStatus now;
    const bool shrank = files.Status(image.Fd, now) == 0 && now.Length < int64_t{offset} + int64_t{config::RecordSize};
    return GiveUp(image, shrank ? "shrank below the record's end while it was put in" : NoRoom);
  }
  if (err < 0) {
    errno = -err;
    return GiveUp(image, "");
  }
  return std::nullopt;
}

// A new image under /dev/shm (or /tmp), of a name made up.
void MakeUnnamedImage(Image& image) {
  char name[] = "/dev/shm/vok-memory-XXXXXX";
  image.Fd = mkostemp(name, O_CLOEXEC);
  if (image.Fd < 0) {
    char fallback[] = "/tmp/vok-memory-XXXXXX";
    std::strcpy(name, fallback);
    image.Fd = mkostemp(name, O_CLOEXEC);
  }
  image.Path = name;
  image.Made = image.Fd >= 0;
}

// The image named: made new, or with --existing the one there, in its
// directory reached by the store; the exit code when it cannot be.
std::optional<int> OpenNamedImage(const Options& o, Image& image) {
  store::OpenRefusal refusal;
  image.Directory = store::OpenDirectoryOf(image.Path, image.Name, refusal);
  if (image.Directory < 0) {
    const std::string why = refusal.What != store::OpenRefusal::Kind::None ? store::RefusalReason(refusal)
                                                                           : std::strerror(-image.Directory);
    std::fprintf(stderr, "%s: %s: %s\n", Self, Shown(image.Path).c_str(), Shown(why).c_str());
    return BadCommandLine;
  }
  // Only a new file: never one that is there, nor one a link leads to.
  // An existing one is looked at first: a device or a FIFO is not opened,
  // it would not be memory at all.
  image.Fd = store::OpenInDirectory(image.Directory, image.Name, !o.Existing, refusal);
  image.Made = !o.Existing && image.Fd >= 0;
  if (image.Fd == -EEXIST && !o.Existing)
    return Refuse(Shown(image.Path) + ": exists; an image is made as a new file (--existing uses this one)");
  if (image.Fd < 0) errno = refusal.What == store::OpenRefusal::Kind::NotRegular ? 0 : -image.Fd;
  return std::nullopt;
}

// The name in the image's directory.
const std::string& ImageName(const Image& image) { return image.Name.empty() ? image.Path : image.Name; }

}  // namespace

int NameLeadsToImage(const Image& image) {
  struct stat named {
  }, held{};
  if (fstatat(image.Directory, ImageName(image).c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (fstat(image.Fd, &held) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) return EEXIST;
  return 0;
}

// Removes the image we made, only while its name still leads to it.
int RemoveImage(const Image& image) {
  if (const int err = NameLeadsToImage(image); err != 0) return err;
  return unlinkat(image.Directory, ImageName(image).c_str(), 0) == 0 ? 0 : errno;
}

std::optional<config::ConfigRecord> ReadRecord(const Image& image, uint32_t offset) {
  config::ConfigRecord r;
  if (pread(image.Fd, r.Bytes.data(), config::RecordSize, offset) != static_cast<ssize_t>(config::RecordSize))
    return std::nullopt;
  return r;
}

int GiveUp(const Image& image, const std::string& why) {
  const int err = errno;
  if (image.Made) RemoveImage(image);
  std::fprintf(stderr, "%s: %s: %s\n", Self, Shown(image.Path).c_str(), why.empty() ? std::strerror(err) : why.c_str());
  return BadCommandLine;
}

int PrepareImage(const Options& o, Image& image, config::ConfigRecord& before) {
  image.Path = o.ImagePath;
  if (image.Path.empty()) {
    MakeUnnamedImage(image);
  } else if (const std::optional<int> end = OpenNamedImage(o, image)) {
    return *end;
  }
  if (image.Fd < 0)
    return GiveUp(image, errno == ELOOP ? "is a symbolic link, which is not followed"
                         : errno == 0   ? "not a regular file"
                                        : "");
  if (image.Made) {
    image.Length = o.Size.value_or(std::max(DefaultImageSize, o.End));
    if (ftruncate(image.Fd, static_cast<off_t>(image.Length)) != 0) return GiveUp(image, "");
  } else {
    struct stat st {};
    if (fstat(image.Fd, &st) != 0) return GiveUp(image, "");
    if (!S_ISREG(st.st_mode)) return GiveUp(image, "not a regular file");
    image.Length = static_cast<uint64_t>(st.st_size);
    if (image.Length < o.End)
      return GiveUp(image, "is " + std::to_string(image.Length) + " bytes, too short for the record at " +
                               std::to_string(o.Offset));
  }
  if (o.PutIn) {
    if (const std::optional<int> end = PutRecord(image, o.Offset, *o.PutIn)) return *end;
  }
  const std::optional<config::ConfigRecord> read = ReadRecord(image, o.Offset);
  if (!read) return GiveUp(image, "cannot be read");
  before = *read;
  return 0;
}

}  // namespace vokcall
