#include <gtest/gtest.h>

#include "config/config_record.h"

namespace {

namespace f = config::field;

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
  size_t next = 0;
  for (const Row& row : kLayout) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(row.Field.Offset, row.Offset);
    EXPECT_EQ(row.Field.Width, row.Width);
    EXPECT_EQ(row.Field.Offset, next) << "fields must follow each other without gaps";
    next = row.Field.Offset + row.Field.Width;
    if (row.Factory >= 0) {
      EXPECT_EQ(factory.At(row.Field), row.Factory);
    }
  }
  EXPECT_EQ(next, config::RecordSize);
}

TEST(ConfigRecord, FactorySignatureAndRecognisableOpaqueFields) {
  const auto& r = config::CompiledInRecord();
  EXPECT_EQ(r[0], 12);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r.Bytes[1]), 12), "VOCOLORTABLE");
  EXPECT_TRUE(config::HasSignatureAt(r.Bytes.data()));
  // Opaque fields are non-zero everywhere, so a test can tell where a byte came from.
  for (auto field : {f::OpaqueBytes, f::OpaqueWord, f::OpaqueText30, f::OpaqueText55})
    for (size_t i = 0; i < field.Width; ++i) EXPECT_NE(r[field.Offset + i], 0) << field.Offset + i;
  EXPECT_LE(r.At(f::OpaqueText30), 30);
  EXPECT_LE(r.At(f::OpaqueText55), 55);
}

TEST(ConfigRecord, CopyAndCompareCoverExactly137Bytes) {
  uint8_t buffer[config::RecordSize + 2];
  std::fill(std::begin(buffer), std::end(buffer), 0xEE);
  config::CompiledInRecord().CopyTo(buffer + 1);
  EXPECT_EQ(buffer[0], 0xEE);
  EXPECT_EQ(buffer[config::RecordSize + 1], 0xEE);
  EXPECT_TRUE(config::CompiledInRecord().SameAs(buffer + 1));
  buffer[config::RecordSize] ^= 1;  // the last byte counts
  EXPECT_FALSE(config::CompiledInRecord().SameAs(buffer + 1));
  config::ConfigRecord copy;
  copy.CopyFrom(buffer + 1);
  EXPECT_EQ(copy[136], buffer[config::RecordSize]);
}

}  // namespace
