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
  std::vector<uint8_t> original = testdata::EditorFileWithRecord(5000, 120, testdata::DistinctRecord());
  FaultyFiles files;
  Program run{files};

  void SetUp() override {
    testdata::WriteFile(path, original);
    drivertest::SetModificationTime(path, 1500000000, 987654321);
    ASSERT_FALSE(Load(run.Setup, {path}).has_value());
    files.Calls.clear();
  }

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
  expected[5000 - 450 + 120 + config::field::TextFg.Offset] = 9;
  EXPECT_EQ(testdata::ReadFile(path), expected);
  const timespec t = drivertest::ModificationTime(path);
  EXPECT_EQ(t.tv_sec, 1500000000);
  EXPECT_EQ(t.tv_nsec, 987654321);
  ASSERT_EQ(files.Writes.size(), 1u);
  EXPECT_EQ(files.Writes[0].first, 5000 - 450 + 120);
  EXPECT_EQ(files.Writes[0].second, config::RecordSize);
  // The order matters: data flushed and closed before the time is put back
  // on a second opening.
  EXPECT_EQ(files.Calls, (std::vector<std::string>{"length", "seek", "write", "flush", "close", "open", "settime",
                                                   "close"}));
}

TEST_F(SaveTest, EveryFailingStepEndsWithItsCode) {
  struct Case {
    Step Fail;
    int Code;
    const char* Line;
  };
  const Case cases[] = {
      {Step::GetLength, 3, "Access failure while attempting to write changes."},
      {Step::Seek, 5, "Error 5"},
      {Step::Write, 3, "Access failure while attempting to write changes."},
      {Step::ShortWrite, 3, "Access failure while attempting to write changes."},
      {Step::Flush, 3, "Access failure while attempting to write changes."},
      {Step::Close, 3, "Access failure while attempting to write changes."},
      {Step::Reopen, 3, "Access failure while attempting to write changes."},
      {Step::SetTime, 3, "Access failure while attempting to write changes."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Fail));
    testdata::WriteFile(path, original);
    FaultyFiles faulty;
    Program fresh{faulty};
    ASSERT_FALSE(Load(fresh.Setup, {path}).has_value());
    faulty.Fail = c.Fail;
    faulty.Error = EIO;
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
  }
}

TEST_F(SaveTest, AFileThatChangedLengthSinceTheLoadIsNotWritten) {
  const auto shorter = std::vector<uint8_t>(original.begin(), original.begin() + 3000);
  testdata::WriteFile(path, shorter);
  run.Setup.WorkingRecord.At(config::field::TextFg) = 9;
  auto end = Save();
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->Code, 3);
  EXPECT_TRUE(files.Writes.empty());
  EXPECT_EQ(testdata::ReadFile(path), shorter);
}

TEST(MemorySave, WritesThe137BytesAtTheAddressAndNothingElse) {
  ScratchDir dir;
  const std::string image = dir.File("memory");
  const auto before = testdata::MemoryImage(0x30000, 0x2ABCD, config::CompiledInRecord());
  testdata::WriteFile(image, before);
  drivertest::MemoryImageVariable variable(image);
  Program run;
  ASSERT_FALSE(Load(run.Setup, {"XEQ*SET", "$2ABCD"}).has_value());
  run.Setup.WorkingRecord.At(config::field::GroupedHex) = 1;
  run.Setup.WorkingRecord.At(config::field::RulerFg) = 14;
  driver::SaveRecord(run.Setup);
  auto expected = before;
  expected[0x2ABCD + config::field::GroupedHex.Offset] = 1;
  expected[0x2ABCD + config::field::RulerFg.Offset] = 14;
  EXPECT_EQ(testdata::ReadFile(image), expected);
  EXPECT_EQ(run.Setup.SetupStatus, 1);
}

}  // namespace
