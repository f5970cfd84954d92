/*
 * Checks the menu record without running a menu: the length limit of its texts, the values
 * SetMenuDefaults writes, and the search for the first capital of an item. The defaults are tested
 * once for a colour and once for a monochrome screen, because the colours chosen depend on the
 * screen's segment.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/screen.h"
#include "menu/menu_record.h"

namespace {

// Covers the title and item 30, the highest item these tests use; 45 characters go in and the
// first 40 stay.
TEST(MenuText, LongerTextIsCutToFortyCharacters) {
  const std::string text(45, 'x');
  menu::MenuRecord m;
  m.Title = text;
  m.Item(30) = text;
  EXPECT_EQ(m.Title.View(), text.substr(0, 40));
  EXPECT_EQ(m.Item(30).size(), 40u);
}

// The screen segment given and the five colours expected for it.
struct DefaultColours {
  uint16_t Segment;
  uint8_t SelectedFg, SelectedBg, NormalFg, NormalBg, FrameFg;
};

class MenuDefaults : public testing::TestWithParam<DefaultColours> {};

// Every field first gets a value unlike its default, so one that SetMenuDefaults leaves alone is
// noticed.
TEST_P(MenuDefaults, SetsEveryFieldButLaterItems) {
  const DefaultColours& c = GetParam();
  const kit::Screen screen(25, c.Segment);
  menu::MenuRecord m;
  m.Title = "t";
  m.Subtitle = "s";
  for (int i = 1; i <= 30; ++i) m.Item(i) = "kept " + std::to_string(i);
  m.ItemCount = 12;
  m.ItemsPerRow = 3;
  m.PrefixStyle = 4;
  m.Left = 7;
  m.Top = 8;
  m.FrameStyle = 2;
  m.Margin = 9;
  m.EscAllowed = false;
  m.MoveHook = [](uint8_t&, int16_t, int16_t& rc) { rc = 99; };
  m.SelectedFg = m.SelectedBg = m.NormalFg = m.NormalBg = m.FrameFg = 3;

  menu::SetMenuDefaults(m, screen);

  EXPECT_TRUE(m.Title.empty());
  EXPECT_TRUE(m.Subtitle.empty());
  EXPECT_TRUE(m.Item(1).empty());
  // Only item 1 is cleared; the old texts of the others stay, hidden by an ItemCount of 0.
  for (int i = 2; i <= 30; ++i) EXPECT_EQ(m.Item(i).View(), "kept " + std::to_string(i));
  EXPECT_EQ(m.ItemCount, 0);
  EXPECT_EQ(m.ItemsPerRow, 1);
  EXPECT_EQ(m.PrefixStyle, 1);
  EXPECT_EQ(m.Left, 0);
  EXPECT_EQ(m.Top, 0);
  EXPECT_EQ(m.FrameStyle, 5);
  EXPECT_EQ(m.Margin, 5);
  EXPECT_TRUE(m.EscAllowed);
  uint8_t key = 13;
  int16_t rc = 0;
  // Called without a check for an empty hook, so the defaults must store one that can be called.
  // It also has to replace the hook above, which would set rc to 99.
  m.MoveHook(key, 1, rc);
  EXPECT_EQ(rc, 0) << "the default hook must do nothing";
  EXPECT_EQ(key, 13);
  EXPECT_EQ(m.SelectedFg, c.SelectedFg);
  EXPECT_EQ(m.SelectedBg, c.SelectedBg);
  EXPECT_EQ(m.NormalFg, c.NormalFg);
  EXPECT_EQ(m.NormalBg, c.NormalBg);
  EXPECT_EQ(m.FrameFg, c.FrameFg);
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuDefaults,
                         testing::Values(DefaultColours{kit::ColourSegment, 15, 4, 7, 1, 12},
                                         DefaultColours{kit::MonochromeSegment, 15, 0, 7, 0, 15}),
                         [](const testing::TestParamInfo<DefaultColours>& p) {
                           return p.param.Segment == kit::MonochromeSegment ? "Mono" : "Colour";
                         });

// Positions count from 1, and 0 with a null character means no capital: "a Zoo Bar" gives 3 and Z,
// not the later B.
TEST(FirstCapital, OnlyTheCapitalsAToZCount) {
  struct Case {
    std::string_view text;
    uint8_t position;
    char capital;
  };
  const Case cases[] = {
      {"", 0, '\0'},
      {"no capitals 123", 0, '\0'},
      {"\x8E\x9A accented capitals", 0, '\0'},  // code page 437 A and U with diaeresis
      {"Quit", 1, 'Q'},
      {"a Zoo Bar", 3, 'Z'},
      {"1 [@]Z", 6, 'Z'},  // '@' and '[' sit either side of A..Z
  };
  for (const Case& c : cases) {
    EXPECT_EQ(menu::FirstCapitalPosition(c.text), c.position) << c.text;
    EXPECT_EQ(menu::FirstCapital(c.text), c.capital) << c.text;
  }
}

}  // namespace
