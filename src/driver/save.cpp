// Writing the record back where it came from.
#include "driver/setup.h"

namespace driver {
namespace {

void Require(int result) {
  if (result < 0) EndProgram(code::WriteFailure);
}

void SaveToMemory(Setup& setup) {
  Require(setup.Files.Seek(setup.EditorFile, setup.RecordAddress));
  const ssize_t n = setup.Files.Write(setup.EditorFile, setup.WorkingRecord.Bytes.data(), config::RecordSize);
  if (n != static_cast<ssize_t>(config::RecordSize)) EndProgram(code::WriteFailure);
  Require(setup.Files.Flush(setup.EditorFile));
}

// Only the record's own 137 bytes are written: rewriting the rest of the tail
// would put back stale bytes if the file had changed since the load. A file
// whose length changed is not the file we read, and is left alone.
void SaveToFile(Setup& setup) {
  setup.WorkingRecord.CopyTo(&setup.TailBuffer[setup.RecordOffset]);
  int64_t length = -1;
  Require(setup.Files.GetLength(setup.EditorFile, length));
  if (length != setup.FileLength) EndProgram(code::WriteFailure);
  const int64_t at = setup.FileLength - static_cast<int64_t>(TailSize) + setup.RecordOffset;
  if (const int err = setup.Files.Seek(setup.EditorFile, at); err < 0) EndWithOsError(-err);
  const ssize_t n = setup.Files.Write(setup.EditorFile, &setup.TailBuffer[setup.RecordOffset], config::RecordSize);
  if (n != static_cast<ssize_t>(config::RecordSize)) EndProgram(code::WriteFailure);
  // "Changes Saved" must mean the bytes are stored.
  Require(setup.Files.Flush(setup.EditorFile));
  const int first = setup.EditorFile;
  setup.EditorFile = -1;
  Require(setup.Files.Close(first));
  const int again = setup.Files.Open(setup.EditorFileName);
  Require(again);
  setup.EditorFile = again;
  Require(setup.Files.SetModificationTime(again, setup.FileTime));
  setup.EditorFile = -1;
  Require(setup.Files.Close(again));
}

}  // namespace

void SaveRecord(Setup& setup) {
  // A signal that arrived before the save ends the program with nothing
  // written; once writing has begun it runs to its end.
  CheckSignals();
  setup.SetupStatus = 1;
  if (setup.InMemoryMode)
    SaveToMemory(setup);
  else
    SaveToFile(setup);
}

}  // namespace driver
