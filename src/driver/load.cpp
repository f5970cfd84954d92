// Finding the record: in the tail of the editor's program file, or at an
// address of the editor's memory image.
#include <cstdlib>

#include "driver/setup.h"

namespace driver {
namespace {

// The 137 bytes are read from, and later written to, a file that the calling
// editor shares with us (VOK_MEMORY), at the address's low 20 bits.
void LoadFromMemory(Setup& setup, const std::string& addressText) {
  setup.RecordAddress = static_cast<uint32_t>(ConvertAddress(addressText)) & 0xFFFFFu;
  const char* image = std::getenv("VOK_MEMORY");
  if (image == nullptr || *image == '\0') EndProgram(code::NoMemoryImage);
  setup.MemoryImagePath = image;
  const int handle = setup.Files.Open(setup.MemoryImagePath);
  if (handle < 0) EndProgram(code::MemoryImageUnusable);
  setup.EditorFile = handle;
  int64_t length = 0;
  if (const int err = setup.Files.GetLength(handle, length); err < 0) EndWithOsError(-err);
  if (length < static_cast<int64_t>(setup.RecordAddress + config::RecordSize)) EndProgram(code::MemoryImageTooShort);
  if (const int err = setup.Files.Seek(handle, setup.RecordAddress); err < 0) EndWithOsError(-err);
  const ssize_t n = setup.Files.Read(handle, setup.TailBuffer.data(), config::RecordSize);
  if (n < 0) EndWithOsError(static_cast<int>(-n));
  if (n < static_cast<ssize_t>(config::RecordSize)) EndProgram(code::MemoryImageTooShort);
  setup.BytesRead = config::RecordSize;
  FindRecord(setup);
}

void LoadFromFile(Setup& setup) {
  const int handle = setup.Files.Open(setup.EditorFileName);
  if (handle < 0) EndProgram(code::NotFound);
  setup.EditorFile = handle;
  if (setup.Files.GetModificationTime(handle, setup.FileTime) < 0) setup.FileTime = {};
  if (const int err = setup.Files.GetLength(handle, setup.FileLength); err < 0) EndWithOsError(-err);
  if (setup.FileLength < static_cast<int64_t>(TailSize)) EndProgram(code::SignatureNotFound);
  if (const int err = setup.Files.Seek(handle, setup.FileLength - static_cast<int64_t>(TailSize)); err < 0)
    EndWithOsError(-err);
  const ssize_t n = setup.Files.Read(handle, setup.TailBuffer.data(), TailSize);
  if (n < 0) EndWithOsError(static_cast<int>(-n));
  setup.BytesRead = static_cast<uint16_t>(n);
  FindRecord(setup);
}

}  // namespace

void LoadRecord(Setup& setup, const std::vector<std::string>& args) {
  if (setup.InMemoryMode)
    LoadFromMemory(setup, args.at(1));
  else
    LoadFromFile(setup);
}

void FindRecord(Setup& setup) {
  // From 21 bytes before the end towards the start, so that of several
  // records the one nearest the end wins. A match whose 137 bytes would run
  // past the bytes read cannot be the record and is passed over.
  for (int offset = static_cast<int>(setup.BytesRead) - 21; offset >= 0; --offset) {
    if (!config::HasSignatureAt(&setup.TailBuffer[static_cast<size_t>(offset)])) continue;
    if (static_cast<size_t>(offset) + config::RecordSize > setup.BytesRead) continue;
    setup.RecordOffset = static_cast<uint16_t>(offset);
    setup.SetupStatus = 0;
    setup.WorkingRecord.CopyFrom(&setup.TailBuffer[setup.RecordOffset]);
    return;
  }
  if (!setup.InMemoryMode && setup.EditorFile >= 0) {
    const int err = setup.Files.Close(setup.EditorFile);
    setup.EditorFile = -1;
    if (err < 0) EndWithOsError(-err);
  }
  EndProgram(setup.SetupStatus);
}

bool RecordChanged(const Setup& setup) { return !setup.WorkingRecord.SameAs(&setup.TailBuffer[setup.RecordOffset]); }

}  // namespace driver
