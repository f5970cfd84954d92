#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kit/screen.h"
#include "kit/scripted_keys.h"
#include "menu/menu_record.h"
#include "menu_fixture.h"

namespace {

const std::vector<std::string> MainItems = {"Color Selections", "Operating Selections", "Factory Settings",
                                            "Quit - Save Changes", "Quit - Abandon Changes"};
const std::string MainTitle = "VOKSETUP  v1.55 Main Menu";
const std::string Forty = "abcdefghijabcdefghijabcdefghijabcdefghij";

std::vector<std::string> Copies(int n, const std::string& text) { return std::vector<std::string>(size_t(n), text); }

// Filled by position, so the field order matters. In MainMenuWorkedExample the longest item has 22
// letters and its "E " makes 24; with marker, two margins of 2 and the frame the box is 31 columns
// wide, centred in 25 to 55. From row 5 come 3 heading rows, a blank, 5 items, a blank and the
// bottom edge, which ends it in row 15.
struct LayoutOut {
  int itemWidth, perRow, count, prefix, frame, left, right, top, bottom, headingRows;
  std::string first, last;  // items 1 and ItemCount as laid out; empty: not checked
  int margin = -1;          // -1: not checked
};

struct LayoutCase {
  const char* name;
  menutest::MenuFields in;
  LayoutOut out;
};

// clang-format off
const LayoutCase LayoutCases[] = {
    {"MainMenuWorkedExample",
     {.items = MainItems, .prefix = 2, .margin = 2, .top = 5, .title = MainTitle},
     {24, 1, 5, 2, 5, 25, 55, 5, 15, 3, "A Color Selections      ", "E Quit - Abandon Changes"}},
    {"TenItemsTakeFunctionKeyPrefixes",
     {.items = Copies(10, "x")},
     {5, 1, 10, 3, 5, 31, 48, 6, 19, 1, "F1  x", "F10 x"}},
    {"NineItemsOfStyle3",
     {.items = Copies(9, "x"), .prefix = 3},
     {4, 1, 9, 3, 5, 32, 48, 7, 19, 1, "F1 x", "F9 x"}},
    {"ElevenItemsOfStyle3TakeLetters",
     {.items = Copies(11, "x"), .prefix = 3},
     {3, 1, 11, 2, 5, 32, 47, 6, 20, 1, "A x", "K x"}},
    {"TwentySixItemsTakeLettersToZ",
     {.items = Copies(26, "x"), .perRow = 2},
     {3, 2, 26, 2, 5, 30, 49, 5, 21, 1, "A x", "Z x"}},
    {"TwentySevenItemsNoPrefixNorHotKeys",
     {.items = Copies(27, "x"), .perRow = 3, .prefix = 4},
     {1, 3, 27, 0, 5, 31, 48, 7, 19, 1, "x", "x"}},
    {"PrefixStyleOver4CountsAs0",
     {.items = Copies(3, "x"), .prefix = 5},
     {1, 1, 3, 0, 5, 33, 46, 10, 16, 1, "x", "x"}},
    {"PrefixCutsTheTextToForty",
     {.items = {Forty, "x"}},
     {40, 1, 2, 1, 5, 14, 66, 10, 15, 1, "1 " + Forty.substr(0, 38), "2 x" + std::string(37, ' ')}},
    {"ThreePerRowCutToTwentyOne",
     {.items = {"abcdefghijklmnopqrstuv", "b", "c"}, .perRow = 3, .prefix = 0, .frame = 1},
     {21, 3, 3, 0, 1, 1, 78, 11, 15, 1, "abcdefghijklmnopqrstu", "c" + std::string(20, ' ')}},
    {"ThirtyWideItemsDropToTwoPerRow",
     {.items = {std::string(30, 'a'), "b", "c"}, .perRow = 3, .prefix = 0, .frame = 1},
     {30, 2, 3, 0, 1, 3, 76, 11, 16, 1, std::string(30, 'a'), "c" + std::string(29, ' ')}},
    {"BoxPastColumn80MovesLeft",
     {.items = MainItems, .prefix = 2, .margin = 2, .left = 60, .top = 5, .title = MainTitle},
     {24, 1, 5, 2, 5, 50, 80, 5, 15, 3, "", ""}},
    {"BoxPastTheLastRowMovesUp",
     {.items = Copies(7, "x"), .prefix = 0, .frame = 1, .top = 20},
     {1, 1, 7, 0, 1, 33, 46, 15, 25, 1, "", ""}},
    {"ThirtyItemsCutToTwentyOneOn25Rows",
     {.items = Copies(30, "x"), .frame = 1},
     {1, 1, 21, 0, 1, 33, 46, 1, 25, 1, "x", "x"}},
    {"ThirtyItemsCutToTwentyOn24Rows",
     {.items = Copies(30, "x"), .frame = 1, .rows = 24},
     {1, 1, 20, 0, 1, 33, 46, 1, 24, 1, "x", "x"}},
    {"LowestShadowedMenuOn25Rows",
     {.items = MainItems, .prefix = 2, .margin = 2, .top = 255, .title = MainTitle},
     {24, 1, 5, 2, 5, 25, 55, 14, 24, 3, "", ""}},
    {"LowestShadowedMenuOn24Rows",
     {.items = MainItems, .prefix = 2, .margin = 2, .top = 255, .title = MainTitle, .rows = 24},
     {24, 1, 5, 2, 5, 25, 55, 13, 23, 3, "", ""}},
    {"PerRow0CountsAs1AndFrameStyle12As0",
     {.items = Copies(2, "x"), .perRow = 0, .prefix = 0, .frame = 12},
     {1, 1, 2, 0, 0, 34, 46, 12, 15, 1, "", ""}},
    {"CentredBoxOf79ColumnsStartsInColumn1",
     {.items = {Forty}, .prefix = 0, .margin = 19, .frame = 0},
     {40, 1, 1, 0, 0, 1, 80, 12, 14, 1, Forty, Forty}},
    {"FramedBoxOf79ColumnsStartsInColumn1",
     {.items = {Forty}, .prefix = 0, .margin = 19},
     {39, 1, 1, 0, 5, 1, 80, 11, 15, 1, Forty.substr(0, 39), ""}},
    {"HugeMarginGivesWay",
     {.items = {"x"}, .prefix = 0, .margin = 255},
     {1, 1, 1, 0, 5, 1, 80, 11, 15, 1, "", "", 38}},
    {"HugeMarginWithoutFrame",
     {.items = {"x"}, .prefix = 0, .margin = 200, .frame = 0},
     {1, 1, 1, 0, 0, 1, 79, 12, 14, 1, "", "", 38}},
    {"CountOver30ReadsOnly30",
     {.items = Copies(30, "x"), .count = 500, .perRow = 2, .frame = 1},
     {1, 2, 30, 0, 1, 32, 47, 4, 22, 1, "", ""}},
    {"NegativeCountMeansNoItems",
     {.items = {"x"}, .count = -3, .title = "T"},
     {0, 1, 0, 1, 5, 34, 46, 10, 15, 3, "", ""}},
    {"PerRow255OfEmptyItemsFitsTheScreen",
     {.items = Copies(30, ""), .perRow = 255},
     {0, 68, 30, 0, 5, 1, 80, 11, 15, 1, "", ""}},
    {"HeadingsTallerThanTheScreenKeepRow1",
     {.items = Copies(2, "x"), .title = "T", .subtitle = "S", .rows = 3},
     {3, 1, 0, 1, 5, 32, 47, 1, 7, 4, "", ""}},
};
// clang-format on

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, Places) {
  const menutest::MenuFields& in = GetParam().in;
  const LayoutOut& out = GetParam().out;
  const kit::Screen screen(in.rows);
  menu::MenuRecord m = menutest::MenuWith(screen, in);

  menu::MenuLayout layout;
  menu::LayOutMenu(m, in.rows, layout);

  EXPECT_EQ(layout.ItemWidth, out.itemWidth);
  EXPECT_EQ(m.ItemsPerRow, out.perRow);
  EXPECT_EQ(m.ItemCount, out.count);
  EXPECT_EQ(m.PrefixStyle, out.prefix);
  EXPECT_EQ(m.FrameStyle, out.frame);
  EXPECT_EQ(m.Left, out.left);
  EXPECT_EQ(layout.Right, out.right);
  EXPECT_EQ(m.Top, out.top);
  EXPECT_EQ(layout.Bottom, out.bottom);
  EXPECT_EQ(layout.HeadingRows, out.headingRows);
  if (!out.first.empty()) {
    EXPECT_EQ(m.Item(1).View(), out.first);
  }
  if (!out.last.empty()) {
    EXPECT_EQ(m.Item(m.ItemCount).View(), out.last);
  }
  if (out.margin >= 0) {
    EXPECT_EQ(m.Margin, out.margin);
  }
  for (int i = 1; i <= m.ItemCount; ++i) EXPECT_EQ(m.Item(i).size(), layout.ItemWidth) << "item " << i;
}

INSTANTIATE_TEST_SUITE_P(Menu, Layout, testing::ValuesIn(LayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& c) { return c.param.name; });

// Records with every field at random values of its type, laid out, drawn and
// driven: the box stays on the screen, nothing is written outside it and its
// shadow, and every run ends.
TEST(LayOutMenuAnyRecord, StaysOnTheScreenAndEnds) {
  // The fixed seed makes a failing run repeatable with the same build; the trace below gives its
  // number.
  std::mt19937 rng(20240501);
  // One draw in four is limited to 0 to 11, so that the small style numbers turn up far more often
  // than in evenly spread bytes.
  auto byte = [&] { return static_cast<uint8_t>(rng() % 4 == 0 ? rng() % 12 : rng() % 256); };
  const int rowChoices[] = {1, 2, 5, 12, 24, 25, 50};
  for (int run = 0; run < 4000; ++run) {
    const int rows = rowChoices[rng() % 7];
    kit::Screen screen(rows, rng() % 2 ? kit::ColourSegment : kit::MonochromeSegment);
    screen.Clear(0x5A);
    menu::MenuRecord m;
    menu::SetMenuDefaults(m, screen);
    for (int i = 1; i <= 30; ++i) m.Item(i) = std::string(rng() % 45, static_cast<char>('A' + rng() % 60));
    m.Title = std::string(rng() % 45, 't');
    m.Subtitle = std::string(rng() % 3 == 0 ? rng() % 45 : 0, 's');
    // One count in three is any 16-bit value, negative ones included. The others run from 0 to 31,
    // one past the 30 items a record holds.
    m.ItemCount = static_cast<int16_t>(rng() % 3 == 0 ? static_cast<int16_t>(rng()) : static_cast<int16_t>(rng() % 32));
    m.ItemsPerRow = byte();
    m.PrefixStyle = byte();
    m.Left = byte();
    m.Top = byte();
    m.FrameStyle = byte();
    m.Margin = byte();
    m.SelectedFg = byte(), m.SelectedBg = byte(), m.NormalFg = byte(), m.NormalBg = byte(), m.FrameFg = byte();
    m.EscAllowed = rng() % 2;
    const int16_t startPick = rng() % 3 == 0 ? static_cast<int16_t>(rng()) : static_cast<int16_t>(rng() % 32);
    SCOPED_TRACE("run " + std::to_string(run));

    // The copy gives the limits to check against, while ShowMenu below gets the raw record and has
    // to lay it out itself.
    menu::MenuRecord copy = m;
    menu::MenuLayout layout;
    menu::LayOutMenu(copy, rows, layout);
    ASSERT_GE(copy.ItemCount, 0);
    ASSERT_LE(copy.ItemCount, 30);
    ASSERT_GE(copy.ItemsPerRow, 1);
    ASSERT_LE(layout.ItemWidth, 40);
    ASSERT_GE(copy.Left, 1);
    ASSERT_LE(layout.Right, 80);
    ASSERT_LT(copy.Left, layout.Right);
    ASSERT_GE(copy.Top, 1);
    const bool shadowed = copy.FrameStyle >= 5 && copy.FrameStyle <= 9;
    const int lastRow = layout.Bottom + (shadowed ? 1 : 0);
    // With no items left the headings alone may be taller than the screen: the table has a box
    // that ends in row 7 of 3. A menu with items must fit, including the row for its shadow.
    if (copy.ItemCount > 0) {
      ASSERT_LE(lastRow, rows);
    }

    const kit::Screen before = screen;
    std::vector<uint8_t> codes;
    // Up to eleven arbitrary codes, some of which may end the menu early, with Enter last for the
    // runs they don't end.
    for (int k = static_cast<int>(rng() % 12); k > 0; --k) codes.push_back(static_cast<uint8_t>(rng()));
    codes.push_back(kit::key::Enter);
    kit::ScriptedKeys keys(codes);
    int16_t pick = startPick, escaped = -1;
    menu::ShowMenu(screen, keys, m, false, pick, escaped);
    // Whatever the starting pick, even a negative one, the menu must end on an existing item, or
    // on 0 if it has none.
    if (copy.ItemCount > 0) {
      ASSERT_GE(pick, 1);
      ASSERT_LE(pick, copy.ItemCount);
    } else {
      ASSERT_EQ(pick, 0);
    }
    for (int y = 1; y <= rows; ++y)
      for (int x = 1; x <= kit::ScreenColumns; ++x) {
        // Column Left - 1 is allowed for the shadow, whether or not the style has one. Outside
        // this area both character and attribute must be as they were before the menu.
        const bool inBox = x >= copy.Left - 1 && x <= layout.Right && y >= copy.Top && y <= lastRow;
        if (!inBox) {
          ASSERT_EQ(screen.At(x, y), before.At(x, y)) << "cell " << x << "," << y;
        }
      }
  }
}

}  // namespace
