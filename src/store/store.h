// Finding the editor's record in its program file (or in a memory image the
// editor shares), and writing it back in place without harming any file.
// Everything here reports by value: no exceptions, no environment, no
// terminal, and no signals but the fault of a shrunk image's mapping, caught
// for the length of one copy.
#pragma once

#include <time.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/config_record.h"
#include "store/file_services.h"
#include "text/text.h"

namespace store {

// The record is looked for in this many bytes at the end of the file.
inline constexpr size_t TailSize = 450;
// How long a save waits for another session's save to finish.
inline constexpr int LockWaitMilliseconds = 2000;

// Exit codes the failures mean to the setup program.
inline constexpr int ExitNoRecord = 2;
inline constexpr int ExitWriteFailure = 3;
inline constexpr int ExitNotFound = 4;
inline constexpr int ExitImageUnusable = 241;
inline constexpr int ExitImageTooShort = 242;

// The exit code for an operating-system error number: clear of 0 to 4 (the
// statuses) and of 255.
int OsErrorExitCode(int err);

enum class Failure {
  None,
  CannotOpen,     // the file cannot be opened for reading and writing
  NotRegular,     // a FIFO, a device: no record can be there, and it is not opened
  ForeignLink,    // as root: reached through another user's symbolic link
  TooShort,       // shorter than the tail, or (image) than the record's end
  NoRecord,       // no signature where the record must be
  System,         // a step of the load failed: the report gives the error number
  Busy,           // another session held the lock for the whole wait
  Replaced,       // the name no longer leads to the file that was read
  Changed,        // length, date or tail differ from the load
  SizeLimit,      // the file size limit lies below the record's end
  NoSpace,        // the record's blocks could not be allocated
  CannotSetDate,  // the date could not be kept, so nothing was written
  WriteFailed,    // the write failed; the loaded bytes were put back
  NotFlushed,     // written, but the system did not confirm it stored
};

struct Error {
  Failure What = Failure::None;
  int ExitCode = 0;
  int OsError = 0;         // the errno behind it, or 0
  std::string Reason{};    // in words, after the file's name
  bool NameLeads = false;  // "NAME reason" rather than "NAME: reason"

  explicit operator bool() const { return What != Failure::None; }
  // The report shows "Error N" rather than a line of its own.
  bool IsSystemError() const { return What == Failure::System; }
};

// "NAME: reason" (or "NAME reason"), for a program to put its own name before.
std::string Describe(const Error& error, std::string_view displayName);

// An editor file (or memory image) as loaded: the open handle and what the
// save checks against. Owns the handle; closing it is the destructor's job
// when the caller does not close it first.
struct LoadedFile {
  LoadedFile() = default;
  ~LoadedFile();
  LoadedFile(LoadedFile&& other) noexcept;
  LoadedFile& operator=(LoadedFile&& other) noexcept;
  LoadedFile(const LoadedFile&) = delete;
  LoadedFile& operator=(const LoadedFile&) = delete;

  FileServices* Files = nullptr;
  int Handle = -1;
  bool MemoryImage = false;
  bool ReadOnly = false;  // loaded only to be read: a save refuses
  std::string Path;       // as opened, looked up again by the save

  // The bytes read: the tail, or in a memory image the record's 137 bytes.
  std::array<uint8_t, TailSize> Tail{};
  uint16_t BytesRead = 0;
  uint16_t RecordOffset = 0;   // of the record within Tail
  int64_t RecordPosition = 0;  // of the record within the file
  int64_t Length = 0;
  timespec ModificationTime{};
  uint64_t Device = 0;
  uint64_t Inode = 0;

  // The record as loaded (after a save: as saved).
  config::ConfigRecord Record() const;
  bool Differs(const config::ConfigRecord& record) const;
  // Closes the handle; 0 or -errno.
  int Close();
};

// Where the record begins in the bytes read, or nullopt: searched from 21
// bytes before the end towards the start, so that of several the one nearest
// the end wins; a match whose 137 bytes would run past the end is passed over.
std::optional<size_t> FindRecord(const uint8_t* bytes, size_t count);

// Opens the file read-write, reads its last 450 bytes and finds the record.
// On failure `out` holds no handle.
Error LoadEditorFile(const std::string& path, LoadedFile& out, FileServices& files = SystemFiles());

// The same load for a file that is only to be read (shown, compared): opened
// read-only, so that a file one may not write, or one on a read-only disk,
// is read all the same.
Error ReadEditorFile(const std::string& path, LoadedFile& out, FileServices& files = SystemFiles());

// The load of a dry run: opened only for reading, yet refused, with the
// code and words of LoadEditorFile, where that would find no write access
// (a read-only disk, the permissions, an append-only or immutable file).
Error LoadForDryRun(const std::string& path, LoadedFile& out, FileServices& files = SystemFiles());

// Opens the image read-write and reads the record at `offset`.
Error LoadMemoryImage(const std::string& path, uint32_t offset, LoadedFile& out, FileServices& files = SystemFiles());

// Writes `record` over the loaded one, only after checking that the file is
// still the one read and that the write can finish; a refusal writes nothing
// and changes no date. Closes the handle. After success Record() is `record`.
// `window`, when given, is called with true right before the first byte is
// written and with false once the file is whole again (record and date) and
// flushed, so that the caller can keep the program from ending in between.
// A date that alone moved since the load is kept as it is now, not refused.
Error Save(LoadedFile& file, const config::ConfigRecord& record, const std::function<void(bool)>& window = {});

// The refusals that a save of `file` would make and that can be told
// without locking or writing anything, the date included: a size limit
// below the record, a date that could not be kept. The same code and words
// as Save's.
Error ForeseeSave(const LoadedFile& file);

// The reason for a refusal of Open or OpenDirectoryOf, in the words a load
// gives it.
std::string RefusalReason(const OpenRefusal& refusal);

// The record's offset in a memory image: the low 20 bits of the address
// the editor gives.
inline uint32_t ImageOffset(std::string_view addressText) {
  return static_cast<uint32_t>(text::ConvertAddress(addressText)) & 0xFFFFFu;
}

}  // namespace store
