#include "store/store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace store {
namespace {

std::string Words(int err) { return std::strerror(err); }

Error Fail(Failure what, int exitCode, int err, std::string reason, bool nameLeads = false) {
  return Error{what, exitCode, err, std::move(reason), nameLeads};
}

Error SystemError(int err) { return Fail(Failure::System, OsErrorExitCode(err), err, Words(err)); }

Error Refusal(Failure what, int err, std::string reason, bool nameLeads = false) {
  return Fail(what, ExitWriteFailure, err, std::move(reason) + "; nothing written", nameLeads);
}

Error DateCannotBeKept(int err) {
  return Refusal(Failure::CannotSetDate, err, "its date cannot be kept (" + Words(err) + ")");
}

// Where the record ends in the file: what the file must reach.
int64_t RecordEnd(const LoadedFile& file) { return file.RecordPosition + static_cast<int64_t>(config::RecordSize); }

// A write past RLIMIT_FSIZE fails part-way (SIGXFSZ is ignored): found now.
Error CheckSizeLimit(const LoadedFile& file) {
  int64_t limit = INT64_MAX;
  if (file.Files->FileSizeLimit(limit) == 0 && RecordEnd(file) > limit)
    return Refusal(Failure::SizeLimit, EFBIG, "file size limit (ulimit -f) below the record");
  return {};
}

// Only bytes over a hole need new blocks; anywhere else the allocation would
// do nothing but move the date. Where the filesystem cannot allocate ahead,
// the write itself finds out.
Error ReserveRecordBlocks(LoadedFile& file, bool& allocating) {
  const auto length = static_cast<int64_t>(config::RecordSize);
  allocating = file.Files->HasHole(file.Handle, file.RecordPosition, length) != 0;
  if (!allocating) return {};
  const int allocated = file.Files->Allocate(file.Handle, file.RecordPosition, length);
  if (allocated >= 0 || allocated == -EOPNOTSUPP || allocated == -ENOSYS) return {};
  if (allocated == -ENOSPC) return Refusal(Failure::NoSpace, ENOSPC, "no room on its disk for the record");
  return Refusal(Failure::NoSpace, -allocated, Words(-allocated));
}

// The lock every save of the file or of the image takes, so that two
// sessions' checks and writes cannot interleave.
Error LockForSave(LoadedFile& file) {
  if (const int err = file.Files->Lock(file.Handle, LockWaitMilliseconds); err < 0) {
    // Any program that may read the file can hold a lock on it, a save of
    // another session being only one of them.
    if (err == -EAGAIN) return Refusal(Failure::Busy, EAGAIN, "another program holds a lock on it");
    // Where the filesystem has no locks there is no other session to wait for.
    if (err != -ENOLCK && err != -EOPNOTSUPP && err != -EINVAL)
      return Refusal(Failure::Busy, -err, "cannot be locked (" + Words(-err) + ")");
  }
  return {};
}

constexpr const char* ShrankReason = "shrank during the save, below the record's end";

Error ChangedSinceRead() {
  return Refusal(Failure::Changed, 0, "was changed by another program since it was read", true);
}

// Reads `count` bytes at `at`, where the load read its bytes, and refuses
// unless they are still those: a same-length rewrite within the clock's
// resolution, or a second session that put the date back, shows there.
Error CheckLoadedBytes(const LoadedFile& file, int64_t at, size_t count) {
  std::array<uint8_t, TailSize> now{};
  const ssize_t n = file.Files->ReadAt(file.Handle, at, now.data(), count);
  if (n < 0) return Refusal(Failure::Changed, static_cast<int>(-n), Words(static_cast<int>(-n)));
  if (n != file.BytesRead || std::memcmp(now.data(), file.Tail.data(), file.BytesRead) != 0) return ChangedSinceRead();
  return {};
}

// The checks of a save to the editor file that touch nothing: the lock, the
// name, the contents, the size limit, whether the date can be kept. The
// allocation (ReserveFileBlocks) is the last refusal before the write.
Error CheckFileBeforeWrite(LoadedFile& file) {
  FileServices& files = *file.Files;
  if (Error e = LockForSave(file)) return e;

  // The name may have been renamed over, rewritten as a new file or, as a
  // link, retargeted: only the file that was read may be written.
  FileStatus named;
  if (const int err = files.StatusOfName(file.Path, named); err < 0) {
    if (err == -ENOENT) return Refusal(Failure::Replaced, ENOENT, "no longer exists", true);
    return Refusal(Failure::Replaced, -err, Words(-err));
  }
  if (named.Device != file.Device || named.Inode != file.Inode)
    return Refusal(Failure::Replaced, 0, "now names another file", true);

  FileStatus now;
  if (const int err = files.Status(file.Handle, now); err < 0) return Refusal(Failure::Changed, -err, Words(-err));
  if (now.Length != file.Length) return ChangedSinceRead();
  if (Error e = CheckLoadedBytes(file, file.Length - static_cast<int64_t>(TailSize), TailSize)) return e;
  // Only the date moved (a touch, a copy that kept the bytes): that is no
  // reason to lose the session's changes, and the save keeps the date the
  // file has now rather than moving it back.
  file.ModificationTime = now.ModificationTime;

  if (Error e = CheckSizeLimit(file)) return e;
  // The date goes back after the write; where it cannot (an append-only
  // file, a file of another owner), that is known now.
  if (const int err = files.SetModificationTime(file.Handle, file.ModificationTime); err < 0)
    return DateCannotBeKept(-err);
  return {};
}

// A record over a hole of a sparse file needs new blocks: a full disk is
// found here rather than halfway through the write. The allocation moves the
// date, whether it succeeds or not, so it is put back at once.
Error ReserveFileBlocks(LoadedFile& file) {
  bool allocating = false;
  Error reserved = ReserveRecordBlocks(file, allocating);
  if (!allocating) return {};
  const int dated = file.Files->SetModificationTime(file.Handle, file.ModificationTime);
  if (reserved) return reserved;
  if (dated < 0) return DateCannotBeKept(-dated);
  return {};
}

// Writes `count` bytes at the record's place: in the file by a plain write,
// in the image through a shared mapping, which cannot lengthen it.
int WriteAtRecord(LoadedFile& file, const uint8_t* bytes, size_t count, size_t& written) {
  FileServices& files = *file.Files;
  return file.MemoryImage ? files.WriteMapped(file.Handle, file.RecordPosition, bytes, count, written)
                          : files.WriteAt(file.Handle, file.RecordPosition, bytes, count, written);
}

// Puts the first `count` loaded bytes of the record back; the words for the
// reason's end.
std::string PutBack(LoadedFile& file, size_t count) {
  if (count == 0) return "nothing written";
  size_t back = 0;
  const bool restored = WriteAtRecord(file, &file.Tail[file.RecordOffset], count, back) == 0 && back == count;
  return restored ? "the record as it was put back" : "the record may be torn";
}

// Writes the record; a failure after some bytes went out puts the loaded
// bytes back, so that a torn record is left only if that fails too.
Error WriteRecord(LoadedFile& file, const config::ConfigRecord& record) {
  size_t written = 0;
  const int err = WriteAtRecord(file, record.Bytes.data(), config::RecordSize, written);
  if (err == 0 && written == config::RecordSize) return {};
  int why = err < 0 ? -err : EIO;
  if (file.MemoryImage && why == EFAULT) {
    // The mapping faulted: the image shrank, or where it still reaches,
    // its page could not be had (a full or failing disk).
    FileStatus now;
    if (file.Files->Status(file.Handle, now) != 0 || now.Length < RecordEnd(file))
      return Fail(Failure::Changed, ExitWriteFailure, why, std::string(ShrankReason) + "; " + PutBack(file, written),
                  true);
    why = EIO;
  }
  return Fail(Failure::WriteFailed, ExitWriteFailure, why, Words(why) + " while writing; " + PutBack(file, written));
}

// Tells the caller's window that writing has begun, and at its end that the
// file is whole again.
class WriteWindow {
 public:
  explicit WriteWindow(const std::function<void(bool)>& window) : window_(window) {
    if (window_) window_(true);
  }
  ~WriteWindow() {
    if (window_) window_(false);
  }
  WriteWindow(const WriteWindow&) = delete;
  WriteWindow& operator=(const WriteWindow&) = delete;

 private:
  const std::function<void(bool)>& window_;
};

Error SaveToFile(LoadedFile& file, const config::ConfigRecord& record, const std::function<void(bool)>& window) {
  FileServices& files = *file.Files;
  if (Error e = CheckFileBeforeWrite(file)) return e;
  // From the allocation on, the date moves until it is put back.
  const WriteWindow writing(window);
  if (Error e = ReserveFileBlocks(file)) return e;
  Error e = WriteRecord(file, record);
  // The write moved the date, also when it failed. It goes back at once:
  // until then a kill that no signal mask holds leaves today's date, and
  // the flush that follows stores the date with the bytes.
  const int timeErr = files.SetModificationTime(file.Handle, file.ModificationTime);
  if (!e && timeErr < 0)
    e = Fail(Failure::CannotSetDate, ExitWriteFailure, -timeErr,
             "the record was written but its date not put back (" + Words(-timeErr) + ")");
  if (e.What != Failure::WriteFailed) {
    // "Changes Saved" must mean the bytes are stored.
    if (const int err = files.Flush(file.Handle); err < 0 && !e)
      e = Fail(Failure::NotFlushed, ExitWriteFailure, -err,
               Words(-err) + " while storing the record; it may not be on the disk");
  }
  return e;
}

// The image is memory the editor shares: it has no date to keep, but
// another session, or the editor itself, may change or shrink it while the
// menu is up.
Error SaveToImage(LoadedFile& file, const config::ConfigRecord& record, const std::function<void(bool)>& window) {
  FileServices& files = *file.Files;
  if (Error e = LockForSave(file)) return e;
  const int64_t end = RecordEnd(file);
  FileStatus now;
  if (const int err = files.Status(file.Handle, now); err < 0) return Refusal(Failure::Changed, -err, Words(-err));
  if (now.Length < end)
    return Refusal(Failure::Changed, 0,
                   "is now " + std::to_string(now.Length) + " bytes, too short for the record at " +
                       std::to_string(file.RecordPosition),
                   true);
  if (now.Length != file.Length) return ChangedSinceRead();
  // The image's load read the record alone.
  if (Error e = CheckLoadedBytes(file, file.RecordPosition, config::RecordSize)) return e;
  // An image on a full disk with the record over a hole: the mapping would
  // fault on the first byte.
  bool allocating = false;
  if (Error e = ReserveRecordBlocks(file, allocating)) return e;
  const WriteWindow writing(window);
  if (Error e = WriteRecord(file, record)) return e;
  // The image is the editor's memory: told of a failure, the editor must
  // find there the record it had.
  if (const int err = files.Flush(file.Handle); err < 0)
    return Fail(Failure::NotFlushed, ExitWriteFailure, -err,
                Words(-err) + " while storing the record; " + PutBack(file, config::RecordSize));
  // A shrink into the record's last page drops the bytes past the new end
  // without a fault.
  if (files.Status(file.Handle, now) == 0 && now.Length < end) {
    const auto left = static_cast<size_t>(std::max<int64_t>(now.Length - file.RecordPosition, 0));
    return Fail(Failure::Changed, ExitWriteFailure, 0, std::string(ShrankReason) + "; " + PutBack(file, left), true);
  }
  return {};
}

}  // namespace

int OsErrorExitCode(int err) {
  // 1 to 4 would read as the statuses 1 to 4: they move to 251 to 254.
  if (err >= 1 && err <= 4) return 250 + err;
  if (err >= 5 && err <= 239) return err;
  return 249;
}

std::string RefusalReason(const OpenRefusal& refusal) {
  if (refusal.What == OpenRefusal::Kind::ForeignLink)
    return "the symbolic link " + refusal.Link + " belongs to uid " + std::to_string(refusal.LinkOwner) +
           ", neither root nor the file's owner; root does not follow it";
  return "not a regular file";
}

std::string Describe(const Error& error, std::string_view displayName) {
  std::string out(displayName);
  out += error.NameLeads ? " " : ": ";
  out += error.Reason;
  return out;
}

LoadedFile::~LoadedFile() { Close(); }

LoadedFile::LoadedFile(LoadedFile&& other) noexcept { *this = std::move(other); }

LoadedFile& LoadedFile::operator=(LoadedFile&& other) noexcept {
  if (this == &other) return *this;
  Close();
  Files = other.Files;
  Handle = std::exchange(other.Handle, -1);
  MemoryImage = other.MemoryImage;
  ReadOnly = other.ReadOnly;
  Path = std::move(other.Path);
  Tail = other.Tail;
  BytesRead = other.BytesRead;
  RecordOffset = other.RecordOffset;
  RecordPosition = other.RecordPosition;
  Length = other.Length;
  ModificationTime = other.ModificationTime;
  Device = other.Device;
  Inode = other.Inode;
  return *this;
}

config::ConfigRecord LoadedFile::Record() const {
  config::ConfigRecord r;
  r.CopyFrom(&Tail[RecordOffset]);
  return r;
}

bool LoadedFile::Differs(const config::ConfigRecord& record) const { return !record.SameAs(&Tail[RecordOffset]); }

int LoadedFile::Close() {
  if (Handle < 0 || Files == nullptr) return 0;
  return Files->Close(std::exchange(Handle, -1));
}

std::optional<size_t> FindRecord(const uint8_t* bytes, size_t count) {
  for (size_t stop = count >= 21 ? count - 20 : 0; stop > 0; --stop) {
    const size_t offset = stop - 1;
    if (offset + config::RecordSize <= count && config::HasSignatureAt(bytes + offset)) return offset;
  }
  return std::nullopt;
}

namespace {

enum class Opening { Change, Read, DryRun };

// Opens the file into `out` and takes its identity, length and date, which
// the save checks; after a failure `out` is closed again. What the name
// leads to is judged before anything is opened: a directory cannot be
// opened (`cannotOpenExit`), a device or FIFO holds no record
// (`notRegularExit`), and root follows no other user's link to it
// (`cannotOpenExit`).
Error OpenInto(LoadedFile& out, const std::string& path, FileServices& files, Opening opening, int cannotOpenExit,
               int notRegularExit, FileStatus& st) {
  out = LoadedFile{};
  out.Files = &files;
  out.Path = path;
  out.ReadOnly = opening != Opening::Change;
  OpenRefusal refusal;
  const int handle = files.Open(path, opening == Opening::Change ? Access::ReadWrite : Access::Read, refusal);
  Error notRegular =
      Fail(Failure::NotRegular, notRegularExit, 0, RefusalReason({OpenRefusal::Kind::NotRegular, {}, 0}));
  if (refusal.What == OpenRefusal::Kind::NotRegular) return notRegular;
  if (refusal.What == OpenRefusal::Kind::ForeignLink)
    return Fail(Failure::ForeignLink, cannotOpenExit, EPERM, RefusalReason(refusal));
  if (handle == -EAGAIN)  // a name swapped at every look
    return Fail(Failure::CannotOpen, cannotOpenExit, EAGAIN, "was replaced while it was opened");
  if (handle < 0) return Fail(Failure::CannotOpen, cannotOpenExit, -handle, Words(-handle));
  out.Handle = handle;
  if (const int err = files.Status(handle, st); err < 0) {
    out.Close();
    return SystemError(-err);
  }
  if (!st.Regular) {
    out.Close();
    return notRegular;
  }
  // What the real run's open for writing would refuse.
  if (opening == Opening::DryRun) {
    if (const int err = files.MayOpenForWriting(handle); err < 0) {
      out.Close();
      return Fail(Failure::CannotOpen, cannotOpenExit, -err, Words(-err));
    }
  }
  out.Device = st.Device;
  out.Inode = st.Inode;
  out.Length = st.Length;
  out.ModificationTime = st.ModificationTime;
  return {};
}

Error LoadTail(const std::string& path, LoadedFile& out, FileServices& files, Opening opening) {
  FileStatus st;
  if (Error opened = OpenInto(out, path, files, opening, ExitNotFound, ExitNoRecord, st)) return opened;
  const int handle = out.Handle;
  Error e;
  if (st.Length < static_cast<int64_t>(TailSize)) {
    e = Fail(Failure::TooShort, ExitNoRecord, 0,
             std::to_string(st.Length) + " bytes, shorter than " + std::to_string(TailSize));
  } else {
    const int64_t tailStart = st.Length - static_cast<int64_t>(TailSize);
    const ssize_t n = files.ReadAt(handle, tailStart, out.Tail.data(), TailSize);
    if (n < 0) {
      out.Close();
      return SystemError(static_cast<int>(-n));
    }
    out.BytesRead = static_cast<uint16_t>(n);
    if (const auto at = FindRecord(out.Tail.data(), out.BytesRead)) {
      out.RecordOffset = static_cast<uint16_t>(*at);
      out.RecordPosition = tailStart + static_cast<int64_t>(*at);
      return {};
    }
    e = Fail(Failure::NoRecord, ExitNoRecord, 0,
             "no configuration record in its last " + std::to_string(TailSize) + " bytes");
    if (const int err = out.Close(); err < 0) return SystemError(-err);
  }
  out.Close();
  return e;
}

}  // namespace

Error LoadEditorFile(const std::string& path, LoadedFile& out, FileServices& files) {
  return LoadTail(path, out, files, Opening::Change);
}

Error ReadEditorFile(const std::string& path, LoadedFile& out, FileServices& files) {
  return LoadTail(path, out, files, Opening::Read);
}

Error LoadForDryRun(const std::string& path, LoadedFile& out, FileServices& files) {
  return LoadTail(path, out, files, Opening::DryRun);
}

Error LoadMemoryImage(const std::string& path, uint32_t offset, LoadedFile& out, FileServices& files) {
  FileStatus st;
  if (Error opened = OpenInto(out, path, files, Opening::Change, ExitImageUnusable, ExitImageUnusable, st))
    return opened;
  out.MemoryImage = true;
  out.RecordPosition = offset;
  const int handle = out.Handle;
  Error tooShort = Fail(Failure::TooShort, ExitImageTooShort, 0,
                        std::to_string(st.Length) + " bytes, too short for the record at " + std::to_string(offset));
  if (st.Length < static_cast<int64_t>(offset) + static_cast<int64_t>(config::RecordSize)) {
    out.Close();
    return tooShort;
  }
  const ssize_t n = files.ReadAt(handle, offset, out.Tail.data(), config::RecordSize);
  if (n < 0) {
    out.Close();
    return SystemError(static_cast<int>(-n));
  }
  if (n < static_cast<ssize_t>(config::RecordSize)) {
    out.Close();
    return tooShort;
  }
  out.BytesRead = config::RecordSize;
  // Only a record at the address itself can be written back there.
  if (!FindRecord(out.Tail.data(), out.BytesRead)) {
    out.Close();
    return Fail(Failure::NoRecord, ExitNoRecord, 0, "no configuration record at " + std::to_string(offset));
  }
  return {};
}

namespace {

Error NotOpen() { return Fail(Failure::WriteFailed, ExitWriteFailure, EBADF, "not open; nothing written"); }

}  // namespace

Error ForeseeSave(const LoadedFile& file) {
  if (file.Handle < 0 || file.Files == nullptr) return NotOpen();
  if (Error e = CheckSizeLimit(file)) return e;
  if (file.MemoryImage) return {};  // its date is not kept
  if (const int err = file.Files->MaySetModificationTime(file.Handle); err < 0) return DateCannotBeKept(-err);
  return {};
}

Error Save(LoadedFile& file, const config::ConfigRecord& record, const std::function<void(bool)>& window) {
  if (file.Handle < 0 || file.Files == nullptr) return NotOpen();
  if (file.ReadOnly)
    return Fail(Failure::WriteFailed, ExitWriteFailure, EBADF, "opened for reading only; nothing written");
  Error e = file.MemoryImage ? SaveToImage(file, record, window) : SaveToFile(file, record, window);
  file.Files->Unlock(file.Handle);
  // After the flush a failing close loses nothing.
  file.Close();
  if (!e) record.CopyTo(&file.Tail[file.RecordOffset]);
  return e;
}

}  // namespace store
