#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kit/screen.h"
#include "kit/scripted_keys.h"
#include "menu/menu_record.h"
#include "menu_fixture.h"
#include "screen_dump.h"

namespace {

using menutest::Dump;

// The attribute that PutText with foreground 0 and background 7 gives: 7 * 16 + 0 = 0x70. Because
// it differs from a menu's blank cells in character and colour, an untouched cell can be told from
// a drawn blank.
constexpr kit::Cell Background{'.', 0x70};

// Shows the menu in place, ending it with Enter, and leaves it on the screen.
void ShowInPlace(kit::Screen& screen, const menu::MenuRecord& m, int16_t pick) {
  // Enter comes first, so the picture is that of the item passed in. pick is a local copy, so the
  // menu's answer is dropped.
  kit::ScriptedKeys keys{kit::key::Enter};
  int16_t escaped = -1;
  menu::ShowMenu(screen, keys, m, false, pick, escaped);
}

// Twelve rows of characters, then the same rows as two hex digits of attribute per cell. The dump
// covers columns 24 to 55 and rows 5 to 16, one column left of the box and one row below it, to
// include the shadow. In item B's row 08 is shadow, 1E frame, 17 17 margin, 4E the marker, and 24
// cells of 4F the padded text.
const char* const MainMenuGolden =
    " ┌─────────────────────────────┐\n"
    "█│  VOKSETUP  v1.55 Main Menu  │\n"
    "█├─────────────────────────────┤\n"
    "█│                             │\n"
    "█│   A Color Selections        │\n"
    "█│  ■B Operating Selections    │\n"
    "█│   C Factory Settings        │\n"
    "█│   D Quit - Save Changes     │\n"
    "█│   E Quit - Abandon Changes  │\n"
    "█│                             │\n"
    "█└─────────────────────────────┘\n"
    "▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀  \n"
    "071E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E\n"
    "081E17171F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F17171E\n"
    "081E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E\n"
    "081E17171717171717171717171717171717171717171717171717171717171E\n"
    "081E17171717171717171717171717171717171717171717171717171717171E\n"
    "081E17174E4F4F4F4F4F4F4F4F4F4F4F4F4F4F4F4F4F4F4F4F4F4F4F4F17171E\n"
    "081E17171717171717171717171717171717171717171717171717171717171E\n"
    "081E17171717171717171717171717171717171717171717171717171717171E\n"
    "081E17171717171717171717171717171717171717171717171717171717171E\n"
    "081E17171717171717171717171717171717171717171717171717171717171E\n"
    "081E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E\n"
    "0808080808080808080808080808080808080808080808080808080808080707\n";

TEST(DrawMenu, MainMenuInPlace) {
  kit::Screen screen;
  ShowInPlace(screen, menutest::MainMenu(screen), 2);
  EXPECT_EQ(Dump(screen, 24, 5, 55, 16), MainMenuGolden);
}

// A menu shown in place, and the part of the screen compared with its
// golden rows.
struct DrawnCase {
  const char* name;
  menutest::MenuFields menu;
  int left, top, right, bottom;
  const char* golden;
};

// clang-format off
const DrawnCase DrawnCases[] = {
    {"HotLettersWithoutFrameUnderTwoHeadings",
     {.items = {"Save", "quit Now", "no capitals"}, .prefix = 4, .margin = 1, .frame = 0, .left = 10, .top = 3,
      .title = "Tools", .subtitle = "pick one"},
     9, 2, 25, 10,
     "                 \n"
     "      Tools      \n"
     "    pick one     \n"
     "                 \n"
     "  ■Save          \n"
     "   quit Now      \n"
     "   no capitals   \n"
     "                 \n"
     "                 \n"
     "0707070707070707070707070707070707\n"
     "0717171717171F1F1F1F1F171717171707\n"
     "071717171F1F1F1F1F1F1F1F1717171707\n"
     "0717171717171717171717171717171707\n"
     "07174C4F4F4F4F4F4F4F4F4F4F4F171707\n"
     "07171717171717171F1717171717171707\n"
     "0717171717171717171717171717171707\n"
     "0717171717171717171717171717171707\n"
     "0707070707070707070707070707070707\n"},
    {"LongSubtitleAloneIsCutInsideTheFrame",
     {.items = {"ab"}, .prefix = 0, .margin = 1, .frame = 2, .left = 5, .top = 2,
      .subtitle = "Subtitle far wider than its box"},
     4, 1, 12, 8,
     "         \n"
     " ╔═════╗ \n"
     " ║Subti║ \n"
     " ║     ║ \n"
     " ║ ■ab ║ \n"
     " ║     ║ \n"
     " ╚═════╝ \n"
     "         \n"
     "070707070707070707\n"
     "071C1C1C1C1C1C1C07\n"
     "071C1F1F1F1F1F1C07\n"
     "071C17171717171C07\n"
     "071C174C4F4F171C07\n"
     "071C17171717171C07\n"
     "071C1C1C1C1C1C1C07\n"
     "070707070707070707\n"},
};
// clang-format on

void PrintTo(const DrawnCase& c, std::ostream* os) { *os << c.name; }

class Drawn : public testing::TestWithParam<DrawnCase> {};

TEST_P(Drawn, InPlace) {
  const DrawnCase& c = GetParam();
  kit::Screen screen(c.menu.rows);
  ShowInPlace(screen, menutest::MenuWith(screen, c.menu), 1);
  EXPECT_EQ(Dump(screen, c.left, c.top, c.right, c.bottom), c.golden);
}

INSTANTIATE_TEST_SUITE_P(DrawMenu, Drawn, testing::ValuesIn(DrawnCases),
                         [](const testing::TestParamInfo<DrawnCase>& p) { return std::string(p.param.name); });

// The last three fields are expected results, not settings: style 5 loses its separator without a
// title, and its shadow when the box starts in column 1.
struct FrameCase {
  uint8_t style;
  const char* title;
  uint8_t left;
  int frame;  // the kit style whose characters edge the box; -1 none
  bool separator, shadow;
};

// GoogleTest calls this to describe a failing case. Without the int casts the uint8_t values would
// print as characters.
void PrintTo(const FrameCase& c, std::ostream* os) {
  *os << "style " << int(c.style) << " left " << int(c.left) << (*c.title ? " titled" : "");
}

class FrameStyles : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameStyles, EdgeSeparatorAndShadow) {
  const FrameCase& c = GetParam();
  kit::Screen screen;
  screen.Clear(Background.Attr);
  for (int y = 1; y <= screen.ScreenRows(); ++y) screen.PutText(1, y, 0, 7, std::string(80, '.'));
  menu::MenuRecord m = menutest::MenuOf(screen, {"one", "two"});
  m.FrameStyle = c.style;
  m.Title = c.title;
  m.Left = c.left;
  m.Top = 4;
  // LayOutMenu writes the resolved position into the record it is given, so it gets a copy.
  // ShowMenu starts from the untouched m and must arrive at the same place.
  menu::MenuRecord laid = m;
  menu::MenuLayout layout;
  menu::LayOutMenu(laid, screen.ScreenRows(), layout);
  ShowInPlace(screen, m, 1);

  const int l = laid.Left, t = laid.Top, r = layout.Right, b = layout.Bottom;
  const kit::Cell normal{' ', 0x17};
  if (c.frame < 0) {
    EXPECT_EQ(screen.At(l, t), normal);
    EXPECT_EQ(screen.At(r, b), normal);
  } else {
    const auto chars = kit::FrameChars(c.frame);
    EXPECT_EQ(screen.At(l, t), (kit::Cell{chars[0], 0x1C}));
    EXPECT_EQ(screen.At(r, b), (kit::Cell{chars[3], 0x1C}));
    EXPECT_EQ(screen.At(r, t + 1), (kit::Cell{chars[5], 0x1C}));
  }
  // HeadingRows includes the top edge. Style 5 with a title has 3, which puts the separator in row
  // t + 2; without headings it is 1 and sepRow is the top edge itself, so the frame check below
  // expects a corner there instead of a vertical edge.
  const int sepRow = t + layout.HeadingRows - 1;
  if (c.separator) {
    EXPECT_EQ(screen.At(l, sepRow), (kit::Cell{195, 0x1C}));
    EXPECT_EQ(screen.At(l + 1, sepRow), (kit::Cell{196, 0x1C}));
    EXPECT_EQ(screen.At(r, sepRow), (kit::Cell{180, 0x1C}));
  } else if (c.frame >= 0) {
    EXPECT_EQ(screen.At(l, sepRow), (kit::Cell{kit::FrameChars(c.frame)[sepRow == t ? 0 : 5], 0x1C}));
  }
  if (c.shadow) {
    // The shadow falls down and to the left: it begins one row below the top edge and ends under
    // the box two columns short of its right edge. For a box in columns 25 to 55 its bottom row
    // runs from 24 to 53.
    EXPECT_EQ(screen.At(l - 1, t), Background);
    EXPECT_EQ(screen.At(l - 1, t + 1), (kit::Cell{219, 0x08}));
    EXPECT_EQ(screen.At(l - 1, b), (kit::Cell{219, 0x08}));
    EXPECT_EQ(screen.At(l - 1, b + 1), (kit::Cell{223, 0x08}));
    EXPECT_EQ(screen.At(r - 2, b + 1), (kit::Cell{223, 0x08}));
    EXPECT_EQ(screen.At(r - 1, b + 1), Background);
  } else {
    // For a box in column 1 the cell to its left is off the screen, where At is expected to return
    // a default cell. The row below is checked too, because a shadow without room at the side is
    // dropped as a whole.
    for (int y = t; y <= b + 1; ++y) EXPECT_EQ(screen.At(l - 1, y), l > 1 ? Background : kit::Cell{}) << "row " << y;
    for (int x = l; x <= r; ++x) EXPECT_EQ(screen.At(x, b + 1), Background) << "column " << x;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Menu, FrameStyles,
                         testing::Values(FrameCase{0, "Head", 10, -1, false, false},
                                         FrameCase{1, "Head", 10, 1, false, false},
                                         FrameCase{2, "Head", 10, 2, false, false},
                                         FrameCase{3, "", 10, 3, false, false},
                                         FrameCase{4, "Head", 10, 4, false, false},
                                         FrameCase{5, "Head", 10, 1, true, true},
                                         FrameCase{5, "", 10, 1, false, true},
                                         FrameCase{5, "Head", 1, 1, true, false},
                                         FrameCase{6, "Head", 10, 1, false, true},
                                         FrameCase{7, "Head", 10, 2, false, true},
                                         FrameCase{8, "", 10, 3, false, true},
                                         FrameCase{9, "Head", 1, 4, false, false},
                                         FrameCase{12, "Head", 10, -1, false, false}),
                         [](const testing::TestParamInfo<FrameCase>& p) {
                           // Test names must be unique, and style 5 occurs three times: Style5,
                           // Style5Untitled and Style5Left1.
                           const FrameCase& c = p.param;
                           return "Style" + std::to_string(c.style) + (c.left == 1 ? "Left1" : "") +
                                  (*c.title ? "" : "Untitled");
                         });
// clang-format on

TEST(DrawMenu, CapitalCutOffByTheLayoutIsNoHotLetter) {
  kit::Screen screen;
  // The V is letter 22, but three items per row leave 21 columns each, so it is cut off. Item 3 is
  // picked later so that items 1 and 2 appear in normal colours.
  menu::MenuRecord m = menutest::MenuOf(screen, {"abcdefghijklmnopqrstuV", "bB", "c"});
  m.PrefixStyle = 4;
  m.ItemsPerRow = 3;
  m.FrameStyle = 1;
  menu::MenuRecord laid = m;
  menu::MenuLayout layout;
  menu::LayOutMenu(laid, 25, layout);
  ASSERT_EQ(layout.ItemWidth, 21);
  ShowInPlace(screen, m, 3);

  const int row = laid.Top + 2;
  // Frame, margin and marker precede the text. The next item's text starts 21 + 1 = 22 columns
  // further on, and its B is one more along.
  const int text = laid.Left + 1 + laid.Margin + 1;
  const uint8_t hot = kit::TextAttribute(15, 1);
  for (int x = text; x < text + 21; ++x) EXPECT_NE(screen.At(x, row).Attr, hot) << "column " << x;
  EXPECT_EQ(screen.At(text + 22 + 1, row), (kit::Cell{'B', hot})) << "item 2 still shows its hot letter";
}

TEST(DrawMenu, WindowedMenuUsesKitShadowAndGivesScreenBack) {
  kit::Screen screen;
  for (int y = 1; y <= screen.ScreenRows(); ++y) screen.PutText(1, y, 0, 7, std::string(80, '.'));
  screen.SetCursor(3, 4);
  const kit::Screen before = screen;
  kit::ScriptedKeys keys{kit::key::Down, kit::key::Enter};
  std::string during;
  size_t depth = 0;
  // At index 0 the menu is drawn with item 2 selected and its window is still open. After Down the
  // selection would no longer match the golden.
  keys.BeforeKey = [&](size_t i) {
    if (i == 0) during = Dump(screen, 24, 5, 55, 16), depth = screen.WindowDepth();
  };
  int16_t pick = 2, escaped = -1;
  menu::ShowMenu(screen, keys, menutest::MainMenu(screen), true, pick, escaped);

  // The box is the same as in place; the shadow is the kit's: full blocks
  // on the bottom row too, X2 - X1 - 1 of them from the box's left column.
  std::string golden = MainMenuGolden;
  const std::string inPlaceShadow = "▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀  \n";
  std::string kitShadow = "█";
  // 55 - 25 - 1 = 29 blocks, plus the one in column 24, cover the same 30 cells as the in-place
  // shadow; the two dots are background.
  for (int i = 0; i < 29; ++i) kitShadow += "█";
  kitShadow += "..\n";
  golden.replace(golden.find(inPlaceShadow), inPlaceShadow.size(), kitShadow);
  // The golden assumes blank cells of attribute 07 around the menu, but this screen holds dots of
  // 70. Three dumped cells belong to neither box nor shadow: the top left one and the last two of
  // the bottom row.
  golden.replace(golden.find("071E1E"), 2, "70");
  golden.replace(golden.rfind("0707\n"), 5, "7070\n");
  golden.front() = '.';
  EXPECT_EQ(during, golden);
  EXPECT_EQ(depth, 1u);
  EXPECT_EQ(screen.WindowDepth(), 0u);
  EXPECT_EQ(screen.Cells(), before.Cells());
  EXPECT_EQ(screen.CursorX(), 3);
  EXPECT_EQ(pick, 3);
}

TEST(DrawMenu, FullWindowStackStillShowsAndRestores) {
  kit::Screen screen;
  // Uses up the window stack so that ShowMenu cannot open another. These windows lie at the top
  // left, outside the dumped area.
  for (size_t i = 0; i < kit::Screen::MaxWindows; ++i) ASSERT_TRUE(screen.OpenWindow(1, 1, 2, 2, 7, 0, 0));
  const kit::Screen before = screen;
  kit::ScriptedKeys keys{kit::key::Enter};
  std::string during;
  keys.BeforeKey = [&](size_t) { during = Dump(screen, 24, 5, 55, 16); };
  int16_t pick = 2, escaped = -1;
  menu::ShowMenu(screen, keys, menutest::MainMenu(screen), true, pick, escaped);
  // The shadow is the in-place one with half blocks, yet the cells underneath must still come back
  // without a window to keep them.
  EXPECT_EQ(during, MainMenuGolden);
  EXPECT_EQ(screen.WindowDepth(), kit::Screen::MaxWindows);
  EXPECT_EQ(screen.Cells(), before.Cells());
}

TEST(ShowMenu, TwiceGivesTheSamePictureAndKeepsTheRecord) {
  kit::Screen first, second;
  // Layout turns Left 0 into a real column and puts "A " before item 1. If that reached the
  // caller's record, the next showing would prefix the item again.
  const menu::MenuRecord m = menutest::MainMenu(first);
  ShowInPlace(first, m, 2);
  ShowInPlace(second, m, 2);
  ShowInPlace(second, m, 2);
  EXPECT_EQ(second.Cells(), first.Cells());
  EXPECT_EQ(m.Item(1).View(), "Color Selections");
  EXPECT_EQ(m.Left, 0);
  EXPECT_EQ(m.PrefixStyle, 2);
}

// What a screen keeps under a menu is this area: every cell the menu drawn in
// place changes lies inside it, and it is no larger than those cells reach.
TEST(CoveredArea, IsTheBoxOfTheCellsTheMenuDraws) {
  struct Case {
    uint8_t FrameStyle;
    uint8_t Left;  // 0: centred; 1: no room for the shadow
    bool Title;
  };
  const Case cases[] = {{0, 0, false},  {1, 0, true}, {4, 3, false}, {5, 0, true}, {5, 1, true},
                        {5, 40, false}, {6, 0, true}, {9, 1, false}, {9, 70, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << int{c.FrameStyle} << " left " << int{c.Left} << " title "
                                    << c.Title);
    kit::Screen screen;
    for (int y = 1; y <= screen.ScreenRows(); ++y)
      for (int x = 1; x <= kit::ScreenColumns; ++x) screen.PutChar(x, y, 0, 7, Background.Ch);
    const kit::Screen before = screen;
    menu::MenuRecord m = menutest::MenuOf(screen, {"Alpha", "Bravo", "Charlie"});
    m.FrameStyle = c.FrameStyle;
    m.Left = c.Left;
    if (c.Title) m.Title = "A Title";
    const menu::Area area = menu::CoveredArea(m, screen.ScreenRows());
    ShowInPlace(screen, m, 1);
    // Starts inverted, so the first changed cell sets all four bounds; on 25 rows that is 81, 26,
    // 0, 0. Blank cells inside the box count as changed through their colour.
    menu::Area drawn{kit::ScreenColumns + 1, screen.ScreenRows() + 1, 0, 0};
    for (int y = 1; y <= screen.ScreenRows(); ++y)
      for (int x = 1; x <= kit::ScreenColumns; ++x)
        if (!(screen.At(x, y) == before.At(x, y))) {
          drawn.Left = std::min(drawn.Left, x);
          drawn.Top = std::min(drawn.Top, y);
          drawn.Right = std::max(drawn.Right, x);
          drawn.Bottom = std::max(drawn.Bottom, y);
        }
    EXPECT_EQ(area.Left, drawn.Left);
    EXPECT_EQ(area.Top, drawn.Top);
    EXPECT_EQ(area.Right, drawn.Right);
    EXPECT_EQ(area.Bottom, drawn.Bottom);
  }
}

}  // namespace
