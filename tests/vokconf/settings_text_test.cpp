#include <gtest/gtest.h>

#include <random>
#include <string>

#include "settings_text.h"
#include "testdata.h"

namespace {

namespace f = config::field;
using vokconf::ParseSettingsFile;

config::ConfigRecord RandomRecord(std::mt19937& rng) {
  config::ConfigRecord r;
  for (auto& b : r.Bytes) b = static_cast<uint8_t>(rng());
  return r;
}

// Colours within their lists (what a settings file may name), options any byte.
config::ConfigRecord RandomSettable(std::mt19937& rng) {
  config::ConfigRecord r = RandomRecord(rng);
  for (const config::Setting& s : config::Settings)
    if (s.Type != config::Kind::Flag) r.At(s.At) = static_cast<uint8_t>(r.At(s.At) % (config::MaxColour(s.Type) + 1));
  return r;
}

bool IsSettingByte(size_t offset) {
  for (const config::Setting& s : config::Settings)
    if (s.At.Offset == offset) return true;
  return false;
}

TEST(SettingsText, RoundTripCarriesExactlyTheSettings) {
  std::mt19937 rng(20261224);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const config::ConfigRecord x = RandomSettable(rng);
    config::ConfigRecord y = RandomRecord(rng);
    const config::ConfigRecord before = y;
    const auto parsed = ParseSettingsFile(vokconf::TomlText(x, "X.EXE"), "x.toml");
    ASSERT_EQ(parsed.Error, "");
    ASSERT_EQ(parsed.Values.size(), config::SettingCount);
    vokconf::Apply(parsed.Values, y);
    for (size_t i = 0; i < config::RecordSize; ++i) {
      if (!IsSettingByte(i)) {
        ASSERT_EQ(y[i], before[i]) << "byte " << i << " is no setting";
      }
    }
    for (const config::Setting& s : config::Settings) {
      const uint8_t want = x.At(s.At), got = y.At(s.At), had = before.At(s.At);
      if (s.Type != config::Kind::Flag) {
        ASSERT_EQ(got, want) << s.Name;
      } else if (want == 0) {
        ASSERT_EQ(got, 0) << s.Name;
      } else {
        // On stays as the byte it was; off becomes 1.
        ASSERT_EQ(got, had != 0 ? had : 1) << s.Name;
      }
    }
    EXPECT_TRUE(vokconf::Differences(x, y).empty());
    // A second application finds nothing to do.
    const config::ConfigRecord once = y;
    vokconf::Apply(parsed.Values, y);
    EXPECT_EQ(y, once);
  }
}

TEST(SettingsText, ShowsValuesAsTheMenusDo) {
  config::ConfigRecord r = config::CompiledInRecord();
  r.At(f::TextFg) = 200;
  r.At(f::RulerBg) = 8;  // a foreground colour, beyond the background list
  r.At(f::AlphaFilter) = 2;
  const std::string text = vokconf::TomlText(r, "VOK.EXE");
  EXPECT_EQ(text.substr(0, text.find("edited-text")),
            "# VOK settings of VOK.EXE\n"
            "overall-background = \"Black\"\n"
            "ruler.foreground = \"Cyan\"\n"
            "ruler.background = 8\n"
            "text.foreground = 200\n"
            "text.background = \"Black\"\n");
  EXPECT_NE(text.find("\nhelp-screen.foreground = \"Light Gray\"\n"), std::string::npos);
  EXPECT_NE(text.find("\nalpha-filter = true\n"), std::string::npos);
  EXPECT_NE(text.find("\nreuse-find-strings = true\nauto-write-edits = false\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 22), "snow-checking = false\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 33);
}

TEST(SettingsText, JsonIsOneLineWithKeysNested) {
  config::ConfigRecord r = config::CompiledInRecord();
  r.At(f::TextFg) = 200;
  const std::string line = vokconf::JsonLine(r, "a \"b\"\\c.EXE");
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  EXPECT_EQ(line.rfind("{\"file\":\"a \\\"b\\\"\\\\c.EXE\",\"settings\":{", 0), 0u) << line;
  EXPECT_NE(line.find("\"ruler\":{\"background\":\"Black\",\"foreground\":\"Cyan\"}"), std::string::npos);
  EXPECT_NE(line.find("\"text\":{\"background\":\"Black\",\"foreground\":200}"), std::string::npos);
  EXPECT_NE(line.find("\"overall-background\":\"Black\""), std::string::npos);
  EXPECT_NE(line.find("\"reuse-find-strings\":true"), std::string::npos);
  EXPECT_EQ(line.substr(line.size() - 3), "}}\n");
}

struct FileCase {
  const char* Name;
  const char* Text;
  const char* Error;  // what the message holds; empty: accepted
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.Name; }

const FileCase kFiles[] = {
    {"subset", "# mine\nruler.foreground = \"light-gray\"\nalpha-filter = \"on\"\n", ""},
    {"tables", "[ruler]\nforeground = 7\nbackground = \"LIGHT_GRAY\"\n[text]\nforeground = 15\n", ""},
    {"empty", "", ""},
    {"not_toml", "ruler.foreground = \"Red\"\nthis is not toml\n", "s.toml:2:"},
    {"unterminated", "text.foreground = \"Red\n", "s.toml:1:"},
    {"unknown_key", "ruler.foreground = 1\n\nruler.fg = 2\n", "s.toml:3: unknown setting 'ruler.fg'"},
    {"unknown_table", "[rulers]\nforeground = 1\n", "s.toml:2: unknown setting 'rulers.foreground'"},
    {"key_too_deep", "alpha-filter.x = true\n", "s.toml:1: unknown setting 'alpha-filter.x'"},
    {"bad_name", "ruler.foreground = \"Purple\"\n", "s.toml:1: bad value \"Purple\" for ruler.foreground"},
    {"fg_number_high", "ruler.foreground = 16\n", "s.toml:1: bad value 16 for ruler.foreground"},
    {"unknown_bare_key", "x = 1\n", "s.toml:1: unknown setting 'x'"},
    {"bg_out_of_list", "text.background = \"White\"\n", "s.toml:1: bad value \"White\" for text.background"},
    {"overall_high", "overall-background = 8\n", "s.toml:1: bad value 8 for overall-background"},
    {"negative", "text.foreground = -1\n", "s.toml:1: bad value -1"},
    {"flag_two", "grouped-hex = 2\n", "s.toml:1: bad value 2 for grouped-hex"},
    {"flag_word", "grouped-hex = \"maybe\"\n", "bad value \"maybe\" for grouped-hex"},
    {"colour_bool", "text.foreground = true\n", "s.toml:1: bad value true"},
    {"first_error_by_line", "zzz = 1\naaa = 2\n", "s.toml:1: unknown setting 'zzz'"},
    {"letters_in_comments", "\xEF\xBB\xBF# R\xC3\xA9glages de Jos\xE9\ntext.foreground = 1 # \xCB\xB1\n", ""},
    {"letter_where_blanks_go", "text.foreground = 1\n\xCB\xB1\n", "s.toml:2:"},
    {"letters_in_a_value",
     "text.foreground = \"R\xC3\xA9"
     "d\"\n",
     "s.toml:1: bad value \"R??d\""},
    {"control_escaped", "text.foreground = \"\\u001b[31m\"\n", "bad value \"\\u001B[31m\""},
};

class SettingsFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(SettingsFile, ReadOrRefused) {
  const FileCase& c = GetParam();
  const auto parsed = ParseSettingsFile(c.Text, "s.toml");
  if (std::string(c.Error).empty()) {
    EXPECT_EQ(parsed.Error, "");
  } else {
    EXPECT_NE(parsed.Error.find(c.Error), std::string::npos) << parsed.Error;
    EXPECT_TRUE(parsed.Values.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFile, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<FileCase>& p) { return std::string(p.param.Name); });

// The parser would follow them all by recursion, and so would the reading
// of its tables.
TEST(SettingsText, AKeyOfManyPartsIsRefusedNotACrash) {
  const auto key = [](int parts) {
    std::string k = "a";
    for (int i = 1; i < parts; ++i) k += ".a";
    return k;
  };
  const std::string comment = "# " + std::string(1000, '.') + "\n";
  auto parsed = ParseSettingsFile(comment + key(500000) + " = 1\n", "s.toml");
  EXPECT_EQ(parsed.Error, "s.toml:2: not a TOML settings file: a key of more than 256 parts");
  parsed = ParseSettingsFile(comment + "[" + key(250) + "]\nb = 1\n", "s.toml");
  EXPECT_EQ(parsed.Error, "s.toml:2: unknown setting 'a.a.a.a.a.a.a.a.a'");
}

TEST(SettingsText, AMegabyteValueIsCutInTheMessage) {
  const std::string big(1 << 20, 'x');
  const std::string shown = "'" + std::string(64, 'x') + "...'";
  EXPECT_EQ(ParseSettingsFile("text.foreground = \"" + big + "\"\n", "s").Error,
            "s:1: bad value \"" + std::string(63, 'x') + "... for text.foreground: a colour name, or 0 to 15");
  EXPECT_EQ(ParseSettingsFile(big + " = 1\n", "s").Error, "s:1: unknown setting " + shown);
  EXPECT_EQ(vokconf::ParseAssignmentWord(big).Error, shown + " is not KEY=VALUE");
  EXPECT_EQ(vokconf::ParseAssignmentWord("text.foreground=" + big).Error,
            "bad value " + shown + " for text.foreground: a colour name, or 0 to 15");
}

TEST(SettingsText, TablesAndNamesGiveTheSameBytes) {
  config::ConfigRecord r = config::CompiledInRecord();
  vokconf::Apply(ParseSettingsFile(kFiles[1].Text, "s").Values, r);
  EXPECT_EQ(r.At(f::RulerFg), 7);
  EXPECT_EQ(r.At(f::RulerBg), 7);
  EXPECT_EQ(r.At(f::TextFg), 15);
  EXPECT_EQ(r.At(f::TextBg), 0);
}

}  // namespace
