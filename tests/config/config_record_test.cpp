/*
 * Checks the 137-byte configuration record and the tables that describe it against expected values
 * written out by hand below. One table walks the raw fields from the first byte to the last, a
 * second lists the text keys, and a third pairs the colour bytes that a menu item edits. The
 * expected tables are matched to the program's own by position, so their row order is part of what
 * is tested. The last tests look at the bytes themselves: the signature, the opaque fields, and
 * copying to and from a plain buffer.
 */
#include <gtest/gtest.h>

#include "config/config_record.h"

namespace {

namespace f = config::field;

// Field is the program's own descriptor, while Offset and Width are plain numbers to hold it
// against. Taking those two from the descriptor as well would make the comparison pass whatever
// the layout was.
struct Row {
  const char* Name;
  config::Field Field;
  size_t Offset;
  size_t Width;
  int Factory;  // -1: opaque, the program's own choice
};

// The layout as the editor defines it; a wrong offset would corrupt its file.
const Row kLayout[] = {
    {"Signature", f::Signature, 0, 13, -1},
    {"OverallBackground", f::OverallBackground, 13, 1, 0},
    {"RulerFg", f::RulerFg, 14, 1, 3},
    {"OpaqueBytes", f::OpaqueBytes, 15, 3, -1},
    {"RulerBg", f::RulerBg, 18, 1, 0},
    {"TextFg", f::TextFg, 19, 1, 7},
    {"OpaqueWord", f::OpaqueWord, 20, 2, -1},
    {"TextBg", f::TextBg, 22, 1, 0},
    {"EditedTextFg", f::EditedTextFg, 23, 1, 15},
    {"EditedTextBg", f::EditedTextBg, 24, 1, 0},
    {"BorderFg", f::BorderFg, 25, 1, 4},
    {"BorderBg", f::BorderBg, 26, 1, 0},
    {"BorderHighlightFg", f::BorderHighlightFg, 27, 1, 12},
    {"BorderHighlightBg", f::BorderHighlightBg, 28, 1, 0},
    {"AddressFg", f::AddressFg, 29, 1, 3},
    {"AddressBg", f::AddressBg, 30, 1, 0},
    {"StatusLineFg", f::StatusLineFg, 31, 1, 0},
    {"StatusLineBg", f::StatusLineBg, 32, 1, 3},
    {"FilenameLineFg", f::FilenameLineFg, 33, 1, 6},
    {"FilenameLineBg", f::FilenameLineBg, 34, 1, 0},
    {"PromptLineFg", f::PromptLineFg, 35, 1, 14},
    {"PromptLineBg", f::PromptLineBg, 36, 1, 0},
    {"HelpScreenFg", f::HelpScreenFg, 37, 1, 7},
    {"HelpScreenBg", f::HelpScreenBg, 38, 1, 0},
    {"CursorPositionFg", f::CursorPositionFg, 39, 1, 0},
    {"CursorPositionBg", f::CursorPositionBg, 40, 1, 7},
    {"EbcdicTranslation", f::EbcdicTranslation, 41, 1, 0},
    {"OpaqueText30", f::OpaqueText30, 42, 31, -1},
    {"AutoWriteEdits", f::AutoWriteEdits, 73, 1, 0},
    {"OpaqueText55", f::OpaqueText55, 74, 56, -1},
    {"SnowChecking", f::SnowChecking, 130, 1, 0},
    {"AlphaFilter", f::AlphaFilter, 131, 1, 0},
    {"GroupedHex", f::GroupedHex, 132, 1, 0},
    {"DecimalAddresses", f::DecimalAddresses, 133, 1, 0},
    {"ExactSearchMatching", f::ExactSearchMatching, 134, 1, 0},
    {"ReversePresentation", f::ReversePresentation, 135, 1, 0},
    {"ReuseFindStrings", f::ReuseFindStrings, 136, 1, 1},
};

TEST(ConfigRecord, LayoutOffsetsWidthsAndFactoryValues) {
  const auto& factory = config::CompiledInRecord();
  // End of the previous field, and so the only offset the next may start at. OpaqueBytes at 15
  // with width 3 gives 18, where RulerBg must begin. This works only while the rows stay in offset
  // order.
  size_t next = 0;
  for (const Row& row : kLayout) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(row.Field.Offset, row.Offset);
    EXPECT_EQ(row.Field.Width, row.Width);
    EXPECT_EQ(row.Field.Offset, next) << "fields must follow each other without gaps";
    next = row.Field.Offset + row.Field.Width;
    // A factory value of 0 is a real expectation and is compared; only the -1 rows are passed
    // over.
    if (row.Factory >= 0) {
      EXPECT_EQ(factory.At(row.Field), row.Factory);
    }
  }
  // The last row ends at 136 + 1 = 137. Bytes added to the record without a row here would fail at
  // this point.
  EXPECT_EQ(next, config::RecordSize);
}

// Rows are compared with config::Settings index by index, so a new setting needs its row at the
// same position, not just anywhere in the list.
struct SettingRow {
  const char* Name;
  size_t Offset;
  config::Kind Type;
  const char* Label;
};

constexpr auto Fg = config::Kind::Foreground;
constexpr auto Bg = config::Kind::Background;
constexpr auto Flag = config::Kind::Flag;

// The text form's keys in the menus' order; a key on the wrong byte would
// make every settings file change the wrong colour.
const SettingRow kSettings[] = {
    {"overall-background", 13, Bg, "Overall Background"},
    {"ruler.foreground", 14, Fg, "Ruler Color"},
    {"ruler.background", 18, Bg, "Ruler Color"},
    {"text.foreground", 19, Fg, "Text Color"},
    {"text.background", 22, Bg, "Text Color"},
    {"edited-text.foreground", 23, Fg, "Edited Text Color"},
    {"edited-text.background", 24, Bg, "Edited Text Color"},
    {"cursor-position.foreground", 39, Fg, "Cursor Position Color"},
    {"cursor-position.background", 40, Bg, "Cursor Position Color"},
    {"border.foreground", 25, Fg, "Border Color"},
    {"border.background", 26, Bg, "Border Color"},
    {"border-highlight.foreground", 27, Fg, "Border Highlight Color"},
    {"border-highlight.background", 28, Bg, "Border Highlight Color"},
    {"address.foreground", 29, Fg, "Address Color"},
    {"address.background", 30, Bg, "Address Color"},
    {"status-line.foreground", 31, Fg, "Status Line Color"},
    {"status-line.background", 32, Bg, "Status Line Color"},
    {"prompt-line.foreground", 35, Fg, "Prompt Line Color"},
    {"prompt-line.background", 36, Bg, "Prompt Line Color"},
    {"filename-line.foreground", 33, Fg, "Filename Line Color"},
    {"filename-line.background", 34, Bg, "Filename Line Color"},
    {"help-screen.foreground", 37, Fg, "Help Screen Color"},
    {"help-screen.background", 38, Bg, "Help Screen Color"},
    {"alpha-filter", 131, Flag, "Alpha Filter"},
    {"grouped-hex", 132, Flag, "Grouped Hex"},
    {"decimal-addresses", 133, Flag, "Decimal Addresses"},
    {"exact-search-matching", 134, Flag, "Exact Search Matching"},
    {"reverse-presentation", 135, Flag, "Reverse Presentation"},
    {"reuse-find-strings", 136, Flag, "Reuse find strings"},
    {"auto-write-edits", 73, Flag, "Auto Write Edits"},
    {"ebcdic-translation", 41, Flag, "EBCDIC Translation"},
    {"snow-checking", 130, Flag, "Snow Checking"},
};

TEST(ConfigRecord, SettingsTableNamesEachByteOnce) {
  // Must stop the test rather than just report, since the loop indexes kSettings by the size of
  // the other table and could read past its end.
  ASSERT_EQ(std::size(kSettings), config::Settings.size());
  for (size_t i = 0; i < config::Settings.size(); ++i) {
    const config::Setting& s = config::Settings[i];
    SCOPED_TRACE(kSettings[i].Name);
    EXPECT_EQ(s.Name, kSettings[i].Name);
    EXPECT_EQ(s.At.Offset, kSettings[i].Offset);
    // An Assignment carries a single uint8_t, so a setting wider than one byte could not be set
    // through it.
    EXPECT_EQ(s.At.Width, 1u);
    EXPECT_EQ(s.Type, kSettings[i].Type);
    EXPECT_EQ(s.Label, kSettings[i].Label);
    // Compares addresses: the lookup has to return the entry in the table itself, not an equal one
    // elsewhere.
    EXPECT_EQ(config::FindSetting(kSettings[i].Name), &s);
  }
  // Lookup takes the whole key exactly as spelled: the part before the dot is not enough, and case
  // counts.
  EXPECT_EQ(config::FindSetting("ruler"), nullptr);
  EXPECT_EQ(config::FindSetting("Ruler.Foreground"), nullptr);
}

// The colour menu's items and the two bytes each one edits; a background
// paired with the wrong foreground would show one role and change another.
TEST(ConfigRecord, RolesPairEachForegroundWithItsOwnBackground) {
  // Offset 0 can stand for "no foreground" because that byte belongs to the signature and is never
  // a colour.
  struct RoleRow {
    const char* Label;
    size_t Fg;  // 0: a background alone
    size_t Bg;
  };
  const RoleRow roles[] = {
      {"Overall Background", 0, 13},      {"Ruler Color", 14, 18},           {"Text Color", 19, 22},
      {"Edited Text Color", 23, 24},      {"Cursor Position Color", 39, 40}, {"Border Color", 25, 26},
      {"Border Highlight Color", 27, 28}, {"Address Color", 29, 30},         {"Status Line Color", 31, 32},
      {"Prompt Line Color", 35, 36},      {"Filename Line Color", 33, 34},   {"Help Screen Color", 37, 38},
  };
  ASSERT_EQ(std::size(roles), config::RoleCount);
  for (size_t i = 0; i < config::RoleCount; ++i) {
    const config::Role& r = config::Roles[i];
    SCOPED_TRACE(roles[i].Label);
    EXPECT_EQ(r.Label, roles[i].Label);
    EXPECT_EQ(r.HasForeground(), roles[i].Fg != 0);
    if (r.HasForeground()) {
      EXPECT_EQ(r.Fg.Offset, roles[i].Fg);
    }
    EXPECT_EQ(r.Bg.Offset, roles[i].Bg);
    // The way back from a background field must reach the same role object.
    EXPECT_EQ(&config::RoleOf(r.Bg), &r);
  }
  // The options follow the roles, in the menu's order.
  ASSERT_EQ(config::OptionCount, 9u);
  // Only the two ends are checked here; they match rows 23 and 31 of kSettings, counted from 0,
  // after the 23 colour rows.
  EXPECT_EQ(config::Option(0).Name, "alpha-filter");
  EXPECT_EQ(config::Option(config::OptionCount - 1).Name, "snow-checking");
}

TEST(ConfigRecord, ColourNamesAsTheListsSpellThem) {
  EXPECT_EQ(config::ColourNames[0], "Black");
  EXPECT_EQ(config::ColourNames[7], "Light Gray");
  EXPECT_EQ(config::ColourNames[8], "Dark Gray");
  EXPECT_EQ(config::ColourNames[13], "Light Magenta");
  EXPECT_EQ(config::ColourNames[15], "White");
}

TEST(ConfigRecord, FactorySignatureAndRecognisableOpaqueFields) {
  const auto& r = config::CompiledInRecord();
  // The signature is a count byte followed by 12 characters, 13 bytes in all. No terminator
  // follows, so the string below is built with an explicit length.
  EXPECT_EQ(r[0], 12);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r.Bytes[1]), 12), "VOCOLORTABLE");
  EXPECT_TRUE(config::HasSignatureAt(r.Bytes.data()));
  // Opaque fields are non-zero everywhere, so a test can tell where a byte came from.
  for (auto field : {f::OpaqueBytes, f::OpaqueWord, f::OpaqueText30, f::OpaqueText55})
    for (size_t i = 0; i < field.Width; ++i) EXPECT_NE(r[field.Offset + i], 0) << field.Offset + i;
  // The limits are one less than the field widths of 31 and 56, leaving room for a count byte in
  // front as in the signature. A larger count would reach into the next field.
  EXPECT_LE(r.At(f::OpaqueText30), 30);
  EXPECT_LE(r.At(f::OpaqueText55), 55);
}

TEST(ConfigRecord, CopyAndCompareCoverExactly137Bytes) {
  // The record goes to indexes 1 to 137, leaving a guard byte at 0 and another at 138 to reveal a
  // copy that writes outside its range.
  uint8_t buffer[config::RecordSize + 2];
  std::fill(std::begin(buffer), std::end(buffer), 0xEE);
  config::CompiledInRecord().CopyTo(buffer + 1);
  EXPECT_EQ(buffer[0], 0xEE);
  EXPECT_EQ(buffer[config::RecordSize + 1], 0xEE);
  EXPECT_TRUE(config::CompiledInRecord().SameAs(buffer + 1));
  // Index 137 of the buffer is record byte 136, ReuseFindStrings. Its factory value 1 becomes 0,
  // so a comparison that stopped one byte short would still report a match.
  buffer[config::RecordSize] ^= 1;  // the last byte counts
  EXPECT_FALSE(config::CompiledInRecord().SameAs(buffer + 1));
  config::ConfigRecord copy;
  // Copies from the altered buffer, so byte 136 must arrive as 0 and not as the factory 1.
  copy.CopyFrom(buffer + 1);
  EXPECT_EQ(copy[136], buffer[config::RecordSize]);
}

}  // namespace
