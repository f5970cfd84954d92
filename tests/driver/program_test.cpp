// The whole program, headless: scripted keys in, screen cells, exit code and
// file bytes out.
#include <algorithm>
#include <csignal>

#include "driver_fixture.h"

namespace {

using drivertest::Program;
using drivertest::ScratchDir;
namespace key = kit::key;
namespace f = config::field;

class ProgramTest : public testing::Test {
 protected:
  ScratchDir dir;
  drivertest::InScratchDir here{dir};  // no argument: VOK.EXE in the current directory
  std::string path = dir.File("VOK.EXE");
  config::ConfigRecord loaded = testdata::DistinctRecord();
  static constexpr size_t FileSize = 6000, OffsetInTail = 150;
  static constexpr size_t RecordAt = FileSize - store::TailSize + OffsetInTail;
  std::vector<uint8_t> original = testdata::EditorFileWithRecord(FileSize, OffsetInTail, loaded);
  Program run;

  void SetUp() override {
    testdata::WriteFile(path, original);
    // Has to follow the write, which would otherwise replace the time with the current one.
    drivertest::SetModificationTime(path, 1400000000, 111222333);
  }

  // All keys are queued before the run starts, so a script must end the program itself.
  int Start(std::initializer_list<uint8_t> keys) {
    for (uint8_t k : keys) run.Keys.Add(k);
    return run.Start({});
  }

  // The time is compared too, because writing the same bytes again would leave the contents equal
  // and show up in the time alone, unless it was put back as a save does.
  void ExpectUntouched() {
    EXPECT_EQ(testdata::ReadFile(path), original);
    EXPECT_EQ(drivertest::ModificationTime(path).tv_nsec, 111222333);
  }

  // The record as stored in the file now.
  config::ConfigRecord Stored() {
    const auto bytes = testdata::ReadFile(path);
    config::ConfigRecord r;
    r.CopyFrom(&bytes[RecordAt]);
    return r;
  }
};

TEST_F(ProgramTest, TypicalRunChangesTheTextColourAndSaves) {
  // Color Selections, Text Color, Foreground color, one colour down, Enter;
  // Escape twice; "Quit - Save Changes" by its letter.
  const int code = Start(
      {key::Enter, key::Down, key::Down, key::Enter, key::Enter, key::Down, key::Enter, key::Escape, key::Escape, 'd'});
  EXPECT_EQ(code, 1);
  EXPECT_EQ(run.Setup.ReportLine, "VOK.EXE Changes Saved");
  EXPECT_EQ(run.Row(2), "VOK.EXE Changes Saved");
  auto expected = original;
  expected[RecordAt + f::TextFg.Offset] = static_cast<uint8_t>(loaded.At(f::TextFg) + 1);
  EXPECT_EQ(testdata::ReadFile(path), expected);
  EXPECT_EQ(drivertest::ModificationTime(path).tv_sec, 1400000000);
  EXPECT_EQ(drivertest::ModificationTime(path).tv_nsec, 111222333);
}

TEST_F(ProgramTest, MainMenuHasFourItemsUntilSomethingChanges) {
  std::vector<std::string> item4, item5;
  // Called before each key is read, so entry i is the screen on which key i was typed. Entries 0,
  // 3 and 6 are the main menu: at first, after the change, and after it was undone.
  run.Keys.BeforeKey = [&](size_t) {
    item4.push_back(run.Row(12));
    item5.push_back(run.Row(13));
  };
  // Operating Selections, toggle Alpha Filter; Escape: five items. Again,
  // toggle it back: four items.
  const int code = Start({'b', key::Enter, key::Escape, 'b', key::Enter, key::Escape, 'd'});
  // Toggling twice gives 0 because the records are equal again; having edited something is not
  // enough to count as a change.
  EXPECT_EQ(code, 0);
  EXPECT_EQ(run.Setup.ReportLine, "VOK.EXE Not Changed");
  ASSERT_EQ(item4.size(), 7u);
  EXPECT_NE(item4[0].find("D Quit (no changes made)"), std::string::npos) << item4[0];
  EXPECT_EQ(item5[0].find("E "), std::string::npos) << item5[0];
  EXPECT_NE(item4[3].find("D Quit - Save Changes"), std::string::npos) << item4[3];
  EXPECT_NE(item5[3].find("E Quit - Abandon Changes"), std::string::npos) << item5[3];
  EXPECT_NE(item4[6].find("D Quit (no changes made)"), std::string::npos) << item4[6];
  ExpectUntouched();
}

TEST_F(ProgramTest, WaysOutWithoutSaving) {
  struct Case {
    const char* What;
    std::vector<uint8_t> Keys;
  };
  // The menu depends on the state: 'd' quits while nothing has changed but saves after a change,
  // and 'e' exists only then. Escape on either Quit item leaves without saving, even on the one
  // that offers to save. In the factory menu Enter takes the first item, which declines.
  const Case cases[] = {
      {"quit with nothing changed", {'d'}},
      {"escape on item 1 shows the menu again", {key::Escape, key::Escape, key::End, key::Enter}},
      {"abandon after a change", {'b', key::Enter, key::Escape, 'e'}},
      {"escape on Quit - Save Changes", {'b', key::Enter, key::Escape, key::Down, key::Down, key::Down, key::Escape}},
      {"escape on Quit - Abandon Changes", {'b', key::Enter, key::Escape, key::End, key::Escape}},
      {"factory restore declined", {'c', key::Enter, 'd'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Program fresh;
    for (uint8_t k : c.Keys) fresh.Keys.Add(k);
    EXPECT_EQ(fresh.Start({}), 0);
    EXPECT_EQ(fresh.Setup.ReportLine, "VOK.EXE Not Changed");
    // A run that ended too early, say at the first Escape, would leave keys unread and still
    // return 0.
    EXPECT_EQ(fresh.Keys.Remaining(), 0u);
    ExpectUntouched();
  }
}

TEST_F(ProgramTest, FactoryRestoreThenSave) {
  EXPECT_EQ(Start({'c', 'b', 'd'}), 1);
  config::ConfigRecord expected = config::CompiledInRecord();
  std::ranges::copy(loaded.Of(f::OpaqueWord), expected.Of(f::OpaqueWord).begin());
  const size_t len = loaded.At(f::OpaqueText55);
  for (size_t i = 0; i <= len; ++i) expected[f::OpaqueText55.Offset + i] = loaded[f::OpaqueText55.Offset + i];
  EXPECT_EQ(Stored(), expected);
  EXPECT_EQ(testdata::ReadFile(path).size(), FileSize);
}

TEST_F(ProgramTest, HighlightReturnsToTheItemThatOpenedIt) {
  std::string row;
  run.Keys.BeforeKey = [&](size_t i) {
    // Key 2 is End, the first key read after Escape has led back to the main menu.
    if (i == 2) row = run.Row(10);  // item 2's row, after returning from it
  };
  Start({'b', key::Escape, key::End, key::Enter});
  // The highlighted item carries the marker in front of its text.
  EXPECT_NE(row.find("\xFE"
                     "B Operating Selections"),
            std::string::npos)
      << row;
}

TEST_F(ProgramTest, BreakKeyEndsWith255AndWritesNothing) {
  // Stands in for Ctrl-C, code 3, by throwing what an interrupt would; no signal is raised.
  run.Keys.KeyHook = [](uint8_t& code) {
    if (code == 3) throw kit::Interrupt{SIGINT};
  };
  // Alpha Filter has been toggled by then, so the untouched file shows that a pending change is
  // dropped.
  EXPECT_EQ(Start({'b', key::Enter, key::Escape, 3}), 255);
  EXPECT_EQ(run.Setup.ReportLine, "Break!");
  ExpectUntouched();
}

TEST(MemoryProgram, SaveLandsInTheImageReportNamesVOKEXE) {
  const drivertest::MemoryImageFile image(0x10000, 0x4000);
  Program run;
  for (uint8_t k : std::initializer_list<uint8_t>{'b', 'h' /* EBCDIC Translation */, key::Escape, 'd'}) run.Keys.Add(k);
  EXPECT_EQ(run.Start({"XEQ*SET", "16384"}), 1);
  EXPECT_EQ(run.Setup.ReportLine, "VOK.EXE Changes Saved");
  auto expected = image.Before;
  expected[0x4000 + f::EbcdicTranslation.Offset] = 1;
  EXPECT_EQ(testdata::ReadFile(image.Path), expected);
}

}  // namespace
