#include <gtest/gtest.h>

#include <string>

#include "text/utf8.h"

namespace {

// Bytes, and the length and code point the decoder must find at their start
// (length 0: no character begins there).
struct DecodeCase {
  const char* What;
  std::string In;
  size_t Length;
  char32_t Code;
};

TEST(Utf8SequenceAt, TakesEveryCharacterAndRefusesEveryMalformedSequence) {
  const DecodeCase cases[] = {
      {"ASCII", "A", 1, U'A'},
      {"NUL", std::string(1, '\0'), 1, 0},
      {"smallest two-byte", "\xC2\x80", 2, 0x80},
      {"largest two-byte", "\xDF\xBF", 2, 0x7FF},
      {"smallest three-byte", "\xE0\xA0\x80", 3, 0x800},
      {"last before the surrogates", "\xED\x9F\xBF", 3, 0xD7FF},
      {"first after the surrogates", "\xEE\x80\x80", 3, 0xE000},
      {"largest three-byte", "\xEF\xBF\xBF", 3, 0xFFFF},
      {"smallest four-byte", "\xF0\x90\x80\x80", 4, 0x10000},
      {"last code point", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"only the first character is read", "\xC3\xA9z", 2, 0xE9},
      {"overlong slash in two", "\xC0\xAF", 0, 0},
      {"overlong in two, largest", "\xC1\xBF", 0, 0},
      {"overlong in three", "\xE0\x9F\xBF", 0, 0},
      {"overlong in four", "\xF0\x8F\xBF\xBF", 0, 0},
      {"first surrogate", "\xED\xA0\x80", 0, 0},
      {"last surrogate", "\xED\xBF\xBF", 0, 0},
      {"just past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
      {"lead byte past Unicode", "\xF5\x80\x80\x80", 0, 0},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", 0, 0},
      {"lone continuation byte", "\x80", 0, 0},
      {"0xFF", "\xFF", 0, 0},
      {"two-byte cut short", "\xC3", 0, 0},
      {"three-byte cut short", "\xE2\x94", 0, 0},
      {"four-byte cut short", "\xF0\x9F\x98", 0, 0},
      {"continuation replaced by ASCII", "\xE2\x94z", 0, 0},
      {"continuation replaced by a lead", "\xC3\xC3\xA9", 0, 0},
  };
  for (const auto& c : cases) {
    char32_t code = 0xDEAD;
    EXPECT_EQ(text::Utf8SequenceAt(c.In, 0, code), c.Length) << c.What;
    if (c.Length != 0) {
      EXPECT_EQ(code, c.Code) << c.What;
    }
  }
}

TEST(Utf8SequenceAt, NeverReadsPastTheEnd) {
  // A lead byte at the end of a view whose bytes go on beyond it.
  const std::string whole = "a\xE2\x94\x80";
  char32_t code = 0;
  EXPECT_EQ(text::Utf8SequenceAt(std::string_view(whole).substr(0, 3), 1, code), 0u);
  EXPECT_EQ(text::Utf8SequenceAt(whole, 1, code), 3u);
  EXPECT_EQ(code, 0x2500u);
}

TEST(FirstNonUtf8, FindsTheFirstBadByte) {
  EXPECT_EQ(text::FirstNonUtf8(""), std::string_view::npos);
  EXPECT_EQ(text::FirstNonUtf8("plain \xE2\x94\x80 \xF0\x9F\x98\x80"), std::string_view::npos);
  EXPECT_EQ(text::FirstNonUtf8("ab\xC0\xAF"), 2u);
  EXPECT_EQ(text::FirstNonUtf8("\xC3\xA9\xED\xA0\x80"), 2u);
  EXPECT_EQ(text::FirstNonUtf8("abc\xE2\x94"), 3u);
}

TEST(EncodeUtf8, GivesTheShortestFormAndRoundTrips) {
  const struct {
    char32_t Code;
    std::string Bytes;
  } cases[] = {
      {0x00, std::string(1, '\0')},   {0x7F, "\x7F"},           {0x80, "\xC2\x80"},       {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},        {0x2500, "\xE2\x94\x80"}, {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    std::string out = "x";
    text::AppendUtf8(out, c.Code);
    EXPECT_EQ(out, "x" + c.Bytes) << std::hex << static_cast<uint32_t>(c.Code);
    char32_t back = 0;
    EXPECT_EQ(text::Utf8SequenceAt(c.Bytes, 0, back), c.Bytes.size());
    EXPECT_EQ(back, c.Code);
  }
}

}  // namespace
