#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "command_table.h"
#include "commands.h"
#include "config/config_record.h"
#include "json.h"
#include "kit/scripted_keys.h"
#include "save_signals.h"
#include "scratch_dir.h"
#include "screens/screens.h"
#include "settings_text.h"
#include "testdata.h"

namespace {

namespace f = config::field;
constexpr size_t kSize = 4096, kAt = 200;                  // the record's place in the tail
constexpr size_t kRecord = kSize - store::TailSize + kAt;  // and in the file

// Both streams are kept apart and whole, so a test can demand that one of them is empty as well as
// what the other holds.
struct Result {
  int Code;
  std::string Out, Err;
};

// googletest makes a new fixture object for each test, so each has a scratch folder of its own and
// names such as A.EXE can be used again without one test seeing another's files.
class VokconfTest : public ::testing::Test {
 protected:
  // Puts r into a file of kSize bytes and returns the full path. A failed write is recorded with
  // EXPECT, since ASSERT cannot stand in a function that returns a value. Tests call it again with
  // the same name to begin from a fresh file, and pass odd names (brackets, '=', bytes that are
  // not UTF-8) as they are.
  std::string Editor(const std::string& name, const config::ConfigRecord& r = testdata::DistinctRecord()) {
    std::string path = dir.File(name);
    EXPECT_TRUE(testdata::WriteFile(path, testdata::EditorFileWithRecord(kSize, kAt, r)));
    return path;
  }
  std::string Text(const std::string& name, const std::string& text) {
    std::string path = dir.File(name);
    EXPECT_TRUE(testdata::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end())));
    return path;
  }
  // The input text takes the place of standard input, which apply reads when its settings file is
  // "-". The callback that tells whether the reader has gone is left at its default here; tests
  // that need it, or a stream of their own, call vokconf::Run themselves.
  Result Run(const std::vector<std::string>& args, const std::string& input = "", bool utf8 = true) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = vokconf::Run(args, {in, out, err, utf8});
    return {code, out.str(), err.str()};
  }
  // Takes the record from its fixed offset and does not search for it, so it suits only files laid
  // out as Editor lays them out.
  static config::ConfigRecord RecordOf(const std::string& path) {
    const auto bytes = testdata::ReadFile(path);
    config::ConfigRecord r;
    r.CopyFrom(bytes.data() + kRecord);
    return r;
  }
  // A write shows in the change time, even though the save keeps the date.
  static timespec ChangeTime(const std::string& path) {
    // The kernel sets the change time at each write or change of attributes, and a program cannot
    // put it back as it can the modification time. An equal value therefore means that the file
    // was left alone, not rewritten with the same bytes.
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_ctim;
  }
  // The nanoseconds count too, as two writes of one test can fall within the same second.
  static bool Same(timespec a, timespec b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
  // Every byte random but the first 13, where the record is found.
  static config::ConfigRecord RandomRecord(unsigned seed) {
    // The output of mt19937 for a given seed is fixed by the C++ standard, so a failing record
    // comes out the same on the next run.
    std::mt19937 rng(seed);
    config::ConfigRecord r;
    for (auto& byte : r.Bytes) byte = static_cast<uint8_t>(rng());
    for (size_t i = 0; i < 13; ++i) r[i] = config::CompiledInRecord()[i];
    return r;
  }

  testsupport::ScratchDir dir;
};

// One run of set. Bytes lists each byte that may differ afterwards, counted from the start of the
// record; for a refused command it is empty, and the file must then stay as it was.
struct SetCase {
  const char* Name;
  std::vector<std::string> Words;
  int Code;
  std::vector<std::pair<size_t, uint8_t>> Bytes;  // record offset, value after
  const char* Message;                            // what standard error names
};

// googletest finds this overload through the argument's namespace and prints the case's name in
// its messages in place of the raw bytes of the struct.
void PrintTo(const SetCase& c, std::ostream* os) { *os << c.Name; }

// Several rows belong together as limits. White is refused as a name for a background, yet any
// byte is taken as a number: 8 for the overall background, 255 for a foreground, but not 256. A
// switch takes 1 and refuses 2. Values may be written in any case, with dashes, underscores or
// nothing between the words, while keys must match exactly.
const SetCase kSets[] = {
    {"dashes", {"ruler.foreground=light-gray"}, 0, {{14, 7}}, ""},
    {"run_together", {"text.background=LightGray", "overall-background=7"}, 0, {{22, 7}, {13, 7}}, ""},
    {"underscores", {"help-screen.foreground=DARK_GRAY"}, 0, {{37, 8}}, ""},
    {"numbers", {"border.foreground=15", "border.background=0"}, 0, {{25, 15}, {26, 0}}, ""},
    {"switches",
     {"alpha-filter=YES", "grouped-hex=on", "decimal-addresses=1", "reuse-find-strings=off", "snow-checking=True"},
     0,
     {{131, 1}, {132, 1}, {133, 1}, {136, 0}, {130, 1}},
     ""},
    {"later_wins", {"text.foreground=red", "text.foreground=blue"}, 0, {{19, 1}}, ""},
    {"no_equals", {"ruler.foreground=red", "ruler"}, 64, {}, "'ruler' is not KEY=VALUE"},
    {"unknown_key", {"rulers.foreground=red"}, 64, {}, "unknown setting 'rulers.foreground'"},
    {"key_case", {"Ruler.Foreground=red"}, 64, {}, "unknown setting 'Ruler.Foreground'"},
    {"empty_key", {"=red"}, 64, {}, "unknown setting ''"},
    {"bad_name", {"alpha-filter=on", "ruler.foreground=Purple"}, 64, {}, "bad value 'Purple' for ruler.foreground"},
    {"fg_for_bg", {"text.background=White"}, 64, {}, "bad value 'White' for text.background"},
    {"overall_raw_byte", {"overall-background=8"}, 0, {{13, 8}}, ""},
    {"foreground_raw_byte", {"ruler.foreground=255"}, 0, {{14, 255}}, ""},
    {"beyond_a_byte", {"ruler.foreground=256"}, 64, {}, "bad value '256' for ruler.foreground"},
    {"quoted_as_shown", {"text.foreground=\"Light Gray\""}, 0, {{19, 7}}, ""},
    {"misspelt_key", {"text.forground=red"}, 64, {}, "(did you mean text.foreground?)"},
    {"switch_two", {"alpha-filter=2"}, 64, {}, "bad value '2' for alpha-filter"},
    {"empty_value", {"alpha-filter="}, 64, {}, "bad value '' for alpha-filter"},
    {"control_shown", {"text.foreground=\x1b[31m"}, 64, {}, "bad value '?[31m'"},
    {"unknown_option", {"--force", "ruler.foreground=red"}, 64, {}, "--force"},
    {"no_settings", {}, 64, {}, "KEY=VALUE"},
    {"dry_run_given_no", {"--dry-run=no", "alpha-filter=on"}, 64, {}, "dry-run"},
    {"dry_run_given_0", {"--dry-run=0", "alpha-filter=on"}, 64, {}, "dry-run"},
    {"bracketed_word", {"[alpha-filter=on,grouped-hex=on]"}, 64, {}, "'[alpha-filter'"},
};

// Joins the fixture's files and helpers with the interface that hands each test one row of the
// table.
class SetWords : public VokconfTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(SetWords, ChangeBytesOrNothing) {
  const SetCase& c = GetParam();
  const std::string path = Editor("VOK.EXE");
  const auto before = testdata::ReadFile(path);
  std::vector<std::string> args = {"set", path};
  args.insert(args.end(), c.Words.begin(), c.Words.end());
  const Result r = Run(args);
  EXPECT_EQ(r.Code, c.Code) << r.Err;
  // The expected file is the old one with the listed bytes replaced, so the comparison also
  // catches a stray change outside the settings. In the bad_name row a good word, alpha-filter=on,
  // comes before the bad one, and it must not be written either.
  auto expected = before;
  for (const auto& [offset, value] : c.Bytes) expected[kRecord + offset] = value;
  EXPECT_EQ(testdata::ReadFile(path), expected);
  if (c.Code == 0) {
    EXPECT_EQ(r.Err, "");
    // A search backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with this prefix. The tests below use the same form.
    EXPECT_EQ(r.Out.rfind(path + ": ", 0), 0u) << r.Out;
    EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), 1);
  } else {
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
  }
}

// googletest allows only letters, digits and underscores in these names and wants each one once,
// so the Name of a new row must keep to that.
INSTANTIATE_TEST_SUITE_P(Cases, SetWords, ::testing::ValuesIn(kSets),
                         [](const ::testing::TestParamInfo<SetCase>& p) { return std::string(p.param.Name); });

// B is given yellow text beforehand, so the first apply names two changes for A but one for B. The
// second apply asks for the same values in other spellings, 14 for Yellow and "yes" for true, and
// must find nothing to do: no line of output and no write.
TEST_F(VokconfTest, SettingsAlreadyHeldAreNotWritten) {
  const std::string a = Editor("A.EXE"), b = Editor("B.EXE");
  const std::string settings = Text("s.toml", "text.foreground = \"Yellow\"\nalpha-filter = true\n");
  Run({"set", b, "text.foreground=yellow"});
  const timespec bTime = ChangeTime(b);
  const Result first = Run({"apply", settings, a, b});
  EXPECT_EQ(first.Code, 0);
  EXPECT_EQ(first.Out, a + ": text.foreground \"Green\" -> \"Yellow\", alpha-filter false -> true\n" + b +
                           ": alpha-filter false -> true\n");
  const timespec aTime = ChangeTime(a);
  const auto aBytes = testdata::ReadFile(a);
  const Result second = Run({"apply", "-", a, b}, "text.foreground = 14\nalpha-filter = \"yes\"\n");
  EXPECT_EQ(second.Code, 0);
  EXPECT_EQ(second.Out, "");
  EXPECT_TRUE(Same(ChangeTime(a), aTime)) << "no write at all";
  EXPECT_EQ(testdata::ReadFile(a), aBytes);
  // The other side of the check: the first apply did write B, so its change time must have moved,
  // which shows that the time does tell a write from none.
  EXPECT_FALSE(Same(ChangeTime(b), bTime));
}

// Switches are compared as on or off and not byte by byte. A stored 2 already counts as on, so
// asking for on must leave the 2 in place and not turn it into 1.
TEST_F(VokconfTest, AnOptionAlreadyOnIsNotRewrittenAsOne) {
  config::ConfigRecord r = testdata::DistinctRecord();
  r.At(f::GroupedHex) = 2;
  const std::string path = Editor("VOK.EXE", r);
  const timespec before = ChangeTime(path);
  EXPECT_EQ(Run({"set", path, "grouped-hex=on"}).Out, "");
  EXPECT_TRUE(Same(ChangeTime(path), before));
  EXPECT_EQ(RecordOf(path).At(f::GroupedHex), 2);
}

TEST_F(VokconfTest, DryRunPrintsTheSameLinesAndWritesNothing) {
  const std::string a = Editor("A.EXE");
  const std::string settings = Text("s.toml", "border.background = \"blue\"\n");
  const auto bytes = testdata::ReadFile(a);
  const timespec time = ChangeTime(a);
  // Both spellings of the option are tried, over three commands that would each change this file.
  // The bytes are compared as well as the change time, so neither a changed file nor one rewritten
  // unchanged passes.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"apply", "--dry-run", settings, a}, {"set", "-n", a, "border.background=blue"}, {"factory", "-n", a}}) {
    SCOPED_TRACE(args[0]);
    const Result dry = Run(args);
    EXPECT_EQ(dry.Code, 0);
    EXPECT_NE(dry.Out.find(a + ": "), std::string::npos);
    EXPECT_EQ(testdata::ReadFile(a), bytes);
    EXPECT_TRUE(Same(ChangeTime(a), time));
  }
  // The dry run has to come first: once the real apply has been done there is nothing left to
  // change, and the two outputs could not be equal.
  const Result dry = Run({"apply", "--dry-run", settings, a});
  const Result real = Run({"apply", settings, a});
  EXPECT_EQ(real.Out, dry.Out);
  EXPECT_NE(testdata::ReadFile(a), bytes);
}

// Two good files stand around three that fail in different ways: too short, missing and without a
// record. The good ones must both be changed, with one line of error for each of the others, in
// the order given. The exit code is that of the first failure, 2 for the short file, although the
// missing file after it would give 4.
TEST_F(VokconfTest, AFailingFileDoesNotStopTheOthers) {
  const std::string good1 = Editor("GOOD1.EXE"), good2 = Editor("GOOD2.EXE");
  const std::string shortFile = dir.File("SHORT.EXE"), bare = dir.File("BARE.EXE");
  testdata::WriteFile(shortFile, testdata::Filler(300));
  testdata::WriteFile(bare, testdata::Filler(kSize));
  const std::string missing = dir.File("MISSING.EXE");
  const std::string settings = Text("s.toml", "snow-checking = true\n");

  const Result r = Run({"apply", settings, good1, shortFile, missing, bare, good2});
  EXPECT_EQ(r.Code, 2) << "the short file failed first";
  EXPECT_EQ(r.Out, good1 + ": snow-checking false -> true\n" + good2 + ": snow-checking false -> true\n");
  std::istringstream lines(r.Err);
  std::string line;
  std::vector<std::string> errs;
  while (std::getline(lines, line)) errs.push_back(line);
  ASSERT_EQ(errs.size(), 3u) << r.Err;
  EXPECT_EQ(errs[0].rfind("vokconf: " + shortFile, 0), 0u);
  EXPECT_NE(errs[0].find("300 bytes"), std::string::npos) << errs[0];
  EXPECT_EQ(errs[1], "vokconf: " + missing + ": No such file or directory");
  EXPECT_EQ(errs[2].rfind("vokconf: " + bare, 0), 0u);
  EXPECT_NE(errs[2].find("no configuration record"), std::string::npos) << errs[2];

  // The same codes from other commands: 4 when the missing file comes first, 2 for a file without
  // a record, and for copy a source that is missing counts like a missing target.
  EXPECT_EQ(Run({"show", "--json", missing, good1}).Code, 4);
  EXPECT_EQ(Run({"factory", good1, bare}).Code, 2);
  EXPECT_EQ(Run({"copy", missing, good1}).Code, 4);
}

// The first line of bad.toml is a valid setting and the fault is on the second, so the whole text
// must be accepted before anything is written. Each fault in the settings gives 65, and the
// message names the source, with the line number where the text itself is wrong.
TEST_F(VokconfTest, ABadSettingsFileTouchesNoFile) {
  const std::string a = Editor("A.EXE");
  const auto bytes = testdata::ReadFile(a);
  const std::string bad = Text("bad.toml", "ruler.foreground = \"Red\"\nruler.glow = 1\n");
  Result r = Run({"apply", bad, a});
  EXPECT_EQ(r.Code, 65);
  EXPECT_EQ(r.Err, "vokconf: " + bad + ":2: unknown setting 'ruler.glow'\n");
  r = Run({"apply", "-", a}, "[ruler\n");
  EXPECT_EQ(r.Code, 65);
  EXPECT_EQ(r.Err.rfind("vokconf: (standard input):1:", 0), 0u) << r.Err;
  r = Run({"apply", dir.File("none.toml"), a});
  EXPECT_EQ(r.Code, 65);
  EXPECT_NE(r.Err.find("none.toml: cannot be read"), std::string::npos);
  // An empty name makes File return the folder's own path with a slash at its end.
  r = Run({"apply", dir.File(""), a});  // a read that fails once the open worked
  EXPECT_EQ(r.Code, 65);
  EXPECT_NE(r.Err.find("Is a directory"), std::string::npos) << r.Err;
  EXPECT_EQ(testdata::ReadFile(a), bytes);
}

TEST_F(VokconfTest, CopyCarriesEverySettingByteAndNothingElse) {
  // Random bytes bring in colours beyond the lists. The two switches are fixed so that both an off
  // and an on are certain to be carried over.
  config::ConfigRecord from = RandomRecord(7);
  from.At(f::AlphaFilter) = 0;
  from.At(f::GroupedHex) = 1;
  const std::string a = Editor("FROM.EXE", from), b = Editor("TO.EXE");
  const config::ConfigRecord to = RecordOf(b);
  EXPECT_EQ(Run({"copy", a, b}).Code, 0);
  const config::ConfigRecord got = RecordOf(b);
  // Each byte falls under one of three rules. A byte that belongs to no setting keeps the target's
  // value, a colour must arrive exactly, and a switch need only agree in being on or off, since a
  // target that is already on may keep its own non-zero byte.
  for (size_t i = 0; i < config::RecordSize; ++i) {
    const config::Setting* s = nullptr;
    for (const auto& x : config::Settings)
      if (x.At.Offset == i) s = &x;
    if (s == nullptr)
      EXPECT_EQ(got[i], to[i]) << i;
    else if (s->Type != config::Kind::Flag)
      EXPECT_EQ(got[i], from[i]) << s->Name;  // out-of-list colours too
    else
      EXPECT_EQ(got[i] != 0, from[i] != 0) << s->Name;
  }
  // Even where two switch bytes differ, such as 1 and 3, diff finds both on and reports nothing.
  EXPECT_EQ(Run({"diff", a, b}).Code, 0);
}

// A value without a colour name, here 200, is printed as a bare number, while a named colour is
// quoted. The exit code tells a script the outcome without reading the text: 0 for no difference,
// 1 for some, 4 when a file cannot be opened.
TEST_F(VokconfTest, DiffNamesEachDifferingSettingWithBothValues) {
  config::ConfigRecord x = testdata::DistinctRecord(), y = x;
  y.At(f::PromptLineFg) = 200;
  y.At(f::EbcdicTranslation) = 1;
  x.At(f::GroupedHex) = 1;
  y.At(f::GroupedHex) = 3;  // both on: no difference
  const std::string a = Editor("A.EXE", x), b = Editor("B.EXE", y);
  const Result r = Run({"diff", a, b});
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Out, "prompt-line.foreground: \"Light Blue\" vs 200\nebcdic-translation: false vs true\n");
  const Result same = Run({"diff", a, a});
  EXPECT_EQ(same.Code, 0);
  EXPECT_EQ(same.Out, "");
  EXPECT_EQ(Run({"diff", a, dir.File("none")}).Code, 4);
}

// The limit depends on the kind of setting: 7 for the overall background, 15 for a foreground, and
// 0 or 1 for a switch. The odd bytes are listed in the order of the settings, not in the order in
// which they are set here. One odd file makes the code 1 even when a sound file follows it.
TEST_F(VokconfTest, CheckSaysWhereTheRecordLiesAndNamesOddBytes) {
  config::ConfigRecord odd = testdata::DistinctRecord();
  odd.At(f::TextFg) = 16;
  odd.At(f::OverallBackground) = 8;
  odd.At(f::SnowChecking) = 2;
  const std::string sound = Editor("SOUND.EXE"), a = Editor("ODD.EXE", odd);
  Result r = Run({"check", sound});
  EXPECT_EQ(r.Code, 0);
  EXPECT_EQ(r.Out, sound + ": record at byte 3846 of 4096, 250 from the end\n");
  r = Run({"check", a, sound});
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Out, a + ": record at byte 3846 of 4096, 250 from the end\n" + a +
                       ": overall-background holds 8, beyond 7\n" + a + ": text.foreground holds 16, beyond 15\n" + a +
                       ": snow-checking holds 2, neither 0 nor 1 (shown as on)\n" + sound +
                       ": record at byte 3846 of 4096, 250 from the end\n");
  EXPECT_EQ(Run({"check", a, dir.File("none")}).Code, 4) << "a failing file's code comes before 1";
}

// The menu's restore, run headless on the same record: choose "Restore To
// Factory Settings" (B) in the factory menu.
config::ConfigRecord MenuRestore(const config::ConfigRecord& r) {
  kit::Screen screen(25);
  kit::ScriptedKeys keys;
  // The menu changes this copy through the context, so it holds the result once the call returns,
  // and the caller's record stays as it was.
  config::ConfigRecord working = r;
  const config::ConfigRecord factory = config::CompiledInRecord();
  screens::SetupMenus menus;
  screens::Context ctx{screen, keys, working, factory, menus};
  screens::SetAllMenuDefaults(ctx);
  screens::PrepareMenus(ctx);
  // FactoryRestore runs to its end within the one call below, so the key it will ask for has to be
  // queued beforehand.
  keys.Add('B');
  screens::FactoryRestore(ctx);
  return working;
}

TEST_F(VokconfTest, FactoryGivesTheMenusRestoreByteForByte) {
  // The menu's own code gives the expected result, so the two ways of restoring cannot drift apart
  // unnoticed. Twenty random records are tried, with a fixed seed so that a failing round can be
  // repeated.
  std::mt19937 rng(99);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    config::ConfigRecord r;
    for (auto& b : r.Bytes) b = static_cast<uint8_t>(rng());
    // Begins at 1, unlike RandomRecord: byte 0 stays random, so the record must be found, and
    // restored as the menu does it, whatever that byte holds.
    for (size_t i = 1; i < 13; ++i) r[i] = config::CompiledInRecord()[i];
    if (round == 0) r[f::OpaqueText55.Offset] = 200;  // a length beyond the field
    const std::string path = Editor("VOK.EXE", r);
    auto expected = testdata::ReadFile(path);
    const config::ConfigRecord restored = MenuRestore(r);
    // Only the record is replaced in the bytes read from the file, so the comparison also covers
    // everything before and after it.
    restored.CopyTo(expected.data() + kRecord);
    const Result out = Run({"factory", path});
    EXPECT_EQ(out.Code, 0) << out.Err;
    EXPECT_EQ(testdata::ReadFile(path), expected);
    EXPECT_EQ(Run({"factory", path}).Out, "") << "a second restore finds nothing to do";
  }
}

// What reaches a stream's buffer, a piece for each write.
class Writes : public std::streambuf {
 public:
  // The class sets up no buffer, so nothing is gathered before it gets here: a string inserted
  // into the stream arrives in one xsputn call and a character put alone in overflow, and each
  // makes its own entry. The number of entries is thus the number of writes.
  std::vector<std::string> Seen;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    Seen.emplace_back(s, static_cast<size_t>(n));
    return n;
  }
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) Seen.emplace_back(1, traits_type::to_char_type(c));
    return c;
  }
};

// Runs side by side into one log (xargs -P) must not cut each other's lines.
TEST_F(VokconfTest, EachLineOfAFileIsOneWrite) {
  const std::string a = Editor("A.EXE"), none = dir.File("NONE.EXE");
  Writes out, err;
  std::ostream outStream(&out), errStream(&err);
  std::istringstream in;
  const int code = vokconf::Run({"set", "-n", a, "alpha-filter=on"}, {in, outStream, errStream, true});
  EXPECT_EQ(code, 0);
  ASSERT_EQ(out.Seen.size(), 1u);
  EXPECT_EQ(out.Seen[0].rfind(a + ": alpha-filter false -> true", 0), 0u) << out.Seen[0];
  out.Seen.clear();
  EXPECT_EQ(vokconf::Run({"check", a, none, none}, {in, outStream, errStream, true}), 4);
  ASSERT_EQ(out.Seen.size(), 1u);
  EXPECT_EQ(out.Seen[0].rfind(a + ": record at byte ", 0), 0u) << out.Seen[0];
  // The missing file is named twice and gives two entries, each with its newline inside. A message
  // sent in pieces, with the newline apart, would show here as more entries than files.
  EXPECT_EQ(err.Seen, std::vector<std::string>(2, "vokconf: " + none + ": No such file or directory\n"));
}

// A TOML parser refuses the whole text for one byte that is not UTF-8.
TEST_F(VokconfTest, TheTomlIsUtf8WhateverTheLocale) {
  // The name, and its comment in either locale.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"Gr\xC3\xA9"
       "ce.EXE",
       "Gr\xC3\xA9"
       "ce.EXE"},
      {"Gr\xE9"
       "ce.EXE",
       "Gr?ce.EXE"},
      {"a\x1B[31mb.EXE", "a?[31mb.EXE"},
      {"c\xC2\x85"
       "d.EXE",
       "c?d.EXE"},  // a C1 control
  };
  for (const auto& [name, shown] : names) {
    const std::string path = Editor(name);
    const std::string comment = "# VOK settings of " + dir.File(shown) + "\n";
    for (const bool utf8 : {true, false}) {
      const std::string out = Run({"show", path}, "", utf8).Out;
      EXPECT_EQ(out.substr(0, out.find('\n') + 1), comment) << shown << (utf8 ? " in UTF-8" : " in C");
    }
  }
}

// CLI11 alone would read "[A.EXE]" as the list of one file A.EXE.
TEST_F(VokconfTest, ABracketedNameIsThatFileAndNoOther) {
  // All three names are real files side by side, so a bracketed word that was taken apart as a
  // list would reach A.EXE and change it without an error.
  const std::string plain = Editor("A.EXE"), bracketed = Editor("[A.EXE]"), listed = Editor("[A.EXE,B.EXE]");
  const auto before = testdata::ReadFile(plain);
  Result r = Run({"set", bracketed, "alpha-filter=on"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out.rfind(bracketed + ": ", 0), 0u) << r.Out;
  // The first word is a bracket, the full path of A.EXE and a closing bracket, a name that no file
  // has. It must fail with 4 and leave A.EXE alone, while the second file, whose name holds
  // brackets and a comma, is still restored.
  r = Run({"factory", "--", "[" + dir.File("A.EXE") + "]", listed});
  EXPECT_EQ(r.Code, 4) << "no file of that name: " << r.Out;
  EXPECT_NE(r.Err.find("[" + dir.File("A.EXE") + "]: "), std::string::npos) << r.Err;
  EXPECT_EQ(testdata::ReadFile(plain), before);
  EXPECT_NE(testdata::ReadFile(listed), before) << "the file named with a comma restored";
  r = Run({"check", listed, "[x]", "y"});
  EXPECT_EQ(r.Code, 4);
  EXPECT_NE(r.Err.find("[x]: "), std::string::npos) << r.Err;
}

TEST_F(VokconfTest, CommandLineFaultsNameTheWordAndHelpIsNoFault) {
  const std::string a = Editor("A.EXE");
  EXPECT_EQ(Run({}).Code, 64);
  Result r = Run({"frob", a});
  EXPECT_EQ(r.Code, 64);
  EXPECT_NE(r.Err.find("'frob'"), std::string::npos);
  r = Run({"show", "--jsn", a});
  EXPECT_EQ(r.Code, 64);
  EXPECT_NE(r.Err.find("--jsn"), std::string::npos) << r.Err;
  // Without a command in front, even "--" is a word the program cannot use, and the message must
  // quote it exactly as typed.
  for (const char* option : {"-x", "--versions", "--"}) {
    r = Run({option});
    EXPECT_EQ(r.Code, 64);
    EXPECT_NE(r.Err.find(std::string("'") + option + "'"), std::string::npos) << r.Err;
  }
  const auto before = testdata::ReadFile(a);
  // The empty name stands in each place where a command takes a file. In "factory A.EXE ''" a good
  // file comes first, and it must not be changed before the fault is found; the bytes are compared
  // after the loop.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"set", "", "alpha-filter=on"},
                                               {"factory", a, ""},
                                               {"diff", a, ""},
                                               {"show", ""},
                                               {"apply", "", a},
                                               {"copy", a, a, ""},
                                               {"edit", ""}}) {
    r = Run(args);
    EXPECT_EQ(r.Code, 64) << args[0];
    EXPECT_NE(r.Err.find("an empty file name"), std::string::npos) << r.Err;
  }
  EXPECT_EQ(testdata::ReadFile(a), before);
  r = Run({"diff", a});
  EXPECT_EQ(r.Code, 64);
  // Plain show takes one file, though with --json it takes several.
  EXPECT_EQ(Run({"show", a, a}).Code, 64);
  // Help and version that were asked for go to standard output with code 0, unlike the usage hints
  // after a fault, which go to standard error with 64.
  r = Run({"--help"});
  EXPECT_EQ(r.Code, 0);
  EXPECT_NE(r.Out.find("factory"), std::string::npos);
  r = Run({"apply", "--help"});
  EXPECT_EQ(r.Code, 0);
  EXPECT_NE(r.Out.find("vokconf apply"), std::string::npos);
  r = Run({"--version"});
  EXPECT_EQ(r.Code, 0);
  EXPECT_EQ(r.Out.rfind("vokconf ", 0), 0u) << r.Out;
}

// The help is read on an 80-column terminal: the command list, each command's
// options and the exit codes under them.
TEST_F(VokconfTest, EveryHelpFitsEightyColumns) {
  for (const char* command : {"", "show", "set", "apply", "copy", "diff", "compare", "validate", "factory", "check",
                              "get", "keys", "reset", "edit"}) {
    std::vector<std::string> args{"--help"};
    if (*command != '\0') args.insert(args.begin(), command);
    const auto r = Run(args);
    EXPECT_EQ(r.Code, 0) << command;
    size_t start = 0;
    for (size_t end; (end = r.Out.find('\n', start)) != std::string::npos; start = end + 1)
      EXPECT_LE(end - start, 80u) << command << ": " << r.Out.substr(start, end - start);
  }
}

// No word of CLI11's own in a help, and a key the user half knows is
// pointed to on the command line as in a settings file.
TEST_F(VokconfTest, TheHelpAndTheKeyHintsAreInTheProgramsWords) {
  for (const vokconf::Command& c : vokconf::Commands()) {
    const auto r = Run({c.Name, "--help"});
    for (const char* library : {"TEXT", "REQUIRED", "SUBCOMMAND"})
      EXPECT_EQ(r.Out.find(library), std::string::npos) << c.Name << ":\n" << r.Out;
  }
  EXPECT_EQ(Run({"--help"}).Out.find("SUBCOMMAND"), std::string::npos);
  // The counts follow the table.
  const std::string count = std::to_string(config::SettingCount);
  EXPECT_NE(Run({"--help"}).Out.find("Copy the " + count + " settings of FROM"), std::string::npos);
  EXPECT_NE(Run({"copy", "--help"}).Out.find("Copy the " + count + " settings of FROM"), std::string::npos);
  EXPECT_NE(Run({"reset", "--help"}).Out.find("All " + count + " settings;"), std::string::npos);
  const std::string a = Editor("A.EXE");
  const std::vector<std::pair<std::vector<std::string>, std::string>> hints = {
      {{"get", a, "text"}, "(text is a colour's table: text.foreground or text.background)"},
      {{"get", a, "overall-background.foreground"}, "(overall-background is a setting of its own"},
      {{"reset", a, "txet.foreground"}, "(did you mean text.foreground?)"},
      {{"set", a, "text=red"}, "(text is a colour's table"},
      {{"set", a, "text.foreground=grey"}, "(did you mean Light Gray or Dark Gray?)"},
      {{"set", a, "text.foreground=purple"}, "a colour name, or a number 0 to 255\n"},
  };
  for (const auto& [args, hint] : hints) {
    const Result r = Run(args);
    EXPECT_EQ(r.Code, 64) << args[2];
    EXPECT_NE(r.Err.find(hint), std::string::npos) << r.Err;
  }
}

// Whatever the command, a directory cannot be opened (4) and a device or
// FIFO holds no record (2), in the same words.
TEST_F(VokconfTest, ADirectoryIsFourAndADeviceOrFifoTwoForEveryCommand) {
  const std::string a = Editor("A.EXE"), settings = Text("s.toml", "alpha-filter = true\n");
  const std::string directory = dir.File("dir"), fifo = dir.File("fifo");
  ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
  // Nothing ever writes to this FIFO. A plain open for reading would wait for a writer without
  // end, so a command that did not look at the file's type first would hang here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& x : {directory, fifo, std::string("/dev/null")}) {
    const bool isDirectory = x == directory;
    // The odd file takes each place a file can have: source and target of copy, either side of
    // diff, alone or beside a good one, and with the dry run, which must fail just as the real run
    // does.
    const std::vector<std::vector<std::string>> commands = {
        {"show", x},
        {"show", "--json", x, a},
        {"check", x},
        {"diff", x, a},
        {"diff", a, x},
        {"copy", x, a},
        {"copy", a, x},
        {"copy", "-n", a, x},
        {"set", x, "alpha-filter=on"},
        {"set", "-n", x, "alpha-filter=on"},
        {"apply", settings, x},
        {"apply", "-n", settings, x},
        {"factory", x},
        {"factory", "-n", x},
        {"get", x, "alpha-filter"},
        {"reset", x, "alpha-filter"},
        {"reset", "-n", "alpha-filter", "--", x},
        {"set", "alpha-filter=on", "--", a, x},
    };
    for (const auto& args : commands) {
      std::string line;
      for (const std::string& word : args) line += word + " ";
      SCOPED_TRACE(line);
      const Result r = Run(args);
      EXPECT_EQ(r.Code, isDirectory ? 4 : 2);
      // The whole of standard error is compared, so the path must be named once and a good file
      // beside it must add nothing.
      EXPECT_EQ(r.Err, "vokconf: " + x + (isDirectory ? ": Is a directory\n" : ": not a regular file\n"));
    }
  }
}

// Two forms of the command line are told apart here. With "--" after the settings or keys, what
// follows are files, as many as wanted; without it the first word is the one file and the rest are
// settings or keys. B=C.EXE holds an '=' so that a file name resembling a setting is tried in both
// forms.
TEST_F(VokconfTest, SetAndResetTakeManyFilesAfterTheKeys) {
  const std::string a = Editor("A.EXE"), b = Editor("B=C.EXE"), dash = Editor("-n.EXE");
  Result r = Run({"set", "-n", "text.foreground=yellow", "alpha-filter=on", "--", a, b});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(RecordOf(a), testdata::DistinctRecord()) << "a dry run";
  r = Run({"set", "text.foreground=yellow", "alpha-filter=on", "--", a, b});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), 2) << r.Out;
  for (const std::string& path : {a, b}) {
    EXPECT_EQ(RecordOf(path).At(f::TextFg), 14) << path;
    EXPECT_EQ(RecordOf(path).At(f::AlphaFilter), 1) << path;
  }
  r = Run({"reset", "text.foreground", "--", a, b});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(RecordOf(b).At(f::TextFg), config::CompiledInRecord().At(f::TextFg));
  EXPECT_EQ(RecordOf(b).At(f::AlphaFilter), 1) << "a key not named stays";

  // The old forms keep their meaning: a name holding '=' and "--" before an
  // option-like name are files.
  EXPECT_EQ(Run({"set", b, "grouped-hex=on"}).Code, 0);
  EXPECT_EQ(RecordOf(b).At(f::GroupedHex), 1);
  // The bare name is looked up in the current folder and not in the scratch folder. A code of 4,
  // not 64, shows that it was accepted as a file name and not read as the option -n.
  r = Run({"set", "--", "-n.EXE", "grouped-hex=on"});
  EXPECT_EQ(r.Code, 4) << "-n.EXE in the current folder, which holds none: " << r.Err;
  EXPECT_EQ(Run({"reset", "--", dash, "grouped-hex"}).Code, 0);

  const auto before = testdata::ReadFile(a);
  // Each of these must be refused before a file is touched: two files without "--", no file at
  // all, no key, a misspelt key after a good one, and --all together with a named key. The bytes
  // of A.EXE are compared once, at the end of the test.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"set", a, b, "grouped-hex=on"},
                                               {"set", "grouped-hex=on", "--"},
                                               {"set", "grouped-hex=on"},
                                               {"reset", "grouped-hex", "--"},
                                               {"reset", a},
                                               {"reset", a, "grouped-hex", "rulr.foreground"},
                                               {"reset", "--all", "grouped-hex", "--", a}}) {
    r = Run(args);
    EXPECT_EQ(r.Code, 64) << args[1] << ' ' << args.back();
    EXPECT_EQ(r.Out, "");
  }
  // The second file here has no '=' in its name, so it cannot be a setting, and the message must
  // show the form that does take several files.
  EXPECT_NE(Run({"set", a, dash, "grouped-hex=on"}).Err.find("KEY=VALUE... -- FILE..."), std::string::npos);
  EXPECT_NE(Run({"set", "grouped-hex=on"}).Err.find("no file given"), std::string::npos);
  // As xargs runs them when it found no file: the first word is no file.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"reset", "grouped-hex"},
                                               {"reset", "grouped-hex", "alpha-filter"},
                                               {"set", "grouped-hex=on", "alpha-filter=on"}}) {
    r = Run(args);
    EXPECT_EQ(r.Code, 64) << args.back();
    EXPECT_NE(r.Err.find("no file given"), std::string::npos) << r.Err;
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"set", "text.forground=red", "--", a}, {"reset", "text.forground", "--", a}}) {
    r = Run(args);
    EXPECT_EQ(r.Code, 64);
    EXPECT_NE(r.Err.find("did you mean text.foreground?"), std::string::npos)
        << "the key is named, not the file: " << r.Err;
  }
  EXPECT_EQ(testdata::ReadFile(a), before);
}

// A list of files stands for the names on the command line, each name
// exactly as the list holds it.
TEST_F(VokconfTest, AListOfFilesGivesEveryNameExactly) {
  const std::string blanks = Editor(" \tBLANKS.EXE "), newline = Editor("LINE\nBREAK.EXE"), a = Editor("A.EXE");
  const std::string names = blanks + '\0' + newline + '\0' + a;  // the last needs no end
  const std::string nul = Text("list0", names + '\0'), lines = Text("list", blanks + '\n' + a + '\n');
  const std::string settings = Text("s.toml", "alpha-filter = true\n");

  Result r = Run({"show", "--json", "--files0-from=-"}, names);
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), 3) << r.Out;
  EXPECT_NE(r.Out.find(vokconf::JsonNameMembers("file", newline)), std::string::npos);
  r = Run({"check", "--files-from", lines});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out.rfind(dir.File(" ?BLANKS.EXE : record at"), 0), 0u) << "blanks kept, the tab shown as ?: " << r.Out;
  r = Run({"apply", "--exit-changed", settings, "--files0-from", nul});
  EXPECT_EQ(r.Code, 10) << r.Err;
  for (const std::string& file : {blanks, newline, a}) EXPECT_EQ(RecordOf(file).At(f::AlphaFilter), 1) << file;
  EXPECT_EQ(Run({"compare", settings, "--files-from=-"}, a + '\n').Code, 0);
  // With a list every word of set and reset is a setting; copy's source stays.
  EXPECT_EQ(Run({"set", "--files0-from=-", "text.foreground=red", "grouped-hex=on"}, names).Code, 0);
  EXPECT_EQ(RecordOf(newline).At(f::GroupedHex), 1);
  EXPECT_EQ(Run({"reset", "--files-from", lines, "grouped-hex", "text.foreground"}).Code, 0);
  EXPECT_EQ(RecordOf(a).At(f::GroupedHex), 0);
  EXPECT_EQ(RecordOf(newline).At(f::GroupedHex), 1) << "not in the list";
  EXPECT_EQ(Run({"copy", newline, "--files-from", lines}).Code, 0);
  EXPECT_EQ(RecordOf(a), RecordOf(newline));
  EXPECT_EQ(Run({"reset", "--all", "--files0-from=-"}, names).Code, 0);
  EXPECT_EQ(RecordOf(blanks).At(f::TextFg), config::CompiledInRecord().At(f::TextFg));

  // An empty list is no files, not VOK.EXE.
  for (const char* command : {"show", "check", "factory"}) {
    r = Run({command, "--files-from=-"});
    EXPECT_EQ(r.Code, 0) << command << r.Err;
    EXPECT_EQ(r.Out + r.Err, "") << command;
  }
}

// The list is read whole, and found at fault, before any file is touched.
TEST_F(VokconfTest, AFaultyListOrAListBesideFilesTouchesNothing) {
  const std::string a = Editor("A.EXE"), settings = Text("s.toml", "alpha-filter = true\n");
  const std::string list = Text("list", a + '\n');
  const auto bytes = testdata::ReadFile(a);
  struct Case {
    std::vector<std::string> Args;
    std::string Input, Message;
  };
  const Case cases[] = {
      {{"apply", settings, "--files-from=-"}, a + "\n\n" + a + '\n', "line 2 is an empty file name"},
      {{"factory", "--files0-from=-"}, a + '\0' + '\0', "name 2 is an empty file name"},
      {{"factory", "--files-from=-"}, a + '\0' + "x\n", "line 1 holds a NUL byte"},
      {{"apply", "-", "--files-from=-"}, "alpha-filter = true\n", "both the settings and the list"},
      {{"compare", "-", "--files0-from=-"}, "alpha-filter = true\n", "both the settings and the list"},
      {{"set", "--files-from", list, "--files0-from", list, "alpha-filter=on"}, "", "give one list"},
      {{"apply", settings, a, "--files-from", list}, "", "name no file on the command line"},
      {{"set", "alpha-filter=on", "--files-from", list, "--", a}, "", "name no file on the command line"},
      {{"reset", "--all", "--files-from", list, a}, "", "takes no word"},
      {{"factory", "--files-from", dir.File("none")}, "", "none: cannot be read: No such file or directory"},
      {{"factory", "--files-from", dir.File("")}, "", "Is a directory"},
      {{"factory", "--files-from="}, "", "names no list"},
      {{"factory", "--files-from"}, "", "takes a value"},
      {{"set", "--files-from", list}, "", "no KEY=VALUE given"},
      {{"show", "--factory", "--files-from", list}, "", "reads no file"},
      {{"diff", "--files-from", list, a}, "", "unknown option '--files-from=" + list + "' for diff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args.back());
    const Result r = Run(c.Args, c.Input);
    EXPECT_EQ(r.Code, 64);
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
  }
  EXPECT_EQ(testdata::ReadFile(a), bytes);
}

// "--" after a file ends the options there too, as a script that puts it
// before names it cannot vouch for writes it: every file is taken.
TEST_F(VokconfTest, DoubleDashesAfterAFileEndOnlyTheOptions) {
  const std::string a = Editor("A.EXE"), dash = Editor("-n.EXE"), settings = Text("s.toml", "alpha-filter = true\n");
  // The "--" is put at different places: before the last file, before all the editor files of
  // apply, and between the settings or keys of the commands that take one file.
  const std::vector<std::vector<std::string>> lines = {
      {"show", "--json", a, "--", dash},
      {"check", a, "--", dash},
      {"diff", a, "--", dash},
      {"factory", "-n", "--json", a, "--", dash},
      {"apply", "--json", "-n", settings, "--", a, dash},
      {"apply", "--json", "-n", settings, a, "--", dash},
      {"copy", "--json", "-n", a, "--", a, dash},
      {"set", "--json", "-n", a, "text.foreground=red", "--", "alpha-filter=on"},
      {"reset", "--json", "-n", a, "--", "text.foreground", "alpha-filter"},
      {"get", a, "--", "alpha-filter"},
  };
  for (const auto& args : lines) {
    SCOPED_TRACE(args[0] + " " + args[args.size() - 2] + " " + args.back());
    const Result r = Run(args);
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    // These four are left out because their output does not name the second file: get, set and
    // reset have just one file here, and diff prints nothing, as both files hold the same record.
    const bool namesFiles = args[0] != "get" && args[0] != "set" && args[0] != "reset" && args[0] != "diff";
    EXPECT_TRUE(!namesFiles || r.Out.find(dash) != std::string::npos) << r.Out;
  }
  // The first word already is the file, so the word after "--" is one more setting and not a
  // second file.
  const Result r = Run({"set", "--json", "-n", a, "text.foreground=red", "--", "alpha-filter=on"});
  EXPECT_NE(r.Out.find("alpha-filter"), std::string::npos) << "both words are settings: " << r.Out;
}

// Reset puts back every setting and no other byte; factory, the menu's
// restore, puts back the rest of the record too.
TEST_F(VokconfTest, ResetAllIsTheFactorySettingsAndKeepsTheOtherBytes) {
  // Both files begin with the same random record and go to the factory settings by different ways,
  // A through reset --all and B through the text that show --factory prints. Random bytes make it
  // certain that other bytes exist which a restore of the whole record would change.
  config::ConfigRecord r = RandomRecord(3);
  const std::string a = Editor("A.EXE", r), b = Editor("B.EXE", r);
  EXPECT_EQ(Run({"reset", "--all", a}).Code, 0);
  EXPECT_EQ(Run({"apply", "-", b}, Run({"show", "--factory"}).Out).Code, 0);
  const config::ConfigRecord got = RecordOf(a);
  EXPECT_EQ(got, RecordOf(b)) << "show --factory carries what reset --all puts back";
  for (const config::Setting& s : config::Settings) {
    // The values are compared as settings, since a switch that is already on may keep its own
    // non-zero byte. Then r takes over the settings just found, which leaves the comparison after
    // the loop to judge the remaining bytes alone.
    EXPECT_TRUE(vokconf::SameValue(s, got.At(s.At), config::CompiledInRecord().At(s.At))) << s.Name;
    r.At(s.At) = got.At(s.At);
  }
  EXPECT_EQ(got, r) << "bytes outside the settings kept";
  EXPECT_EQ(Run({"diff", a, Editor("F.EXE", config::CompiledInRecord())}).Out, "");
  EXPECT_EQ(Run({"reset", "--all", a}).Out, "") << "nothing to change, nothing said";
}

TEST_F(VokconfTest, GetPrintsEachValueAsAScriptReadsIt) {
  config::ConfigRecord odd = testdata::DistinctRecord();
  odd.At(f::TextFg) = 200;
  odd.At(f::SnowChecking) = 2;
  odd.At(f::RulerBg) = 7;
  const std::string a = Editor("A.EXE", odd);
  // Makes a file whose name is also a key, for the two cases further down.
  Editor("alpha-filter");
  // The answers come in the order asked, a repeated key twice, one to a line and without quotes. A
  // byte with no name comes as its number, and a switch holding 2 as true.
  Result r =
      Run({"get", a, "snow-checking", "ruler.background", "text.foreground", "alpha-filter", "ruler.background"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out, "true\nLight Gray\n200\nfalse\nLight Gray\n");
  // What get prints, set takes back.
  const std::string b = Editor("B.EXE");
  // The output begins with "true" and a newline, five characters, so the ten from position 5 are
  // "Light Gray": a value with a space that set must take unquoted.
  EXPECT_EQ(Run({"set", b, "ruler.background=" + r.Out.substr(5, 10)}).Code, 0);
  EXPECT_EQ(RecordOf(b).At(f::RulerBg), 7);
  // A first word that is a key is a key; a file of that name is reached by
  // a path.
  EXPECT_EQ(Run({"get", "alpha-filter", "alpha-filter"}).Code, 4) << "VOK.EXE in the current folder";
  EXPECT_EQ(Run({"get", dir.File("alpha-filter"), "alpha-filter"}).Out, "false\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"get", a}, {"get", a, "text.colour"}, {"get", a, "alpha-filter", "Alpha-Filter"}}) {
    r = Run(args);
    EXPECT_EQ(r.Code, 64) << args.back();
    EXPECT_EQ(r.Out, "");
  }
  // r still holds the last run of the loop, where a valid key comes before the wrongly spelt one;
  // no value is printed even for the valid key.
  EXPECT_NE(r.Err.find("'Alpha-Filter'"), std::string::npos) << r.Err;
  EXPECT_EQ(Run({"get", dir.File("none"), "alpha-filter"}).Code, 4);
}

// Every value that keys offers, set takes for that key.
TEST_F(VokconfTest, KeysListsEachSettingWithValuesSetTakes) {
  const Result r = Run({"keys"});
  EXPECT_EQ(r.Code, 0);
  std::istringstream lines(r.Out);
  std::string line;
  const std::string a = Editor("A.EXE");
  size_t n = 0;
  while (std::getline(lines, line)) {
    ASSERT_LT(n, config::SettingCount);
    const config::Setting& s = config::Settings[n++];
    const size_t tab = line.find('\t');
    ASSERT_EQ(line.substr(0, tab), s.Name);
    std::string values = line.substr(tab + 1);
    if (s.Type == config::Kind::Flag) values = values.substr(0, values.find(" ("));
    std::vector<std::string> offered;
    for (size_t from = 0, comma; from < values.size(); from = comma + 2) {
      comma = std::min(values.find(", ", from), values.size());
      offered.push_back(values.substr(from, comma - from));
    }
    if (s.Type != config::Kind::Flag) {
      ASSERT_EQ(offered.back().rfind("or 0 to ", 0), 0u) << line;
      offered.back() = offered.back().substr(8);
      offered.push_back("0");
    }
    for (const std::string& v : offered)
      EXPECT_EQ(Run({"set", "-n", a, std::string(s.Name) + "=" + v}).Code, 0) << s.Name << '=' << v;
    if (s.Type != config::Kind::Flag) {
      EXPECT_EQ(offered.back(), "0");
      EXPECT_EQ(offered[offered.size() - 2], "255") << "any byte by number";
      EXPECT_EQ(offered.size(), size_t{config::MaxColour(s.Type)} + 3u) << "each colour, the highest number, 0";
    }
  }
  EXPECT_EQ(n, config::SettingCount);
  const Result json = Run({"keys", "--json"});
  EXPECT_EQ(std::count(json.Out.begin(), json.Out.end(), '\n'), static_cast<ptrdiff_t>(config::SettingCount));
  EXPECT_EQ(json.Out.rfind("{\"factory\":\"Black\",\"key\":\"overall-background\",\"kind\":\"background\"", 0), 0u)
      << json.Out;
}

// A script reads one record per file it named, whatever happened to it.
TEST_F(VokconfTest, JsonTellsForEachFileWhatChangedOrWhyItFailed) {
  const std::string a = Editor("A.EXE"), b = Editor("B.EXE"), none = dir.File("NONE.EXE");
  ASSERT_EQ(Run({"set", b, "alpha-filter=on"}).Code, 0);
  const std::string settings = Text("s.toml", "alpha-filter = true\ntext.foreground = 200\n");
  Result r = Run({"apply", "--json", "--dry-run", settings, a, b, none});
  EXPECT_EQ(r.Code, 4);
  EXPECT_EQ(r.Out, "{\"file\":\"" + a +
                       "\",\"changed\":true,\"dry_run\":true,\"changes\":[{\"key\":\"text.foreground\",\"old\":"
                       "\"Green\",\"new\":200},{\"key\":\"alpha-filter\",\"old\":false,\"new\":true}]}\n"
                       "{\"file\":\"" +
                       b + "\",\"changed\":true,\"dry_run\":true,\"changes\":[{\"key\":\"text.foreground\",\"old\":" +
                       "\"Green\",\"new\":200}]}\n{\"file\":\"" + none +
                       "\",\"changed\":false,\"exit\":4,\"error\":\"No such file or directory\"}\n");
  EXPECT_EQ(r.Err, "vokconf: " + none + ": No such file or directory\n") << "people still read why";
  r = Run({"apply", "--json", settings, a, b});
  EXPECT_NE(r.Out.find("\"changed\":true,\"changes\":[{"), std::string::npos) << r.Out;
  r = Run({"copy", "--json", a, b});
  EXPECT_EQ(r.Out, "{\"file\":\"" + b + "\",\"changed\":false,\"changes\":[]}\n");
  r = Run({"factory", "--json", "-n", a});
  EXPECT_NE(r.Out.find("\"other_bytes\":true}\n"), std::string::npos) << r.Out;
  r = Run({"set", "--json", b, "snow-checking=on"});
  EXPECT_EQ(r.Out, "{\"file\":\"" + b +
                       "\",\"changed\":true,\"changes\":[{\"key\":\"snow-checking\",\"old\":false,\"new\":true}]}\n");

  config::ConfigRecord odd = testdata::DistinctRecord();
  odd.At(f::TextFg) = 16;
  odd.At(f::SnowChecking) = 2;
  const std::string c = Editor("C\xFF.EXE", odd);
  r = Run({"check", "--json", c});
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Out, "{\"file\":\"" + dir.File("C\xEF\xBF\xBD.EXE\",\"file_bytes\":\"") + vokconf::Base64(c) +
                       "\",\"record_at\":3846,\"length\":4096,\"from_end\":250,\"odd\":[{\"key\":\"text.foreground\","
                       "\"byte\":16,\"why\":\"beyond 15\"},{\"key\":\"snow-checking\",\"byte\":2,\"why\":\"neither 0 "
                       "nor 1 (shown as on)\"}]}\n");
  r = Run({"diff", "--json", a, c});
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Out.rfind("{\"a\":\"" + a + "\",\"b\":\"", 0), 0u) << r.Out;
  EXPECT_NE(r.Out.find("\",\"differ\":true,\"differences\":[{\"key\":\"text.foreground\",\"a\":200,\"b\":16},"),
            std::string::npos)
      << r.Out;
  r = Run({"diff", "--json", a, none});
  EXPECT_EQ(r.Out, "{\"b\":\"" + none + "\",\"exit\":4,\"error\":\"No such file or directory\"}\n");
  // A source that fails is no file the copy was to change.
  r = Run({"copy", "--json", none, b});
  EXPECT_EQ(r.Out,
            "{\"from\":\"" + none + "\",\"changed\":false,\"exit\":4,\"error\":\"No such file or directory\"}\n");
  // Whether each line is "changed", a failed file's too, as a script asks it.
  const std::string shortFile = Text("SHORT.EXE", "short");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"apply", "--json", settings, none, shortFile},
                                               {"compare", "--json", settings, none, shortFile},
                                               {"factory", "-n", "--json", none, shortFile},
                                               {"set", "--json", "alpha-filter=on", "--", none, shortFile},
                                               {"reset", "--json", "alpha-filter", "--", none, shortFile}}) {
    r = Run(args);
    std::istringstream lines(r.Out);
    int failed = 0;
    for (std::string line; std::getline(lines, line); ++failed)
      EXPECT_NE(line.find("\",\"changed\":false,\"exit\":"), std::string::npos) << args[0] << ": " << line;
    EXPECT_EQ(failed, 2) << args[0];
  }
  EXPECT_EQ(Run({"show", "--json", none}).Out.find("changed"), std::string::npos) << "show changes nothing";
}

// compare is apply's check: the same lines, the exit of diff, nothing
// written and no date or change time moved.
TEST_F(VokconfTest, CompareSaysWhatApplyWouldChangeAndWritesNothing) {
  const std::string a = Editor("A.EXE"), held = Editor("HELD.EXE"), none = dir.File("NONE.EXE");
  const std::string settings = Text("s.toml", "alpha-filter = true\ntext.foreground = 200\n");
  ASSERT_EQ(Run({"apply", settings, held}).Code, 0);
  const auto bytes = testdata::ReadFile(a);
  const timespec changeTime = ChangeTime(a);

  Result r = Run({"compare", settings, held});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out, "");
  r = Run({"compare", settings, held, a});
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Out, a + ": text.foreground \"Green\" -> 200, alpha-filter false -> true\n");
  EXPECT_EQ(Run({"compare", "-", a}, "alpha-filter = true\n").Code, 1);
  r = Run({"compare", settings, a, none});
  EXPECT_EQ(r.Code, 4) << "a failing file's code comes before 1";
  EXPECT_EQ(r.Err, "vokconf: " + none + ": No such file or directory\n");
  const Result json = Run({"compare", "--json", settings, a, held});
  EXPECT_EQ(json.Code, 1);
  EXPECT_EQ(testdata::ReadFile(a), bytes);
  EXPECT_TRUE(Same(ChangeTime(a), changeTime));
  // Another program's lock, which a save waits for, is no reason to wait.
  const int locked = open(a.c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(locked, F_OFD_SETLK, &lock), 0);
  EXPECT_EQ(Run({"compare", settings, a}).Code, 1);
  close(locked);

  EXPECT_EQ(json.Out, Run({"apply", "--json", settings, a, held}).Out) << "the real run's lines";
  EXPECT_EQ(Run({"compare", settings, a}).Code, 0) << "applied now";

  for (const char* option : {"-n", "--dry-run", "--exit-changed"}) {
    r = Run({"compare", option, settings, a});
    EXPECT_EQ(r.Code, 64) << option;
    EXPECT_NE(r.Err.find("writes nothing"), std::string::npos) << r.Err;
  }
  EXPECT_EQ(Run({"compare", settings}).Code, 64) << "no file";
  EXPECT_EQ(Run({"compare", "", a}).Code, 64);
  EXPECT_EQ(Run({"compare", Text("bad.toml", "alpha-filter = maybe\n"), a}).Code, 65);
}

// A settings text checked alone, as apply would read it, before any file
// is touched: each fault with its source and line.
TEST_F(VokconfTest, ValidateChecksSettingsTextsWithoutAFile) {
  const std::string good = Text("good.toml", "[text]\nforeground = \"Yellow\"\n");
  const std::string json = Text("good.json", "{\"settings\":{\"alpha-filter\":true}}\n");
  const std::string syntax = Text("syntax.toml", "alpha-filter = true\ntext.foreground = red\n");
  const std::string key = Text("key.toml", "\n\ntext.forground = 1\n");
  const std::string value = Text("value.json", "{\"text\":{\n\"background\":\"White\"}}");
  Result r = Run({"validate", good, json, "-"}, "snow-checking = false\n");
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out + r.Err, "");
  r = Run({"validate", syntax, good, key, value});
  EXPECT_EQ(r.Code, 65);
  EXPECT_EQ(r.Err, "vokconf: " + syntax + ":2:19: not a TOML settings file: a bare word; write it in double quotes, " +
                       "\"red\"\nvokconf: " + key +
                       ":3: unknown setting 'text.forground' (did you mean text.foreground?)\nvokconf: " + value +
                       ":2: bad value \"White\" for text.background: a colour name from Black to Light Gray, or a " +
                       "number 0 to 255 (White is a foreground colour only)\n");
  EXPECT_EQ(Run({"validate", "-"}, "").Code, 65) << "an empty text";
  EXPECT_EQ(Run({"validate", dir.File("none.toml")}).Code, 65);
  EXPECT_EQ(Run({"validate", "-", "-"}, "alpha-filter = true\n").Code, 64);
  EXPECT_EQ(Run({"validate"}).Code, 64);
  EXPECT_EQ(Run({"validate", good, ""}).Code, 64);
}

// One command line written with placeholders, because the real paths are known only once the test
// has its scratch folder.
struct ExitCase {
  const char* Name;
  std::vector<std::string> Args;  // FILE stands for a file that changes, HELD for one that does not
  int Code;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.Name; }

// The code 10 appears only when --exit-changed is given and a file changed, or would have in a dry
// run; a failure's code comes before it. HELD already has the filter on, so set and apply leave it
// alone, but reset turns it off, and FILE is then the one that stays, as in the row reset_held.
const ExitCase kExits[] = {
    {"changed", {"set", "--exit-changed", "FILE", "alpha-filter=on"}, 10},
    {"held", {"set", "--exit-changed", "HELD", "alpha-filter=on"}, 0},
    {"would_change", {"apply", "--exit-changed", "-n", "SETTINGS", "HELD", "FILE"}, 10},
    {"unasked", {"apply", "SETTINGS", "FILE"}, 0},
    {"failure_wins", {"factory", "--exit-changed", "FILE", "NONE"}, 4},
    {"copy", {"copy", "--exit-changed", "--json", "HELD", "FILE"}, 10},
    {"reset", {"reset", "--exit-changed", "alpha-filter", "--", "HELD", "FILE"}, 10},
    {"reset_held", {"reset", "--exit-changed", "FILE", "alpha-filter"}, 0},
};

// Gives each row the fixture's files, so that FILE and HELD are made anew for every case and no
// row depends on what an earlier one changed.
class ExitChanged : public VokconfTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitChanged, HasACodeOfItsOwn) {
  const std::string file = Editor("FILE.EXE"), held = Editor("HELD.EXE");
  ASSERT_EQ(Run({"set", held, "alpha-filter=on"}).Code, 0);
  const std::map<std::string, std::string> names = {
      {"FILE", file}, {"HELD", held}, {"NONE", dir.File("NONE")}, {"SETTINGS", Text("s.toml", "alpha-filter = 1\n")}};
  // A copy, as the parameter itself is constant. Only a word that equals a placeholder as a whole
  // is replaced, so options and settings pass through as written.
  std::vector<std::string> args = GetParam().Args;
  for (std::string& a : args)
    if (const auto it = names.find(a); it != names.end()) a = it->second;
  const Result r = Run(args);
  EXPECT_EQ(r.Code, GetParam().Code) << r.Err;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExitChanged, ::testing::ValuesIn(kExits),
                         [](const ::testing::TestParamInfo<ExitCase>& p) { return std::string(p.param.Name); });

// What show prints, in either form, apply takes back: B ends with A's
// settings, bytes beyond the lists too.
TEST_F(VokconfTest, ShowThenApplyIsACopy) {
  // Values beyond the colour lists must survive the way through text, so they have to be shown as
  // numbers. The 2 in the switch is shown merely as on and need not come back as 2, so the byte
  // comparison below covers the colours alone and leaves the switch to diff.
  config::ConfigRecord x = testdata::DistinctRecord();
  x.At(f::TextFg) = 200;
  x.At(f::RulerBg) = 8;
  x.At(f::OverallBackground) = 255;
  x.At(f::GroupedHex) = 2;
  const std::string a = Editor("A.EXE", x);
  const std::string line = Run({"show", "--json", a}).Out;
  const size_t at = line.find("\"settings\":");
  ASSERT_NE(at, std::string::npos);
  // The text "settings": with its quotes and colon is 11 characters, so the object begins at + 11.
  // The length leaves out those 11 and the last two characters of the line, the outer closing
  // brace and the newline.
  const std::string object = line.substr(at + 11, line.size() - at - 13);  // as jq .settings gives it
  // The three forms that apply must tell apart by itself: the TOML, the whole JSON line with the
  // file's name in it, and the settings object alone.
  for (const std::string& text : {Run({"show", a}).Out, line, object}) {
    SCOPED_TRACE(text);
    const std::string b = Editor("B.EXE");
    const Result r = Run({"apply", "-", b}, text);
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(Run({"diff", a, b}).Code, 0);
    for (const auto& field : {f::TextFg, f::RulerBg, f::OverallBackground})
      EXPECT_EQ(RecordOf(b).At(field), x.At(field));
  }
  // Empty input is a fault and not a request to change nothing. In a pipe it is what a failed
  // command leaves behind, and a code of 0 would hide that failure.
  const Result empty = Run({"apply", "-", a}, "");
  EXPECT_EQ(empty.Code, 65);
  EXPECT_EQ(empty.Err, "vokconf: (standard input): holds no setting (did the command that wrote it fail?)\n");
}

// A stream that takes nothing, and a reader that has gone.
class Refusing : public std::streambuf {
 public:
  // Counts the attempts to write that reach the buffer, by either of the two functions below.
  int Tries = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize) override {
    ++Tries;
    // Taking fewer characters than were offered makes the stream go into its bad state, which is
    // how the command can tell that its output failed.
    return 0;
  }
  int_type overflow(int_type) override {
    ++Tries;
    return traits_type::eof();
  }
};

TEST_F(VokconfTest, AReaderGoneStopsAReadingCommandAtOnceButNotAChangingOne) {
  std::vector<std::string> files;
  for (const char* n : {"A.EXE", "B.EXE", "C.EXE"}) files.push_back(Editor(n));
  const auto run = [&](std::vector<std::string> args, bool (*gone)(), int& tries, std::string& err) {
    args.insert(args.end(), files.begin(), files.end());
    Refusing out;
    std::ostream outStream(&out);
    std::ostringstream errStream;
    std::istringstream in;
    const int code = vokconf::Run(args, {in, outStream, errStream, true, gone});
    tries = out.Tries;
    err = errStream.str();
    return code;
  };
  bool (*gone)() = [] { return true; };
  bool (*full)() = [] { return false; };
  int tries = 0;
  std::string err;
  const std::string settings = Text("s.toml", "alpha-filter = true\n");
  for (const auto& command :
       std::vector<std::vector<std::string>>{{"show", "--json"}, {"check"}, {"compare", "--json", settings}}) {
    EXPECT_EQ(run(command, gone, tries, err), 141) << command[0];
    EXPECT_EQ(tries, 1) << "nothing read after the first line failed";
    EXPECT_EQ(err, "");
    EXPECT_EQ(run(command, full, tries, err), 74) << "a full disk is a fault to report";
    EXPECT_EQ(err, "vokconf: standard output: cannot be written\n");
  }
  EXPECT_EQ(run({"set", "-n", files[0], "alpha-filter=on", "--"}, gone, tries, err), 64) << "set takes one file";
  EXPECT_EQ(run({"factory"}, gone, tries, err), 74);
  EXPECT_EQ(err, "vokconf: standard output: cannot be written\n");
  for (const std::string& file : files)
    EXPECT_EQ(RecordOf(file), config::FactoryRestored(testdata::DistinctRecord(), config::CompiledInRecord()))
        << "every file done";
}

bool TermHeld() {
  sigset_t mask;
  // With a null set the first argument has no effect: the call changes nothing and just reads the
  // present mask.
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, SIGTERM) == 1;
}

// What is out when each piece is flushed: a kill between two files, or
// between a file's save and its line, leaves no changed file without its
// line.
class Flushes : public std::streambuf {
 public:
  explicit Flushes(std::function<int()> changed) : changed_(std::move(changed)) {}
  struct Flush {
    std::string Text;
    int Changed;  // files changed by then
    bool Held;    // whether a kill would be held off
    bool Waits;   // whether a kill would wait for the line
  };
  std::vector<Flush> Seen;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<size_t>(n));
    return n;
  }
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) pending_ += traits_type::to_char_type(c);
    return c;
  }
  int sync() override {
    if (!pending_.empty())
      Seen.push_back({std::exchange(pending_, {}), changed_(), TermHeld(), vokconf::save_signals::LineUnderWay()});
    return 0;
  }

 private:
  std::function<int()> changed_;
  std::string pending_;
};

TEST_F(VokconfTest, EachChangedFileHasItsLineOutBeforeTheNextIsTouched) {
  std::vector<std::string> files(5);
  for (size_t i = 0; i < files.size(); ++i) files[i] = Editor("F" + std::to_string(i) + ".EXE");
  const config::ConfigRecord original = testdata::DistinctRecord();
  Flushes out([&] {
    int n = 0;
    for (const std::string& file : files) n += RecordOf(file) != original ? 1 : 0;
    return n;
  });
  std::ostream outStream(&out);
  std::ostringstream err;
  std::istringstream in;
  std::vector<std::string> args = {"factory"};
  args.insert(args.end(), files.begin(), files.end());
  ASSERT_EQ(vokconf::Run(args, {in, outStream, err, true}), 0) << err.str();
  ASSERT_EQ(out.Seen.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(out.Seen[i].Text.rfind(files[i] + ": ", 0), 0u) << out.Seen[i].Text;
    EXPECT_EQ(out.Seen[i].Changed, static_cast<int>(i) + 1) << "the line of file " << i;
    EXPECT_TRUE(out.Seen[i].Waits) << "a kill after the save waits for the line";
    EXPECT_FALSE(out.Seen[i].Held) << "but a reader that stops reading holds no signal off";
  }
  EXPECT_FALSE(TermHeld());
  EXPECT_FALSE(vokconf::save_signals::LineUnderWay());
}

// A pipe keeps a write of up to PIPE_BUF bytes whole: a file's lines go in
// one write when they fit, else a line at a time, so that each line at
// least stays whole.
TEST_F(VokconfTest, AFilesLinesGoInOneWriteUnlessBeyondWhatAPipeKeepsWhole) {
  std::string sub = dir.Path();
  // Eight nested folders with names of 200 characters add 8 * 201 = 1608 bytes to the path. One
  // line then stays below the 4096 bytes of PIPE_BUF on Linux, but three lines that each begin
  // with the path pass it, at 4824 for the folders alone.
  for (int i = 0; i < 8; ++i) {
    sub += "/" + std::string(200, static_cast<char>('a' + i));
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  }
  config::ConfigRecord odd = testdata::DistinctRecord();
  // Two odd bytes make check print three lines for the file: where the record lies, then one line
  // for each odd byte.
  odd.At(f::TextFg) = 16;
  odd.At(f::SnowChecking) = 2;
  const std::string shortPath = dir.Path() + "/ODD.EXE", longPath = sub + "/ODD.EXE";
  for (const std::string& path : {shortPath, longPath}) {
    SCOPED_TRACE(path.size());
    ASSERT_TRUE(testdata::WriteFile(path, testdata::EditorFileWithRecord(kSize, kAt, odd)));
    Writes out, err;
    std::ostream outStream(&out), errStream(&err);
    std::istringstream in;
    EXPECT_EQ(vokconf::Run({"check", path}, {in, outStream, errStream, true}), 1);
    std::string all;
    for (const std::string& w : out.Seen) all += w;
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 3);
    if (path == shortPath) {
      EXPECT_EQ(out.Seen.size(), 1u) << "three short lines, one write";
      continue;
    }
    ASSERT_EQ(out.Seen.size(), 3u);
    for (const std::string& line : out.Seen) {
      EXPECT_EQ(line.rfind(path + ": ", 0), 0u);
      // The first newline is the last character, so the entry is exactly one whole line, neither a
      // part of one nor two together.
      EXPECT_EQ(line.find('\n'), line.size() - 1);
    }
  }
}

// A command line at fault and the exact text it must produce, including the hint on where to find
// help.
struct WordsCase {
  const char* Name;
  std::vector<std::string> Args;
  const char* Err;  // the whole of standard error
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.Name; }

const WordsCase kWords[] = {
    {"top_option", {"--bogus"}, "vokconf: unknown option '--bogus'\nRun 'vokconf --help' for usage.\n"},
    {"top_option_near",
     {"--verison"},
     "vokconf: unknown option '--verison' (did you mean --version?)\nRun 'vokconf --help' for usage.\n"},
    {"command_near",
     {"shwo", "A"},
     "vokconf: unknown command 'shwo' (did you mean show?)\nRun 'vokconf --help' for usage.\n"},
    {"command_option",
     {"show", "--bogus"},
     "vokconf: unknown option '--bogus' for show\nRun 'vokconf show --help' for usage.\n"},
    {"command_option_near",
     {"apply", "--dryrun", "s", "A"},
     "vokconf: unknown option '--dryrun' for apply (did you mean --dry-run?)\nRun 'vokconf apply --help' for usage.\n"},
    {"flag_value",
     {"factory", "--json=yes", "A"},
     "vokconf: the option --json takes no value, as in '--json=yes'\nRun 'vokconf factory --help' for usage.\n"},
    {"too_few",
     {"diff", "A"},
     "vokconf: diff: too few arguments; usage: vokconf diff [--json] A B\nRun 'vokconf diff --help' for usage.\n"},
    {"too_many",
     {"diff", "A", "B", "C"},
     "vokconf: diff: too many arguments; usage: vokconf diff [--json] A B\nRun 'vokconf diff --help' for usage.\n"},
    {"none_for_a_list",
     {"factory"},
     "vokconf: factory: too few arguments; usage: vokconf factory [--dry-run] [--json] [--exit-changed] "
     "[--files-from=FILE] [--files0-from=FILE] FILE...\n"
     "Run 'vokconf factory --help' for usage.\n"},
    {"get_key_near",
     {"get", "A", "text.forground"},
     "vokconf: unknown setting 'text.forground' (did you mean text.foreground?); 'vokconf keys' lists them\n"},
};

// Each row runs on the fixture's Run helper alone; none of them needs a file to be made.
class CommandLineWords : public VokconfTest, public ::testing::WithParamInterface<WordsCase> {};

TEST_P(CommandLineWords, AreTheProgramsOwn) {
  const Result r = Run(GetParam().Args);
  EXPECT_EQ(r.Code, 64);
  // Compared for equality and not searched, so that no wording of the option parser's own can slip
  // in before or after the expected lines.
  EXPECT_EQ(r.Err, GetParam().Err);
  EXPECT_EQ(r.Out, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineWords, ::testing::ValuesIn(kWords),
                         [](const ::testing::TestParamInfo<WordsCase>& p) { return std::string(p.param.Name); });

}  // namespace
