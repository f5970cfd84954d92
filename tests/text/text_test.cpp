/*
 * Checks four text helpers against tables of inputs and exact results: making a name printable,
 * cutting a name to 79 bytes, reading an address and recognising a UTF-8 codeset name. The two
 * name tests share one case type, whose flag says whether the bytes are to be read as UTF-8. Each
 * table runs through one loop, and the label streamed after the check tells which case failed.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/text.h"

namespace {

// A name given, whether the terminal takes UTF-8, and what must come out.
struct NameCase {
  const char* What;
  std::string In;
  bool Utf8;
  std::string Out;
};

TEST(PrintableName, ControlCharactersBecomeQuestionMarks) {
  // A malformed sequence gives one question mark for each of its bytes (two for the overlong
  // slash, three for the surrogate), while a well-formed two-byte control gives one in all.
  const NameCase cases[] = {
      {"plain", "VOK.EXE", true, "VOK.EXE"},
      {"a title sequence", "/x\x1B]2;TITLE\a", true, "/x?]2;TITLE?"},
      {"tab, newline, DEL", "a\tb\nc\x7F", false, "a?b?c?"},
      {"letters of other scripts kept", "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80", true,
       "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80"},
      {"C1 control as UTF-8 (CSI)",
       "a\xC2\x9B"
       "31m",
       true, "a?31m"},
      {"no-break space is no control",
       "a\xC2\xA0"
       "b",
       true,
       "a\xC2\xA0"
       "b"},
      {"lone continuation byte",
       "a\x9B"
       "b",
       true, "a?b"},
      {"overlong slash",
       "a\xC0\xAF"
       "b",
       true, "a??b"},
      {"surrogate", "\xED\xA0\x80", true, "???"},
      {"cut-off sequence at the end", "a\xE4\xB8", true, "a??"},
      {"beyond Unicode", "\xF4\x90\x80\x80", true, "????"},
      {"8-bit controls outside UTF-8 too",
       "a\x9B"
       "b\xE9",
       false, "a?b\xE9"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::PrintableName(c.In, c.Utf8), c.Out) << c.What;
}

TEST(CutName, NeverSplitsACharacter) {
  // With 77 letters in front, a two-byte letter ends at byte 79 and fits; with 78 it would end at
  // 80, so it is dropped whole.
  const std::string a78(78, 'a'), a77(77, 'a'), a76(76, 'a');
  const NameCase cases[] = {
      {"short", "VOK.EXE", true, "VOK.EXE"},
      {"exactly 79", a78 + "b", true, a78 + "b"},
      {"ASCII cut at 79", std::string(100, 'n'), true, std::string(79, 'n')},
      {"two-byte letter across the cut",
       a78 + "\xC3\xA9"
             "z",
       true, a78},
      {"two-byte letter just fits",
       a77 + "\xC3\xA9"
             "z",
       true, a77 + "\xC3\xA9"},
      {"four-byte letter across the cut", a76 + "\xF0\x9F\x98\x80", true, a76},
      {"outside UTF-8 bytes are cut anywhere", a78 + "\xC3\xA9", false, a78 + "\xC3"},
      {"stray continuation bytes are no character", a76 + "\x80\x80\x80\x80", true, a76 + "\x80\x80\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::CutName(c.In, 79, c.Utf8), c.Out) << c.What;
}

TEST(ConvertAddress, DecimalOrDollarHexWithinThirtyTwoBits) {
  struct Case {
    const char* Text;
    int32_t Value;
  };
  // Eight hex digits are a bit pattern, so $FFFFFFFF is -1, but decimal 2147483648 is out of
  // range. What cannot be read gives 0, the same as a real "0".
  const Case cases[] = {
      {"0", 0},
      {"1234", 1234},
      {"+1234", 1234},
      {"-16", -16},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"-2147483648", INT32_MIN},
      {"$100000000", 0},
      {"", 0},
      {"+", 0},
      {"$", 0},
      {"12a", 0},
      {"0x10", 0},
      {"$G", 0},
      {"--1", 0},
      {"99999999999999999999", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(text::ConvertAddress(c.Text), c.Value) << c.Text;
}

TEST(Utf8Codeset, AnySpellingOfUtf8AndNothingElse) {
  for (const char* yes : {"UTF-8", "utf8", "UTF8", "utf_8"}) EXPECT_TRUE(text::Utf8Codeset(yes)) << yes;
  for (const char* no : {"ANSI_X3.4-1968", "ISO-8859-1", "UTF-16", ""}) EXPECT_FALSE(text::Utf8Codeset(no)) << no;
  EXPECT_FALSE(text::Utf8Codeset(nullptr));
}

}  // namespace
