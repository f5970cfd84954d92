// The tail search, the load and the write-back, on editor files and memory
// images of any length and content, with any file step failing.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "driver/setup.h"
#include "kit/scripted_keys.h"
#include "memory_file.h"

namespace {

using fuzz::MemoryFile;

// Builds a MemoryFile from the input, works out separately what a load of it must find, and
// compares that with what LoadRecord did. If the load returned, one byte of the working record is
// changed and SaveRecord is judged by the writes the MemoryFile noted. The load has to come first,
// since the save's expected place and rollback bytes come from setup.Loaded. The fault bits decide
// which outcome is demanded at each stage.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// Where the record ought to be found among the bytes read, or nullopt.
std::optional<size_t> ExpectedOffset(const std::vector<uint8_t>& read) {
  // The size is made signed before the subtraction, so fewer than 21 bytes give a negative start
  // and no search. Going downwards returns the match nearest the end; starts without room for 137
  // bytes are passed over.
  for (int o = static_cast<int>(read.size()) - 21; o >= 0; --o) {
    const auto at = static_cast<size_t>(o);
    if (at + config::RecordSize <= read.size() && config::HasSignatureAt(&read[at])) return at;
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Set once, before any input runs. The MemoryFile ignores the name it is asked to open, so no
  // such file has to exist.
  setenv("VOK_MEMORY", "memory-image", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const bool memoryMode = in.ConsumeBool();
  // Mostly no faults, so that the search itself gets most of the runs.
  const uint32_t faults = in.ConsumeIntegralInRange<int>(0, 3) == 0 ? in.ConsumeIntegral<uint16_t>() & 0x7FFF : 0;
  // Any 64-bit value can come out here, negative lengths included.
  int64_t length = in.ConsumeIntegral<int64_t>();
  if (in.ConsumeBool()) length = in.ConsumeIntegralInRange<int64_t>(0, 2000);  // near the interesting sizes
  const std::string address = memoryMode ? in.ConsumeRandomLengthString(24) : "";
  // Often a record where the search should find it, cut or not, so that
  // the runs get past the search without having to guess the signature.
  const bool plant = in.ConsumeBool();
  const auto plantAt = in.ConsumeIntegral<uint16_t>();
  std::vector<uint8_t> last = in.ConsumeRemainingBytes<uint8_t>();
  if (plant && (memoryMode || length >= static_cast<int64_t>(store::TailSize))) {
    // In a memory image the record belongs exactly at the converted address; in an editor file it
    // may start anywhere in the tail, even too near the end to fit whole.
    const int64_t at =
        memoryMode ? static_cast<int64_t>(store::ImageOffset(address))
                   : length - static_cast<int64_t>(store::TailSize) + static_cast<int64_t>(plantAt % store::TailSize);
    const int64_t fromEnd = at <= length ? length - at : 0;
    // The planted record must start inside the file, and at most 1 MiB from its end, which bounds
    // how far the next step can grow the vector.
    if (at >= 0 && fromEnd > 0 && fromEnd <= (1 << 20)) {
      // Zeros go in front because the vector holds the file's last bytes, and ByteAt already
      // reports zeros before them.
      if (static_cast<int64_t>(last.size()) < fromEnd)
        last.insert(last.begin(), static_cast<size_t>(fromEnd) - last.size(), 0);
      const size_t index = last.size() - static_cast<size_t>(fromEnd);
      // Stops at the end of the vector, so a record starting 100 bytes before the end is planted
      // as its first 100 bytes only.
      for (size_t i = 0; i < config::RecordSize && index + i < last.size(); ++i)
        last[index + i] = config::CompiledInRecord()[i];
    }
  }

  MemoryFile file(length, last, faults);
  kit::Screen screen;
  kit::ScriptedKeys keys;
  driver::Setup setup(screen, keys, file);
  const std::vector<std::string> args =
      memoryMode ? std::vector<std::string>{"XEQ*SET", address} : std::vector<std::string>{"VOK.EXE"};
  driver::EvaluateCommandLine(setup, args);
  Check(setup.InMemoryMode == memoryMode, "mode");

  // Stays empty when LoadRecord returns normally; otherwise it holds the exit code thrown.
  std::optional<int> ended;
  try {
    driver::LoadRecord(setup, args);
  } catch (const driver::ProgramEnd& e) {
    ended = e.Code;
  }

  // What a correct load finds, for the runs where nothing failed.
  if ((faults & MemoryFile::LoadFaults) == 0) {
    std::vector<uint8_t> read;
    std::optional<int> expectedEnd;
    if (memoryMode) {
      const uint32_t at = store::ImageOffset(address);
      // Both sides are 64-bit, so an address near the top of the 32-bit range cannot wrap round
      // and seem to fit.
      if (length < static_cast<int64_t>(at) + static_cast<int64_t>(config::RecordSize)) {
        expectedEnd = driver::code::MemoryImageTooShort;
      } else {
        // Exactly 137 bytes are expected from an image, so the search below can only succeed at
        // offset 0.
        for (size_t i = 0; i < config::RecordSize; ++i) read.push_back(file.ByteAt(at + static_cast<int64_t>(i)));
      }
    } else if (length < static_cast<int64_t>(store::TailSize)) {
      expectedEnd = driver::code::SignatureNotFound;
    } else {
      for (size_t i = 0; i < store::TailSize; ++i)
        read.push_back(file.ByteAt(length - static_cast<int64_t>(store::TailSize) + static_cast<int64_t>(i)));
    }
    const std::optional<size_t> offset = expectedEnd ? std::nullopt : ExpectedOffset(read);
    // Enough bytes but no record among them ends with the same code as an editor file shorter than
    // the tail.
    if (!expectedEnd && !offset) expectedEnd = driver::code::SignatureNotFound;
    Check(ended == expectedEnd, "the load's outcome");
    if (!ended) {
      Check(setup.SetupStatus == 0, "status after a load");
      Check(setup.Loaded.BytesRead == read.size(), "bytes read");
      Check(setup.Loaded.RecordOffset == *offset, "the record nearest the end wins");
      Check(setup.WorkingRecord.SameAs(&read[*offset]), "the record loaded is the bytes found");
      Check(!driver::RecordChanged(setup), "a fresh load is unchanged");
    }
  } else if (ended) {
    const int c = *ended;
    Check(c == driver::code::NotFound || c == driver::code::SignatureNotFound ||
              c == driver::code::MemoryImageUnusable || c == driver::code::MemoryImageTooShort ||
              c == store::OsErrorExitCode(MemoryFile::Error),
          "a failed load ends with a code of the table");
  }
  if (ended) return 0;
  const store::LoadedFile& loaded = setup.Loaded;
  // Checked even when a load fault was set but the load still returned, because the position
  // worked out below relies on it.
  Check(loaded.RecordOffset + config::RecordSize <= loaded.BytesRead && loaded.BytesRead <= store::TailSize,
        "the record lies within the bytes read");
  // A copy from before the save, kept to compare with what a rollback writes.
  const config::ConfigRecord before = loaded.Record();
  const int64_t at = memoryMode ? static_cast<int64_t>(setup.RecordAddress)
                                : length - static_cast<int64_t>(store::TailSize) + loaded.RecordOffset;

  // Change one colour and write back.
  file.Loaded = true;
  // Flipping the lowest bit changes the byte whatever its value, so the save has a real difference
  // to write.
  setup.WorkingRecord.At(config::field::TextFg) ^= 1;
  std::optional<int> saveEnd;
  try {
    driver::SaveRecord(setup);
  } catch (const driver::ProgramEnd& e) {
    saveEnd = e.Code;
  }
  // An image save is refused only by a held lock or a full disk. Name, size limit and date faults
  // must leave it to succeed.
  const uint32_t refusing = memoryMode ? MemoryFile::RefusingImageFaults : MemoryFile::RefusingFaults;
  // DateMoved is left out on purpose: a save with that fault alone must still succeed.
  const uint32_t failing = refusing | MemoryFile::WriteFails | MemoryFile::PartialWrite | MemoryFile::FlushFails;
  if ((faults & failing) == 0) {
    Check(!saveEnd, "a save without faults succeeds");
    Check(setup.SetupStatus == 1, "status after a save");
    Check(file.Writes.size() == 1 && file.Writes[0].first == at, "one write, at the record's place");
    Check(
        file.Writes[0].second.size() == config::RecordSize && setup.WorkingRecord.SameAs(file.Writes[0].second.data()),
        "the write is the record");
    // With DateMoved the MemoryFile reports 5679 once Loaded is set, so the save has to keep the
    // time found then, not the one seen at the load.
    const long kept = (faults & MemoryFile::DateMoved) ? 5679 : 5678;
    if (!memoryMode) Check(file.SetTime.tv_sec == 1234 && file.SetTime.tv_nsec == kept, "the file's time is kept");
  } else {
    // Whichever step failed, the exit code is the same; a failed flush counts even though the
    // whole record was written.
    Check(saveEnd == driver::code::WriteFailure, "a failed save ends with 3");
    if (faults & refusing) Check(file.Writes.empty(), "a refusal writes nothing");
    // After a write that failed part-way the loaded bytes go back over what
    // went out; a write that failed outright wrote nothing to put back.
    if ((faults & refusing) == 0 && (faults & MemoryFile::WriteFails) == 0 && (faults & MemoryFile::PartialWrite))
      Check(file.Writes.size() == 2 && file.Writes[1].first == at &&
                file.Writes[1].second.size() == file.Writes[0].second.size() &&
                std::equal(file.Writes[1].second.begin(), file.Writes[1].second.end(), before.Bytes.begin()),
            "a torn write is rolled back");
  }
  return 0;
}
