#include <sys/wait.h>

#include <algorithm>
#include <csignal>

#include "kit/signals.h"

#include "child_process.h"
#include "driver_fixture.h"

namespace {

using drivertest::FaultyFiles;
using drivertest::Load;
using drivertest::Program;
using drivertest::ScratchDir;
using Step = FaultyFiles::Step;

class SaveTest : public testing::Test {
 protected:
  ScratchDir dir;
  std::string path = dir.File("VOK.EXE");
  static constexpr size_t FileSize = 5000, OffsetInTail = 120;
  static constexpr size_t RecordAt = FileSize - store::TailSize + OffsetInTail;
  std::vector<uint8_t> original = testdata::EditorFileWithRecord(FileSize, OffsetInTail, testdata::DistinctRecord());
  FaultyFiles files;
  Program run{files};

  void SetUp() override {
    testdata::WriteFile(path, original);
    // The odd nanoseconds make a save that restores the time only to the second or microsecond
    // fail the comparison.
    drivertest::SetModificationTime(path, 1500000000, 987654321);
    ASSERT_FALSE(Load(run.Setup, {path}).has_value());
    // Drops the calls made by the load, so that later checks on Calls see the save alone.
    files.Calls.clear();
  }

  // Turns the thrown end into a value: nullopt means the save returned normally.
  std::optional<driver::ProgramEnd> Save() {
    try {
      driver::SaveRecord(run.Setup);
    } catch (const driver::ProgramEnd& end) {
      return end;
    }
    return std::nullopt;
  }
};

TEST_F(SaveTest, WritesOnlyTheRecordAndKeepsLengthAndTime) {
  run.Setup.WorkingRecord.At(config::field::TextFg) = 9;
  ASSERT_FALSE(Save().has_value());
  EXPECT_EQ(run.Setup.SetupStatus, 1);
  auto expected = original;
  expected[RecordAt + config::field::TextFg.Offset] = 9;
  EXPECT_EQ(testdata::ReadFile(path), expected);
  const timespec t = drivertest::ModificationTime(path);
  EXPECT_EQ(t.tv_sec, 1500000000);
  EXPECT_EQ(t.tv_nsec, 987654321);
  ASSERT_EQ(files.Writes.size(), 1u);
  EXPECT_EQ(files.Writes[0].first, RecordAt);
  EXPECT_EQ(files.Writes[0].second, config::RecordSize);
  EXPECT_EQ(files.Calls.back(), "close");
  EXPECT_EQ(std::count(files.Calls.begin(), files.Calls.end(), "open"), 0) << "no second opening";
}

TEST_F(SaveTest, EveryFailingStepEndsWithItsCode) {
  struct Case {
    Step Fail;
    int Error;
    int Code;
    const char* Line;
    const char* ReasonEnd;  // after "voksetup: " and the file's name
  };
  const std::string refused = "Access failure while attempting to write changes.";
  const Case cases[] = {
      {Step::Allocate, ENOSPC, 3, refused.c_str(), ": no room on its disk for the record; nothing written"},
      {Step::SetTime, EPERM, 3, refused.c_str(),
       ": its date cannot be kept (Operation not permitted); nothing written"},
      {Step::PartialWrite, EIO, 3, refused.c_str(),
       ": Input/output error while writing; the record as it was put back"},
      {Step::Flush, EIO, 3, refused.c_str(),
       ": Input/output error while storing the record; it may not be on the disk"},
      {Step::StatusOfName, EACCES, 3, refused.c_str(), ": Permission denied; nothing written"},
      {Step::Lock, EAGAIN, 3, refused.c_str(), ": another program holds a lock on it; nothing written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Fail));
    testdata::WriteFile(path, original);
    FaultyFiles faulty;
    Program fresh{faulty};
    ASSERT_FALSE(Load(fresh.Setup, {path}).has_value());
    faulty.Fail = c.Fail;
    faulty.Error = c.Error;
    faulty.OverAHole = c.Fail == Step::Allocate;
    fresh.Setup.WorkingRecord.At(config::field::BorderFg) ^= 1;
    std::optional<driver::ProgramEnd> end;
    try {
      driver::SaveRecord(fresh.Setup);
    } catch (const driver::ProgramEnd& e) {
      end = e;
    }
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->Code, c.Code);
    EXPECT_EQ(driver::ExitReportLine(fresh.Setup, *end), c.Line);
    EXPECT_EQ(driver::ExitReasonLine(*end), "voksetup: " + path + c.ReasonEnd);
  }
}

TEST_F(SaveTest, AFileThatChangedLengthSinceTheLoadIsNotWritten) {
  const auto shorter = std::vector<uint8_t>(original.begin(), original.begin() + 3000);
  // Cut from 5000 to 3000 bytes after the load, the file now ends before the record's position at
  // 4670.
  testdata::WriteFile(path, shorter);
  run.Setup.WorkingRecord.At(config::field::TextFg) = 9;
  auto end = Save();
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->Code, 3);
  EXPECT_EQ(driver::ExitReasonLine(*end),
            "voksetup: " + path + " was changed by another program since it was read; nothing written");
  EXPECT_TRUE(files.Writes.empty());
  EXPECT_EQ(testdata::ReadFile(path), shorter);
}

// SIGTERM while the save waits for another session: the program ends as
// terminated, not as a failed save. In a child, as the signal stays pending.
TEST_F(SaveTest, ASignalDuringTheLockWaitEndsAsTheSignal) {
  struct Signalled : FaultyFiles {
    int Lock(int, int) override {
      // The handlers are installed by now, so the signal is noted instead of killing the child.
      // The -EAGAIN then looks like a lock held elsewhere, which without a signal ends with code
      // 3.
      raise(SIGTERM);
      return -EAGAIN;
    }
  };
  const pid_t child = fork();
  if (child == 0) {
    kit::InstallSignalHandlers();
    Signalled signalled;
    Program fresh{signalled};
    // 100 and 101 tell a failed load and a save that returned normally from the code under test.
    // _exit also keeps the child from destroying its copies of the parent's fixture objects.
    if (Load(fresh.Setup, {path}).has_value()) _exit(100);
    fresh.Setup.WorkingRecord.At(config::field::TextFg) = 9;
    try {
      driver::SaveRecord(fresh.Setup);
    } catch (const driver::ProgramEnd& e) {
      _exit(e.Code);
    }
    _exit(101);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), driver::code::Terminated);
  EXPECT_EQ(testdata::ReadFile(path), original);
}

// Any signal that would end the program, sent while the record is being
// written, waits for the save and then ends it through the report, which
// says what was written: a caller takes an exit by the signal for "nothing
// stored". The whole program in a child, as the signal stays recorded.
TEST_F(SaveTest, ASignalDuringTheWriteEndsThroughTheReportOfTheSave) {
  static int sent;
  struct Signalled : FaultyFiles {
    int WriteAt(int h, int64_t offset, const uint8_t* b, size_t n, size_t& written) override {
      raise(sent);
      return FaultyFiles::WriteAt(h, offset, b, n, written);
    }
  };
  for (const int sig : {SIGUSR1, SIGQUIT, SIGRTMIN + 5, SIGTERM}) {
    sent = sig;
    SCOPED_TRACE(sig);
    testdata::WriteFile(path, original);
    drivertest::SetModificationTime(path, 1500000000, 987654321);
    const auto [line, status] = testsupport::InChild([this] {
      kit::InstallSignalHandlers();
      Signalled signalled;
      Program fresh{signalled};
      for (uint8_t k : {uint8_t{'b'}, uint8_t{'h'} /* EBCDIC Translation */, kit::key::Escape, uint8_t{'d'}})
        fresh.Keys.Add(k);
      const int code = fresh.Start({path});
      const std::string report = fresh.Setup.ReportLine;
      [[maybe_unused]] auto n = write(STDOUT_FILENO, report.data(), report.size());
      _exit(code);
    });
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(line, path + " Changes Saved");
    auto expected = original;
    expected[RecordAt + config::field::EbcdicTranslation.Offset] ^= 1;
    EXPECT_EQ(testdata::ReadFile(path), expected);
    EXPECT_EQ(drivertest::ModificationTime(path).tv_nsec, 987654321);
  }
}

TEST(MemorySave, WritesThe137BytesAtTheAddressAndNothingElse) {
  const drivertest::MemoryImageFile image(0x30000, 0x2ABCD);
  Program run;
  ASSERT_FALSE(Load(run.Setup, {"XEQ*SET", "$2ABCD"}).has_value());
  run.Setup.WorkingRecord.At(config::field::GroupedHex) = 1;
  run.Setup.WorkingRecord.At(config::field::RulerFg) = 14;
  driver::SaveRecord(run.Setup);
  auto expected = image.Before;
  expected[0x2ABCD + config::field::GroupedHex.Offset] = 1;
  expected[0x2ABCD + config::field::RulerFg.Offset] = 14;
  EXPECT_EQ(testdata::ReadFile(image.Path), expected);
  EXPECT_EQ(run.Setup.SetupStatus, 1);
}

}  // namespace
