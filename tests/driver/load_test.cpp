#include <fcntl.h>
#include <sys/stat.h>

#include "driver_fixture.h"

namespace {

using drivertest::Load;
using drivertest::Program;
using drivertest::ScratchDir;

TEST(CommandLine, SplitsAtEveryCharacterOfCode32OrLess) {
  using V = std::vector<std::string>;
  // An empty line gives no words at all, rather than one empty word.
  EXPECT_EQ(driver::SplitArguments(""), V{});
  // Runs of separators, and those at either end, produce no empty words. The literal is broken
  // after \x01 because a hex escape takes in every hex digit that follows, and the c would become
  // part of it.
  EXPECT_EQ(driver::SplitArguments("  a\tb\x01"
                                   "c\x1F\x20 d  "),
            (V{"a", "b", "c", "d"}));
  EXPECT_EQ(driver::SplitArguments("\"quoted name\""), (V{"\"quoted", "name\""})) << "no quoting";
  // Where char is signed these two bytes are negative, so comparing them with 32 without a cast to
  // unsigned would split the word here.
  EXPECT_EQ(driver::SplitArguments("caf\xC3\xA9"), V{"caf\xC3\xA9"}) << "bytes above 127 are not separators";
}

TEST(CommandLine, KeywordOnlyAsFirstOfExactlyTwo) {
  struct Case {
    std::vector<std::string> Args;
    bool Memory;
    std::string FileName;
  };
  const std::string long100(100, 'n');
  // The keyword counts in capitals and with one address after it; alone, or with two more words,
  // it is taken as a file name. In memory mode the name stays VOK.EXE. A file name is cut to 79
  // characters, so 100 go in and 79 come out.
  const Case cases[] = {
      {{}, false, "VOK.EXE"},
      {{"XEQ*SET", "1234"}, true, "VOK.EXE"},
      {{"xeq*set", "1234"}, false, "xeq*set"},
      {{"XEQ*SET"}, false, "XEQ*SET"},
      {{"XEQ*SET", "1", "2"}, false, "XEQ*SET"},
      {{"EDITOR.BIN", "more", "args"}, false, "EDITOR.BIN"},
      {{long100}, false, std::string(79, 'n')},
  };
  for (const auto& c : cases) {
    // A new Setup for each case, so that a mode or name set by one row cannot satisfy the next.
    kit::Screen screen;
    kit::ScriptedKeys keys;
    driver::Setup setup(screen, keys);
    driver::EvaluateCommandLine(setup, c.Args);
    EXPECT_EQ(setup.InMemoryMode, c.Memory) << c.Args.size();
    EXPECT_EQ(setup.EditorFileName, c.FileName);
  }
}

// The members depend on their order: path is built from dir, so dir must be declared first. One
// Setup serves all loads of a test, so a loop over LoadFile also shows that a load does not depend
// on what the previous one left behind.
class LoadTest : public testing::Test {
 protected:
  ScratchDir dir;
  std::string path = dir.File("VOK.EXE");
  Program run;

  // Replaces the file and loads it; an empty result means that the record was found.
  std::optional<driver::ProgramEnd> LoadFile(const std::vector<uint8_t>& bytes) {
    testdata::WriteFile(path, bytes);
    return Load(run.Setup, {path});
  }
};

TEST_F(LoadTest, FindsTheRecordAnywhereItFitsInTheTail) {
  config::ConfigRecord r = testdata::DistinctRecord();
  for (size_t size : {size_t{450}, size_t{4096}}) {
    // Offsets count from the start of the 450-byte tail, not of the file: in 4096 bytes, offset
    // 200 is byte 4096 - 450 + 200 = 3846. The last offset that fits is 313, since 313 + 137 =
    // 450.
    for (size_t offset : {size_t{0}, size_t{200}, size_t{313}}) {
      SCOPED_TRACE(testing::Message() << size << "/" << offset);
      auto end = LoadFile(testdata::EditorFileWithRecord(size, offset, r));
      ASSERT_FALSE(end.has_value()) << end->Code;
      EXPECT_EQ(run.Setup.SetupStatus, 0);
      EXPECT_EQ(run.Setup.Loaded.BytesRead, 450);
      EXPECT_EQ(run.Setup.Loaded.RecordOffset, offset);
      EXPECT_EQ(run.Setup.Loaded.Length, static_cast<int64_t>(size));
      EXPECT_EQ(run.Setup.WorkingRecord, r);
      EXPECT_FALSE(driver::RecordChanged(run.Setup));
    }
  }
}

TEST_F(LoadTest, SignatureFailures) {
  config::ConfigRecord r = config::CompiledInRecord();
  struct Case {
    const char* What;
    std::vector<uint8_t> Bytes;
  };
  // The edges are one byte wide. At tail offset 314 a record would need 314 + 137 = 451 bytes of
  // the 450 read, and one that starts 451 bytes before the end begins a byte too early to be seen.
  // A file of 449 bytes is refused although a record was asked for at its start.
  const Case cases[] = {
      {"449 bytes", testdata::EditorFileWithRecord(449, 0)},
      {"empty", {}},
      {"no signature", testdata::Filler(4096)},
      {"signature in the last 20 bytes", testdata::EditorFile(4096, {{4096 - 20, r}})},
      {"record would run past the end", testdata::EditorFile(4096, {{4096 - 450 + 314, r}})},
      {"record just before the tail", testdata::EditorFile(4096, {{4096 - 451, r}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    auto end = LoadFile(c.Bytes);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->Code, 2);
    EXPECT_EQ(driver::ExitReportLine(run.Setup, *end), "Correct VOK signature not found.");
  }
}

TEST_F(LoadTest, OfSeveralRecordsTheOneNearestTheEndWins) {
  config::ConfigRecord early = config::CompiledInRecord(), late = testdata::DistinctRecord();
  late[0] = 99;  // the length byte is not compared
  auto end = LoadFile(testdata::EditorFile(4096, {{4096 - 450 + 10, early}, {4096 - 450 + 250, late}}));
  ASSERT_FALSE(end.has_value());
  // Both records are whole and apart, as the first ends at 10 + 137 = 147, so position alone
  // decides between them.
  EXPECT_EQ(run.Setup.Loaded.RecordOffset, 250);
  // The comparison covers byte 0 as well: the unusual 99 is loaded as it stands, not replaced by
  // the usual length.
  EXPECT_EQ(run.Setup.WorkingRecord, late);
}

TEST_F(LoadTest, AMatchThatWouldRunPastTheBytesReadIsPassedOver) {
  config::ConfigRecord r = testdata::DistinctRecord();
  // The second signature is nearer the end, but 400 + 137 = 537 exceeds the 450 bytes read. The
  // search has to go on to the one at 100 instead of giving up.
  auto end = LoadFile(testdata::EditorFile(4096, {{4096 - 450 + 100, r}, {4096 - 450 + 400, r}}));
  ASSERT_FALSE(end.has_value());
  EXPECT_EQ(run.Setup.Loaded.RecordOffset, 100);
}

TEST_F(LoadTest, FileOverTwoGigabytesReadsOnlyItsTail) {
  // This is 3221225595, above the 2147483647 a signed 32-bit offset can hold, so a length or seek
  // kept in 32 bits would go wrong.
  const int64_t size = (int64_t{3} << 30) + 123;  // sparse
  const int fd = open(path.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  // A 450-byte editor file is all tail, so it can be written as the end of the large one and its
  // offset 77 keeps its meaning.
  const auto tail = testdata::EditorFileWithRecord(450, 77, testdata::DistinctRecord());
  ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), size - 450), 450);
  close(fd);
  auto end = Load(run.Setup, {path});
  ASSERT_FALSE(end.has_value()) << end->Code;
  EXPECT_EQ(run.Setup.Loaded.Length, size);
  EXPECT_EQ(run.Setup.Loaded.RecordOffset, 77);
  EXPECT_EQ(run.Setup.WorkingRecord, testdata::DistinctRecord());
}

TEST_F(LoadTest, KeepsTheModificationTimeToTheNanosecond) {
  testdata::WriteFile(path, testdata::EditorFileWithRecord(1000, 5));
  // Set after the file is written, because writing gives it the current time.
  drivertest::SetModificationTime(path, 1234567890, 123456789);
  ASSERT_FALSE(Load(run.Setup, {path}).has_value());
  EXPECT_EQ(run.Setup.Loaded.ModificationTime.tv_sec, 1234567890);
  EXPECT_EQ(run.Setup.Loaded.ModificationTime.tv_nsec, 123456789);
}

TEST_F(LoadTest, FilesThatAreNotWhatTheySeem) {
  // Each ends with its own line and code; none hangs.
  ASSERT_EQ(mkdir(dir.File("dir").c_str(), 0755), 0);
  // Opening or reading a FIFO with no process at the other end can block, so a loader that waited
  // for data would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
  testdata::WriteFile(dir.File("readonly"), testdata::EditorFileWithRecord(1000, 5));
  // The file can still be read and holds a good record; code 4 shows that write access is already
  // demanded when loading, before anything is edited.
  chmod(dir.File("readonly").c_str(), 0444);
  ASSERT_EQ(symlink(dir.File("dir").c_str(), dir.File("link-to-dir").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("fifo").c_str(), dir.File("link-to-fifo").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("nowhere").c_str(), dir.File("dangling").c_str()), 0);
  struct Case {
    std::string Path;
    int Code;
  };
  const bool root = geteuid() == 0;  // root may write a read-only file
  // Code 4 stands for a path that could not be opened as needed, directories included; code 2 for
  // one that is there but is no regular file with a record. Links give the result of what they
  // point to, and -1 marks a row to skip.
  const Case cases[] = {
      {dir.File("missing"), 4},      {dir.File("dir"), 4},
      {dir.File("link-to-dir"), 4},  {dir.File("fifo"), 2},
      {dir.File("link-to-fifo"), 2}, {"/dev/null", 2},
      {dir.File("dangling"), 4},     {dir.File("readonly"), root ? -1 : 4},
  };
  for (const auto& c : cases) {
    if (c.Code < 0) continue;
    SCOPED_TRACE(c.Path);
    Program fresh;
    auto end = Load(fresh.Setup, {c.Path});
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->Code, c.Code);
  }
}

TEST(ExitReport, LinesAndCodes) {
  kit::Screen screen;
  kit::ScriptedKeys keys;
  driver::Setup setup(screen, keys);
  setup.EditorFileName = "my.exe";
  struct Case {
    driver::ProgramEnd End;
    const char* Line;
  };
  // Codes above 128 follow the shell's 128 plus signal number, 143 for SIGTERM and 129 for SIGHUP,
  // while a break has 255. An operating system error carries its number separately, since the exit
  // code may differ from it: error 2 must not leave as 2, which means a missing signature.
  const Case cases[] = {
      {{0}, "my.exe Not Changed"},
      {{1}, "my.exe Changes Saved"},
      {{2}, "Correct VOK signature not found."},
      {{3}, "Access failure while attempting to write changes."},
      {{4}, "my.exe Not Found "},
      {{255}, "Break!"},
      {{143}, "Terminated."},
      {{129}, "Hung up."},
      {{store::OsErrorExitCode(5), 5}, "Error 5"},
      {{store::OsErrorExitCode(2), 2}, "Error 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(driver::ExitReportLine(setup, c.End), c.Line) << c.End.Code;
}

TEST(ExitReport, OsErrorsNeverLookLikeAStatus) {
  for (int err = 1; err <= 200; ++err) {
    const int code = store::OsErrorExitCode(err);
    // Codes 0 to 4 are the program's own results and 255 is the break, so errors have to stay
    // between them.
    EXPECT_TRUE(code >= 5 && code <= 254) << err;
    if (err >= 5 && err <= 239) {
      EXPECT_EQ(code, err);
    }
  }
  // Errors 1 to 4 would collide with those results and are moved up by 250: 1 becomes 251 and 4
  // becomes 254.
  EXPECT_EQ(store::OsErrorExitCode(1), 251);
  EXPECT_EQ(store::OsErrorExitCode(4), 254);
}

TEST(ExitReport, LoadFailuresEndWithTheReportOnRowTwo) {
  ScratchDir dir;
  // Declared after dir, so it is destroyed first and the process has left the directory when dir's
  // destructor runs.
  drivertest::InScratchDir here(dir);
  Program run;
  EXPECT_EQ(run.Start({}), 4);
  EXPECT_EQ(run.Setup.ReportLine, "VOK.EXE Not Found ");
  EXPECT_EQ(run.Row(1), "");
  // Row drops trailing blanks, which is why the space that ends ReportLine is not expected here.
  EXPECT_EQ(run.Row(2), "VOK.EXE Not Found");
  EXPECT_EQ(run.Screen.At(1, 2).Attr, 0x07);

  Program lower;
  // Two words, but the keyword is in small letters, so the first is looked for as a file.
  EXPECT_EQ(lower.Start({"xeq*set", "1234"}), 4);
  EXPECT_EQ(lower.Setup.ReportLine, "xeq*set Not Found ");
}

TEST(ExitReport, NoTerminalEndsBeforeAnyMenuFileUntouched) {
  ScratchDir dir;
  const std::string path = dir.File("VOK.EXE");
  const auto bytes = testdata::EditorFileWithRecord(4096, 200);
  testdata::WriteFile(path, bytes);
  drivertest::SetModificationTime(path, 1000000000, 5);
  Program run;
  // The file holds a good record, so the lack of a terminal is what ends this run.
  run.Setup.HasTerminal = false;
  EXPECT_EQ(run.Start({path}), driver::code::NeedsTerminal);
  EXPECT_EQ(testdata::ReadFile(path), bytes);
  EXPECT_EQ(drivertest::ModificationTime(path).tv_nsec, 5);
}

// A terminal that refused, at the start or at a key read later, ends the
// program after the load with the refusal's own code, report line and
// reason: never as a hang-up.
TEST(ExitReport, ATerminalRefusalEndsWithItsOwnCodeAndWords) {
  struct RefusingKeys : kit::Keyboard {
    uint8_t NextCode() override { throw kit::TerminalRefused{"TERM=x cannot move the cursor.", "set TERM"}; }
  };
  ScratchDir dir;
  const std::string path = dir.File("VOK.EXE");
  const auto bytes = testdata::EditorFileWithRecord(4096, 200);
  testdata::WriteFile(path, bytes);
  for (const bool atStart : {true, false}) {
    SCOPED_TRACE(atStart ? "at the start" : "at a key read");
    kit::Screen screen(25);
    RefusingKeys keys;
    driver::Setup setup(screen, keys);
    if (atStart) {
      setup.TerminalRefusal = kit::TerminalRefused{"TERM=x cannot move the cursor.", "set TERM"};
      setup.HasTerminal = false;
    }
    EXPECT_EQ(driver::RunSetup(setup, {path}), driver::code::NeedsTerminal);
    EXPECT_EQ(setup.ReportLine, "TERM=x cannot move the cursor.");
    EXPECT_EQ(setup.ReasonLine, "voksetup: set TERM");
  }
  // Refused with no line of its own: the words for no terminal.
  kit::Screen screen(25);
  RefusingKeys keys;
  driver::Setup setup(screen, keys);
  setup.TerminalRefusal = kit::TerminalRefused{"", "the terminal could not be set up"};
  EXPECT_EQ(driver::RunSetup(setup, {path}), driver::code::NeedsTerminal);
  EXPECT_EQ(setup.ReportLine, "voksetup needs a terminal: standard input and output must be one.");
  EXPECT_EQ(setup.ReasonLine, "voksetup: the terminal could not be set up");
  EXPECT_EQ(testdata::ReadFile(path), bytes);
}

// Memory mode: the editor's memory is the image file named by VOK_MEMORY.
class MemoryLoadTest : public testing::Test {
 protected:
  ScratchDir dir;
  std::string image = dir.File("memory");
};

TEST_F(MemoryLoadTest, ReadsAtTheAddressInDecimalOrHex) {
  const uint32_t address = 0x12345;
  testdata::WriteFile(image, testdata::MemoryImage(0x20000, address, testdata::DistinctRecord()));
  const drivertest::MemoryImageVariable variable(image);
  for (const char* arg : {"74565", "$12345", "$12345", "-$FFFEDCBB"}) {  // the last wraps to the same low 20 bits
    SCOPED_TRACE(arg);
    Program run;
    auto end = Load(run.Setup, {"XEQ*SET", arg});
    ASSERT_FALSE(end.has_value()) << end->Code;
    EXPECT_EQ(run.Setup.RecordAddress, address);
    EXPECT_EQ(run.Setup.Loaded.BytesRead, 137);
    EXPECT_EQ(run.Setup.Loaded.RecordOffset, 0);
    EXPECT_EQ(run.Setup.WorkingRecord, testdata::DistinctRecord());
    EXPECT_EQ(run.Setup.EditorFileName, "VOK.EXE");
  }
}

TEST_F(MemoryLoadTest, Failures) {
  testdata::WriteFile(image, testdata::MemoryImage(1000, 100, config::CompiledInRecord()));
  struct Case {
    const char* What;
    const char* Env;  // nullptr: unset
    const char* Address;
    int Code;
    const char* LineStart;
  };
  const std::string missing = dir.File("missing");
  const Case cases[] = {
      {"no variable", nullptr, "100", driver::code::NoMemoryImage, "VOK_MEMORY is not set"},
      {"empty variable", "", "100", driver::code::NoMemoryImage, "VOK_MEMORY is not set"},
      {"no such image", missing.c_str(), "100", driver::code::MemoryImageUnusable, "Memory image "},
      {"too short", image.c_str(), "900", driver::code::MemoryImageTooShort, "Memory image "},
      {"no record there", image.c_str(), "101", 2, "Correct VOK signature not found."},
      {"malformed address reads 0", image.c_str(), "1O0", 2, "Correct VOK signature not found."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const drivertest::MemoryImageVariable variable(c.Env);
    Program run;
    auto end = Load(run.Setup, {"XEQ*SET", c.Address});
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->Code, c.Code);
    EXPECT_EQ(driver::ExitReportLine(run.Setup, *end).rfind(c.LineStart, 0), 0u)
        << driver::ExitReportLine(run.Setup, *end);
    EXPECT_NE(end->Code, 0);
    EXPECT_NE(end->Code, 1);
  }
}

}  // namespace

namespace {

// After each failure one line says why; after 0 and 1 there is none. On the
// screen it stands on the row below the report.
TEST(ReasonLine, SaysWhyForEveryFailureAndNothingOtherwise) {
  ScratchDir dir;
  drivertest::InScratchDir here(dir);
  ASSERT_EQ(mkdir("dir", 0755), 0);
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  testdata::WriteFile("short", std::vector<uint8_t>(300));
  testdata::WriteFile("plain", testdata::Filler(4096));
  testdata::WriteFile("good", testdata::EditorFileWithRecord(4096, 10));
  testdata::WriteFile("image", testdata::MemoryImage(1000, 0, config::CompiledInRecord()));
  struct Case {
    std::vector<std::string> Args;
    const char* Image;  // VOK_MEMORY, or nullptr: unset
    bool Terminal;
    int Code;
    std::string Reason;
  };
  const Case cases[] = {
      {{}, nullptr, true, 4, "voksetup: VOK.EXE: No such file or directory"},
      {{"dir"}, nullptr, true, 4, "voksetup: dir: Is a directory"},
      {{"short"}, nullptr, true, 2, "voksetup: short: 300 bytes, shorter than 450"},
      {{"plain"}, nullptr, true, 2, "voksetup: plain: no configuration record in its last 450 bytes"},
      {{"/dev/null"}, nullptr, true, 2, "voksetup: /dev/null: not a regular file"},
      {{"fifo"}, nullptr, true, 2, "voksetup: fifo: not a regular file"},
      {{"good"}, nullptr, false, 243, "voksetup: start it from a terminal, with neither input nor output redirected"},
      {{"XEQ*SET", "0"},
       nullptr,
       true,
       240,
       "voksetup: XEQ*SET is for the editor, which names its memory image in VOK_MEMORY"},
      {{"XEQ*SET", "0"}, "missing", true, 241, "voksetup: missing: No such file or directory"},
      {{"XEQ*SET", "0"}, "dir", true, 241, "voksetup: dir: Is a directory"},
      {{"XEQ*SET", "0"}, "fifo", true, 241, "voksetup: fifo: not a regular file"},
      {{"XEQ*SET", "900"}, "image", true, 242, "voksetup: image: 1000 bytes, too short for the record at 900"},
      {{"XEQ*SET", "1"}, "image", true, 2, "voksetup: image: no configuration record at 1"},
      {{"good"}, nullptr, true, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    const drivertest::MemoryImageVariable variable(c.Image);
    Program run;
    run.Setup.HasTerminal = c.Terminal;
    run.Keys.Add('d');  // the unchanged main menu's Quit
    EXPECT_EQ(run.Start(c.Args), c.Code);
    EXPECT_EQ(run.Setup.ReasonLine, c.Reason);
    EXPECT_EQ(run.Row(3), c.Reason.substr(0, 80));
  }
}

TEST(ReasonLine, NamesFromOutsideNeverCarryControlCharacters) {
  ScratchDir dir;
  drivertest::InScratchDir here(dir);
  Program file;
  // Codes up to 32 split the command line; DEL and the C1 controls do not.
  EXPECT_EQ(file.Start({"a\x7F"
                        "b\xC2\x9B"
                        "2Jc"}),
            4);
  // Each control character becomes one question mark, also the C1 control that takes two bytes in
  // UTF-8, C2 9B. The printable "2J" after it stays.
  EXPECT_EQ(file.Setup.ReportLine, "a?b?2Jc Not Found ");
  EXPECT_EQ(file.Setup.ReasonLine, "voksetup: a?b?2Jc: No such file or directory");

  // The variable is not split into words, so codes below 32 such as escape and bell can reach the
  // messages from here.
  drivertest::MemoryImageVariable variable("/x\x1B]2;TITLE\a");
  Program memory;
  EXPECT_EQ(memory.Start({"XEQ*SET", "0"}), 241);
  EXPECT_EQ(memory.Setup.ReportLine, "Memory image /x?]2;TITLE? cannot be opened for reading and writing.");
  EXPECT_EQ(memory.Setup.ReasonLine, "voksetup: /x?]2;TITLE?: No such file or directory");

  // A reason may name another file than the one given: run as root, a link
  // of another user's on the way.
  if (geteuid() != 0) return;
  ASSERT_EQ(mkdir("real", 0755), 0);
  testdata::WriteFile("real/VOK.EXE", testdata::EditorFileWithRecord(4096, 10));
  ASSERT_EQ(symlink("real", "d\x7F"), 0);
  // lchown changes the link itself and not the directory it points to. The file inside was created
  // by root, so uid 1000 is neither root nor its owner.
  ASSERT_EQ(lchown("d\x7F", 1000, 1000), 0);
  Program linked;
  EXPECT_EQ(linked.Start({"d\x7F/VOK.EXE"}), 4);
  EXPECT_EQ(linked.Setup.ReasonLine,
            "voksetup: d?/VOK.EXE: the symbolic link d? belongs to uid 1000, neither root nor the file's owner; root "
            "does not follow it");
}

}  // namespace
