#include <gmock/gmock.h>

#include <string>

#include "fixture.h"

namespace screens_test {
namespace {

namespace f = config::field;

struct OptionRow {
  char Letter;
  config::Field Flag;
  const char* Label;
};

// Menu order against record order.
// clang-format off
const OptionRow kOptions[] = {
    {'A', f::AlphaFilter, "Alpha Filter         "},
    {'B', f::GroupedHex, "Grouped Hex          "},
    {'C', f::DecimalAddresses, "Decimal Addresses    "},
    {'D', f::ExactSearchMatching, "Exact Search Matching"},
    {'E', f::ReversePresentation, "Reverse Presentation "},
    {'F', f::ReuseFindStrings, "Reuse find strings   "},
    {'G', f::AutoWriteEdits, "Auto Write Edits     "},
    {'H', f::EbcdicTranslation, "EBCDIC Translation   "},
    {'I', f::SnowChecking, "Snow Checking        "},
};
// clang-format on

TEST_F(ScreensTest, OptionTextsShowTheRecordAsTheScreenOpens) {
  const uint8_t values[] = {0, 1, 2, 255, 0, 1, 0, 7, 0};
  for (size_t i = 0; i < std::size(kOptions); ++i) working.At(kOptions[i].Flag) = values[i];
  Press({Escape});
  screens::OperatingSelections(ctx);
  for (size_t i = 0; i < std::size(kOptions); ++i)
    EXPECT_EQ(menus.OperatingMenu.Items[i].View(),
              std::string(kOptions[i].Label) + (values[i] == 0 ? "  Off" : "  On "));
  EXPECT_EQ(working.At(f::ReuseFindStrings), 1);
}

TEST_F(ScreensTest, EachOptionSwitchesOnlyItsOwnByte) {
  for (const OptionRow& option : kOptions) {
    SCOPED_TRACE(option.Label);
    for (const uint8_t before : {uint8_t{0}, uint8_t{1}}) {
      working = testdata::DistinctRecord();
      working.At(option.Flag) = before;
      config::ConfigRecord expected = working;
      expected.At(option.Flag) = before == 0 ? 1 : 0;
      Press({static_cast<uint8_t>(option.Letter), Escape});
      screens::OperatingSelections(ctx);
      EXPECT_EQ(working, expected);
    }
  }
}

// The screen row that shows the given item text.
std::string RowShowing(const kit::Screen& s, const std::string& text) {
  for (int y = 1; y <= s.ScreenRows(); ++y) {
    std::string row = Text(s, 1, 80, y);
    if (row.find(text) != std::string::npos) return row;
  }
  return "(not shown)";
}

TEST_F(ScreensTest, AnyNonZeroByteIsOnAndSwitchesToOffThenOn) {
  working.At(f::SnowChecking) = 2;
  // Item 9, then Enter on the item the menu reopens on.
  Press({'I', Enter, Escape});
  screens::OperatingSelections(ctx);
  ASSERT_EQ(moments.size(), 3u);
  const uint8_t held[] = {2, 0, 1};
  const char* const shown[] = {"I Snow Checking          On ", "I Snow Checking          Off",
                               "I Snow Checking          On "};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(moments[i].Record.At(f::SnowChecking), held[i]);
    EXPECT_THAT(RowShowing(moments[i].Screen, "I Snow Checking"), ::testing::HasSubstr(shown[i]));
  }
  EXPECT_EQ(working.At(f::SnowChecking), 1);
}

}  // namespace
}  // namespace screens_test
