#include <gtest/gtest.h>

#include <random>
#include <string>

#include "json.h"
#include "settings_text.h"
#include "testdata.h"

namespace {

namespace f = config::field;
using vokconf::ParseSettingsFile;

// One draw from the generator per byte, cast down to its low 8 bits, so setting bytes also take
// values that no menu offers. The generator is passed by reference: each call moves it on, and two
// calls in a row give different records.
config::ConfigRecord RandomRecord(std::mt19937& rng) {
  config::ConfigRecord r;
  for (auto& b : r.Bytes) b = static_cast<uint8_t>(rng());
  return r;
}

// Looks the offset up among the settings. A byte that no setting claims must come through Apply
// untouched, and the round trip uses this to tell which bytes those are.
bool IsSettingByte(size_t offset) {
  for (const config::Setting& s : config::Settings)
    if (s.At.Offset == offset) return true;
  return false;
}

// What show prints, in either form, apply takes back: colour bytes beyond
// their lists too.
TEST(SettingsText, RoundTripCarriesExactlyTheSettings) {
  // The fixed seed makes every run see the same records, so a round number reported by
  // SCOPED_TRACE can be reproduced. Adding or moving a RandomRecord call changes all the records
  // drawn after it.
  std::mt19937 rng(20261224);
  for (int round = 0; round < 600; ++round) {
    SCOPED_TRACE(round);
    const config::ConfigRecord x = RandomRecord(rng);
    config::ConfigRecord y = RandomRecord(rng);
    // Taken before Apply, because both the bytes outside the settings and the flags are judged by
    // what y held earlier.
    const config::ConfigRecord before = y;
    // Even rounds go through TOML and odd ones through JSON. The stray 0xFF in the JSON name
    // brings in a file_bytes member, so reading back also has to pass over both name members
    // beside the settings.
    const std::string text = round % 2 == 0 ? vokconf::TomlText(x, "X.EXE")
                                            : vokconf::JsonLine(x, vokconf::JsonNameMembers("file", "X\xFF.EXE"));
    // JSON is handed over under the name x.toml as well: the form is told from the text, not from
    // the file name.
    const auto parsed = ParseSettingsFile(text, "x.toml");
    ASSERT_EQ(parsed.Error, "");
    // A full count shows that printing left no setting out. Without it, a missing one would
    // surface only as a value mismatch further down.
    ASSERT_EQ(parsed.Values.size(), config::SettingCount);
    vokconf::Apply(parsed.Values, y);
    for (size_t i = 0; i < config::RecordSize; ++i) {
      if (!IsSettingByte(i)) {
        ASSERT_EQ(y[i], before[i]) << "byte " << i << " is no setting";
      }
    }
    for (const config::Setting& s : config::Settings) {
      const uint8_t want = x.At(s.At), got = y.At(s.At), had = before.At(s.At);
      // Settings other than flags carry the byte itself, so 200 must come back as 200 even where
      // no colour has that number.
      if (s.Type != config::Kind::Flag) {
        ASSERT_EQ(got, want) << s.Name;
      } else if (want == 0) {
        // A flag's text says only true or false, so the exact byte of x cannot travel. With x
        // holding 0x37, a y of 0x90 stays 0x90 and a y of 0 becomes 1, but with x holding 0 y
        // always ends at 0.
        ASSERT_EQ(got, 0) << s.Name;
      } else {
        // On stays as the byte it was; off becomes 1.
        ASSERT_EQ(got, had != 0 ? had : 1) << s.Name;
      }
    }
    // Differences has to compare flags by on and off: here x may hold 0x37 where y holds 1, and
    // that must count as equal.
    EXPECT_TRUE(vokconf::Differences(x, y).empty());
    // A second application finds nothing to do.
    const config::ConfigRecord once = y;
    vokconf::Apply(parsed.Values, y);
    EXPECT_EQ(y, once);
  }
}

// Bytes with a name in their own list print as that name, the others as bare numbers. Ruler
// background 8 stays a number although 8 is a valid foreground, and the alpha filter byte 2 prints
// as true since any nonzero flag is on.
TEST(SettingsText, ShowsValuesAsTheMenusDo) {
  config::ConfigRecord r = config::CompiledInRecord();
  r.At(f::TextFg) = 200;
  r.At(f::RulerBg) = 8;  // a foreground colour, beyond the background list
  r.At(f::AlphaFilter) = 2;
  const std::string text = vokconf::TomlText(r, "VOK.EXE");
  // Compares everything before the first edited-text key, which fixes the heading and the order of
  // the first settings. If that key vanished, find would give npos, substr would return the whole
  // text and the comparison would fail.
  EXPECT_EQ(text.substr(0, text.find("edited-text")),
            "# VOK settings of VOK.EXE\n"
            "overall-background = \"Black\"\n"
            "ruler.foreground = \"Cyan\"\n"
            "ruler.background = 8\n"
            "text.foreground = 200\n"
            "text.background = \"Black\"\n");
  // The leading newline ties the match to the start of a line, so a longer key that merely ends in
  // the same words cannot satisfy it.
  EXPECT_NE(text.find("\nhelp-screen.foreground = \"Light Gray\"\n"), std::string::npos);
  EXPECT_NE(text.find("\nalpha-filter = true\n"), std::string::npos);
  EXPECT_NE(text.find("\nreuse-find-strings = true\nauto-write-edits = false\n"), std::string::npos);
  // The last 22 characters are exactly this line with its newline, so nothing may be printed after
  // it.
  EXPECT_EQ(text.substr(text.size() - 22), "snow-checking = false\n");
  // One heading line and 32 lines after it. A setting added to or taken from the output changes
  // this number.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 33);
}

TEST(SettingsText, JsonIsOneLineWithKeysNested) {
  config::ConfigRecord r = config::CompiledInRecord();
  r.At(f::TextFg) = 200;
  const std::string line = vokconf::JsonLine(r, vokconf::JsonNameMembers("file", "a \"b\"\\c.EXE"));
  // The first newline is also the last character, so a reader can take the output line by line,
  // one record to a line.
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  // rfind with position 0 can match only at the very start, which makes this a prefix test. The
  // quotes and the backslash in the name must arrive escaped.
  EXPECT_EQ(line.rfind("{\"file\":\"a \\\"b\\\"\\\\c.EXE\",\"settings\":{", 0), 0u) << line;
  // In JSON background comes before foreground, the reverse of the TOML order checked above.
  EXPECT_NE(line.find("\"ruler\":{\"background\":\"Black\",\"foreground\":\"Cyan\"}"), std::string::npos);
  EXPECT_NE(line.find("\"text\":{\"background\":\"Black\",\"foreground\":200}"), std::string::npos);
  EXPECT_NE(line.find("\"overall-background\":\"Black\""), std::string::npos);
  EXPECT_NE(line.find("\"reuse-find-strings\":true"), std::string::npos);
  EXPECT_EQ(line.substr(line.size() - 3), "}}\n");
}

// Bytes is the raw file name and Members the exact JSON text expected for it, without surrounding
// braces. Both are filled from plain literals, so a zero byte inside one would cut it short.
struct NameCase {
  const char* Name;
  std::string Bytes, Members;
};

// googletest finds this through the argument's namespace and prints the case by name. Without it,
// a failure would show the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.Name; }

// Every name comes out exactly: in "file" when it is UTF-8, and in
// "file_bytes" beside a "file" with U+FFFD for each stray byte when not.
const NameCase kNames[] = {
    {"plain", "VOK.EXE", R"("file":"VOK.EXE")"},
    {"newline_tab_esc", "a\nb\tc\x1b[0m", R"("file":"a\nb\tc\u001b[0m")"},
    {"del_and_c1", "a\x7f\xc2\x85", R"("file":"a\u007f\u0085")"},
    {"quotes_backslash", "\"x\\y\"", R"("file":"\"x\\y\"")"},
    {"line_separators", "a\xe2\x80\xa8\xe2\x80\xa9", R"("file":"a\u2028\u2029")"},
    {"letters",
     "Gr\xc3\xa9"
     "ce \xe6\x97\xa5\xf0\x9f\x98\x80",
     "\"file\":\"Gr\xc3\xa9"
     "ce \xe6\x97\xa5\xf0\x9f\x98\x80\""},
    {"latin1",
     "Gr\xe9"
     "ce",
     "\"file\":\"Gr\xef\xbf\xbd"
     "ce\",\"file_bytes\":\"R3LpY2U=\""},
    {"lone_continuation", "\x80", "\"file\":\"\xef\xbf\xbd\",\"file_bytes\":\"gA==\""},
    {"surrogate", "\xed\xa0\x80", "\"file\":\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\",\"file_bytes\":\"7aCA\""},
    {"cut_sequence", "a\xe6\x97\n", "\"file\":\"a\xef\xbf\xbd\xef\xbf\xbd\\n\",\"file_bytes\":\"YeaXCg==\""},
    {"invalid_with_control", "\xff\x01", "\"file\":\"\xef\xbf\xbd\\u0001\",\"file_bytes\":\"/wE=\""},
};

class JsonNames : public ::testing::TestWithParam<NameCase> {};

// For the latin1 case the five bytes 47 72 E9 63 65 give Gr, U+FFFD and ce in the readable member,
// and R3LpY2U= in base64. The encoded surrogate shows the rule for stray bytes: three bytes give
// three U+FFFD, not one.
TEST_P(JsonNames, CarryTheNameExactly) {
  EXPECT_EQ(vokconf::JsonNameMembers("file", GetParam().Bytes), GetParam().Members);
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, JsonNames, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NameCase>& p) { return std::string(p.param.Name); });

struct FileCase {
  const char* Name;
  const char* Text;
  const char* Error;  // what the message holds; empty: accepted
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.Name; }

const FileCase kFiles[] = {
    {"subset", "# mine\nruler.foreground = \"light-gray\"\nalpha-filter = \"on\"\n", ""},
    {"tables", "[ruler]\nforeground = 7\nbackground = \"LIGHT_GRAY\"\n[text]\nforeground = 15\n", ""},
    {"empty", "", "s.toml: holds no setting"},
    {"only_comments", "# nothing\n\n", "s.toml: holds no setting"},
    {"raw_bytes", "text.foreground = 200\nruler.background = \"255\"\noverall-background = 8\n", ""},
    {"not_toml", "ruler.foreground = \"Red\"\nthis is not toml\n", "s.toml:2:"},
    {"unterminated", "text.foreground = \"Red\n", "s.toml:1:23: not a TOML settings file: a string not closed"},
    {"unknown_key", "ruler.foreground = 1\n\nruler.fg = 2\n", "s.toml:3: unknown setting 'ruler.fg'"},
    {"unknown_table", "[rulers]\nforeground = 1\n", "s.toml:2: unknown setting 'rulers.foreground'"},
    {"key_too_deep", "alpha-filter.x = true\n", "s.toml:1: unknown setting 'alpha-filter.x'"},
    {"bad_name", "ruler.foreground = \"Purple\"\n", "s.toml:1: bad value \"Purple\" for ruler.foreground"},
    {"beyond_a_byte", "ruler.foreground = 256\n", "s.toml:1: bad value 256 for ruler.foreground"},
    {"unknown_bare_key", "x = 1\n", "s.toml:1: unknown setting 'x'"},
    {"bg_out_of_list", "text.background = \"White\"\n", "s.toml:1: bad value \"White\" for text.background"},
    {"background_beyond_a_byte", "overall-background = \"1000\"\n", "s.toml:1: bad value \"1000\""},
    {"negative", "text.foreground = -1\n", "s.toml:1: bad value -1"},
    {"flag_two", "grouped-hex = 2\n", "s.toml:1: bad value 2 for grouped-hex"},
    {"flag_word", "grouped-hex = \"maybe\"\n", "bad value \"maybe\" for grouped-hex"},
    {"colour_bool", "text.foreground = true\n", "s.toml:1: bad value true"},
    {"first_error_by_line", "zzz = 1\naaa = 2\n", "s.toml:1: unknown setting 'zzz'"},
    {"letters_in_comments", "\xEF\xBB\xBF# R\xC3\xA9glages de Jos\xC3\xA9\ntext.foreground = 1 # \xCB\xB1\n", ""},
    {"latin1_in_a_comment", "text.foreground = 1\n# Jos\xE9\n", "s.toml:2: not UTF-8 at column 6 (byte 0xE9)"},
    {"lone_continuation", "# \x80\ntext.foreground = 1\n", "s.toml:1: not UTF-8 at column 3"},
    {"encoded_surrogate", "text.foreground = 1 # \xED\xA0\x80\n", "s.toml:1: not UTF-8 at column 23"},
    {"overlong_slash", "text.foreground = 1 # \xC0\xAF\n", "s.toml:1: not UTF-8"},
    {"quoted_dotted_key", "\"text.foreground\" = \"red\"\n",
     "s.toml:1: unknown setting '\"text.foreground\"': a key in quotes is one name"},
    {"quoted_beside_real", "text.foreground = \"red\"\n\"text.foreground\" = \"blue\"\n", "s.toml:2: unknown setting"},
    {"quoted_in_a_table", "[text]\n\"background.x\" = 1\n", "s.toml:2: unknown setting 'text.\"background.x\"'"},
    {"quoted_plain_parts", "\"text\".\"foreground\" = 1\n", ""},
    {"bare_on", "alpha-filter = on\n", "s.toml:1:16: not a TOML settings file: a bare on; write \"on\" or true"},
    {"bare_colour", "text.foreground = Light Gray\n", "a bare word; write it in double quotes, \"Light Gray\""},
    {"misspelt_key", "text.forground = 1\n", "unknown setting 'text.forground' (did you mean text.foreground?)"},
    {"misspelt_colour", "text.foreground = \"Yelow\"\n", "(did you mean Yellow?)"},
    {"table_of_its_own", "[ruler]\nalpha-filter = true\n",
     "s.toml:2: unknown setting 'ruler.alpha-filter': alpha-filter belongs in no table"},
    {"given_twice", "text.foreground = 1\ntext.foreground = 2\n",
     "s.toml:2:19: not a TOML settings file: "
     "'text.foreground' is given twice"},
    {"table_and_value", "text.x = 1\ntext = 2\n", "s.toml:2:8: not a TOML settings file: 'text' is a table"},
    {"table_twice", "[text]\nforeground = 1\n[text]\n", "s.toml:3:1: not a TOML settings file: 'text' is given twice"},
    {"table_after_its_dotted_keys", "text.foreground = 1\n[text]\n",
     "s.toml:2:1: not a TOML settings file: 'text' is given twice"},
    {"string_not_closed", "text.foreground = \"red\n", "s.toml:1:23: not a TOML settings file: a string not closed"},
    {"control_in_a_string", "text.foreground = \"r\x01\"\n",
     "s.toml:1:21: not a TOML settings file: a control character (byte 0x01) in a string"},
    {"no_equals", "text.foreground\n", "s.toml:1:16: not a TOML settings file: a key without = and a value"},
    {"table_not_closed", "[ruler\n", "s.toml:1:7: not a TOML settings file: a [table] line not closed by ]"},
    {"two_values", "text.foreground = 1 2\n", "s.toml:1:21: not a TOML settings file: more on the line after"},
    {"whole_key_in_a_table", "[text]\nruler.foreground = 1\n", "ruler.foreground belongs in no table"},
    {"json_escapes", "{\"text\": {\"foreground\": \"Light\\u0020Gr\\u0061y\"}}", ""},
    {"json_escapes_beyond_ascii", "{\"grouped-hex\": \"\\u00e9\\u65e5\\ud83d\\ude00\"}",
     "bad value \"\\u00E9\\u65E5\\U0001F600\""},
    {"json_half_a_pair", "{\"grouped-hex\": \"\\ud83d\"}", "a \\u escape of half a character"},
    {"role_missing", "foreground = 1\n", "foreground belongs in a colour's table, as in [ruler]"},
    {"json_nested", "{\"text\": {\"foreground\": 200},\n \"alpha-filter\": \"on\"}", ""},
    {"json_dotted", "{\"text.foreground\": 1}",
     "s.toml:1: unknown setting '\"text.foreground\"': in JSON a dotted key is written nested, as "
     "{\"text\":{\"foreground\":...}}"},
    {"json_line_of_show", "{\"file\":\"A\",\"file_bytes\":\"QQ==\",\"settings\":{\"grouped-hex\":true}}\n", ""},
    {"json_line_of_the_factory", "{\"factory\":true,\"settings\":{\"grouped-hex\":true}}\n", ""},
    {"json_line_of_a_failure", "{\"file\":\"A\",\"exit\":4,\"error\":\"No such file or directory\"}\n",
     "s.toml:1: the line of a file that failed (No such file or directory), which holds no settings"},
    {"json_setting_after_settings",
     "{\"settings\":{\"text\":{\"foreground\":\"Blue\"}},\n\"text\":{\"foreground\":\"Red\"}}",
     "s.toml:2: not a JSON settings object: \"text.foreground\" stands beside \"settings\""},
    {"json_setting_before_settings", "{\"alpha-filter\":true,\"settings\":{\"grouped-hex\":true}}",
     "s.toml:1: not a JSON settings object: \"alpha-filter\" stands beside \"settings\""},
    {"json_beside_empty_settings", "{\"settings\":{},\"grouped-hex\":true}", "\"grouped-hex\" stands beside"},
    {"json_apply_line_beside", "{\"file\":\"A\",\"changed\":true,\"settings\":{\"grouped-hex\":true}}",
     "\"changed\" stands beside \"settings\""},
    {"json_settings_no_object", "{\"settings\":5}", "\"settings\" holds no object of settings"},
    {"json_empty", "  {}\n", "s.toml: holds no setting"},
    {"json_unknown_key_line", "{\n\"grouped-hex\": true,\n\"hex\": 1}", "s.toml:3: unknown setting 'hex'"},
    {"json_twice", "{\"grouped-hex\": true, \"grouped-hex\": false}", "s.toml:1: not a JSON settings object"},
    {"json_fraction", "{\"text\": {\"foreground\": 1.5}}", "bad value 1.5"},
    {"json_whole_as_fraction", "{\"text\": {\"foreground\": 200.0, \"background\": 5e0}}", ""},
    {"json_whole_beyond_a_byte", "{\"text\": {\"foreground\": 2.56e2}}", "bad value 256 for"},
    {"json_null", "{\"grouped-hex\": null}", "null is no value"},
    {"json_after", "{\"grouped-hex\": true} x", "more after the settings object"},
    {"json_not_utf8", "{\"grouped-hex\": \"\xFF\"}", "not UTF-8"},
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
  // Acceptance needs its own branch: searching for an empty string succeeds in any message, so a
  // wrongly refused file would pass the find below.
  if (std::string(c.Error).empty()) {
    EXPECT_EQ(parsed.Error, "");
  } else {
    EXPECT_NE(parsed.Error.find(c.Error), std::string::npos) << parsed.Error;
    EXPECT_TRUE(parsed.Values.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFile, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<FileCase>& p) { return std::string(p.param.Name); });

// The parser's faults in the program's words, and the hints for the slips
// that the parser's own words would send the wrong way.
const FileCase kFaults[] = {
    {"nested_deep",
     "text.foreground = [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
     "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
     "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\n",
     "values nested too deep"},
    {"ends_in_a_string", "text.foreground = \"", "the text ends inside a value"},
    {"ends_in_a_list", "text.foreground = [1,", "the text ends inside a value"},
    {"long_number", "text.foreground = 1111111111111111111111111111111111111111111111111111111111111111111111\n",
     "a number TOML does not read; a setting takes a whole number 0 to 255"},
    {"beyond_64_bits", "text.foreground = 99999999999999999999\n", "a number TOML does not read"},
    {"leading_zero", "text.foreground = 07\n", "a number TOML does not read"},
    {"underscores", "text.foreground = 1__2\n", "a number TOML does not read"},
    {"a_date", "text.foreground = 2024-13-01\n", "a date or time TOML does not read"},
    {"unknown_escape", "text.foreground = \"\\q\"\n", "an escape TOML does not know in a string"},
    {"surrogate_escape", "text.foreground = \"\\uD800\"\n", "an escape \\u or \\U that is no character"},
    {"after_a_date", "text.foreground = 1979-05-27T07:32:00Zx\n", "more on the line after its value"},
    {"no_key_part", "text.= 1\n", "no key before ="},
    {"inline_table_open", "text = {foreground = 1\n", "a { } table not closed on its line"},
    {"jq_slurped", "[{\"settings\":{\"grouped-hex\":true}}]\n",
     "s.toml:1:2: not a TOML settings file: a JSON list, not one object (as jq -s writes)"},
    {"jq_slurped_pretty", "[\n  {\n    \"grouped-hex\": true\n  }\n]\n", "a JSON list, not one object"},
    {"jq_slurped_nothing", "[]\n", "s.toml:1:2: not a TOML settings file: a JSON list"},
    // Where the parser's own assertions would stop a build that keeps them.
    {"table_of_no_name", "text.foreground = 1\n[{}]\n",
     "s.toml:2:2: not a TOML settings file: a [table] line without a name"},
    {"array_table_of_no_name", "[[,]]\n", "s.toml:1:3: not a TOML settings file: a [table] line without a name"},
    {"table_of_a_letter_beyond_ascii", "[\xC3\xAB]\nforeground = 1\n",
     "s.toml:1:2: not a TOML settings file: a letter beyond ASCII in a [table] name"},
    {"bom_on_line_two", "text.foreground = 1\n\xEF\xBB\xBFgrouped-hex = true\n",
     "s.toml:2:1: not a TOML settings file: a byte order mark (U+FEFF) inside the text"},
    {"letter_in_a_key", "t\xC3\xABxt.foreground = \"red\"\n",
     "a letter beyond ASCII in the key 't\xC3\xABxt.foreground', which no setting has (did you mean text.foreground?)"},
    {"bare_word_for_a_switch", "snow-checking = bogus\n",
     "a bare word; snow-checking takes true/false, on/off, yes/no or 1/0"},
    {"bare_word_not_a_colour", "[text]\nforeground = gren\n",
     "s.toml:2:14: not a TOML settings file: a bare word; text.foreground takes a colour name, or a number 0 to 255; "
     "a name goes in double quotes (did you mean Green?)"},
    {"bare_switch_word_for_a_colour", "text.foreground = on\n", "a bare word; text.foreground takes a colour name"},
    {"grey", "text.foreground = \"grey\"\n", "(did you mean Light Gray or Dark Gray?)"},
    {"grey_for_a_background", "text.background = \"Grey\"\n", "(did you mean Light Gray?)"},
    {"no_near_colour", "text.foreground = \"purple\"\n", "for text.foreground: a colour name, or a number 0 to 255\n"},
    {"a_table_named_alone", "text = \"red\"\n",
     "unknown setting 'text' (text is a colour's table: text.foreground or text.background)"},
    {"a_part_of_a_setting_without_parts", "overall-background.foreground = \"Red\"\n",
     "(overall-background is a setting of its own, with no keys under it)"},
};

class SettingsFault : public ::testing::TestWithParam<FileCase> {};

TEST_P(SettingsFault, SaidInTheProgramsWords) {
  const FileCase& c = GetParam();
  const auto parsed = ParseSettingsFile(c.Text, "s.toml");
  EXPECT_NE((parsed.Error + "\n").find(c.Error), std::string::npos) << parsed.Error;
  for (const char* library : {"TOML_", "encountered", "numeric value", "expected ", "saw ", "representable",
                              "prohibited", "interpreted", "bare key starting", "Error while"})
    EXPECT_EQ(parsed.Error.find(library), std::string::npos) << parsed.Error;
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FileCase>& p) { return std::string(p.param.Name); });

TEST(SettingsText, GreyIsEitherSpelling) {
  const auto parsed = ParseSettingsFile("text.foreground = \"light grey\"\ntext.background = \"Light Gray\"\n", "s");
  ASSERT_EQ(parsed.Error, "");
  ASSERT_EQ(parsed.Values.size(), 2u);
  EXPECT_EQ(parsed.Values[0].Value, parsed.Values[1].Value);
}

// The parser would follow them all by recursion, and so would the reading
// of its tables.
TEST(SettingsText, AKeyOfManyPartsIsRefusedNotACrash) {
  // Builds a dotted key with the given number of parts, so key(3) is a.a.a.
  const auto key = [](int parts) {
    std::string k = "a";
    for (int i = 1; i < parts; ++i) k += ".a";
    return k;
  };
  const std::string comment = "# " + std::string(1000, '.') + "\n";
  auto parsed = ParseSettingsFile(comment + key(500000) + " = 1\n", "s.toml");
  EXPECT_EQ(parsed.Error, "s.toml:2: not a TOML settings file: a key of more than 256 parts");
  // With b the key has 251 parts, which is within the limit, so it gets as far as the lookup of
  // names. The message then shows just nine of the parts and gives the table's line, not that of
  // b.
  parsed = ParseSettingsFile(comment + "[" + key(250) + "]\nb = 1\n", "s.toml");
  EXPECT_EQ(parsed.Error, "s.toml:2: unknown setting 'a.a.a.a.a.a.a.a.a'");
}

TEST(SettingsText, AMegabyteValueIsCutInTheMessage) {
  const std::string big(1 << 20, 'x');
  const std::string shown = "'" + std::string(64, 'x') + "...'";
  // The cut keeps 64 characters of the value as shown, and its opening double quote is one of
  // them. That leaves 63 x, and the closing quote is lost with the rest.
  EXPECT_EQ(
      ParseSettingsFile("text.foreground = \"" + big + "\"\n", "s").Error,
      "s:1: bad value \"" + std::string(63, 'x') + "... for text.foreground: a colour name, or a number 0 to 255");
  EXPECT_EQ(ParseSettingsFile(big + " = 1\n", "s").Error, "s:1: unknown setting " + shown);
  // The word holds no equals sign, so all of it is the offending text. In the next check only the
  // part after the sign is shown, in single quotes that lie outside the 64 characters.
  EXPECT_EQ(vokconf::ParseAssignmentWord(big).Error, shown + " is not KEY=VALUE");
  EXPECT_EQ(vokconf::ParseAssignmentWord("text.foreground=" + big).Error,
            "bad value " + shown + " for text.foreground: a colour name, or a number 0 to 255");
}

// The file gives the ruler's foreground as 7 and its background as LIGHT_GRAY, and both must end
// as byte 7, whatever the case or the underscore. It does not mention the text background, so that
// keeps the compiled-in 0.
TEST(SettingsText, TablesAndNamesGiveTheSameBytes) {
  config::ConfigRecord r = config::CompiledInRecord();
  vokconf::Apply(ParseSettingsFile(kFiles[1].Text, "s").Values, r);
  EXPECT_EQ(r.At(f::RulerFg), 7);
  EXPECT_EQ(r.At(f::RulerBg), 7);
  EXPECT_EQ(r.At(f::TextFg), 15);
  EXPECT_EQ(r.At(f::TextBg), 0);
}

}  // namespace
