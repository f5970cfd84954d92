#include <gmock/gmock.h>

#include <map>
#include <string>

#include "fixture.h"

namespace screens_test {
namespace {

namespace f = config::field;
using ::testing::HasSubstr;
using ::testing::Not;

uint8_t Attr(const config::ConfigRecord& r, config::Field fg, config::Field bg) {
  return kit::TextAttribute(r.At(fg), r.At(bg));
}

// The pane, columns 61 to 78 and rows 11 to 22: its text, and one letter per
// cell naming the colours the cell must have.
// clang-format off
const char* const kPaneText[] = {
    "    VOK Example   ",
    "                  ",
    "     R u l e r    ",
    "   ┌───────────┐  ",
    " 0 │textEdittex│  ",
    " B │.C.texttext│  ",
    "   └───────────┘  ",
    "     Status       ",
    "     Prompt       ",
    "     Filename     ",
    "     Help         ",
    "                  ",
};
// clang-format on
const char* const kPaneColours[] = {
    "tttttttttttttttttt",  //
    "ffffffffffffffffff",  //
    "ffffrrrrrrrrrrrfff",  // ruler above the frame
    "fffbbbbbbbbbbbbbff",  //
    "fafbxxxxeeeexxxbff",  // address digit, text with edited letters
    "fafhxcxxxxxxxxxbff",  // cursor row marked on the frame, cursor cell
    "fffbbhbbbbbbbbbbff",  // cursor column marked on the frame
    "ffffsssssssssssfff",  //
    "ffffpppppppppppfff",  //
    "ffffnnnnnnnnnnnfff",  //
    "ffffHHHHHHHHHHHfff",  //
    "ffffffffffffffffff",  //
};

std::map<char, uint8_t> PaneLegend(const config::ConfigRecord& r) {
  return {
      {'t', kit::TextAttribute(7, 0)},
      {'f', kit::TextAttribute(7, r.At(f::OverallBackground))},
      {'b', Attr(r, f::BorderFg, f::BorderBg)},
      {'r', Attr(r, f::RulerFg, f::RulerBg)},
      {'x', Attr(r, f::TextFg, f::TextBg)},
      {'e', Attr(r, f::EditedTextFg, f::EditedTextBg)},
      {'c', Attr(r, f::CursorPositionFg, f::CursorPositionBg)},
      {'a', Attr(r, f::AddressFg, f::AddressBg)},
      {'h', Attr(r, f::BorderHighlightFg, f::BorderHighlightBg)},
      {'s', Attr(r, f::StatusLineFg, f::StatusLineBg)},
      {'p', Attr(r, f::PromptLineFg, f::PromptLineBg)},
      {'n', Attr(r, f::FilenameLineFg, f::FilenameLineBg)},
      {'H', Attr(r, f::HelpScreenFg, f::HelpScreenBg)},
  };
}

void ExpectPane(const kit::Screen& s, const config::ConfigRecord& r) {
  const auto legend = PaneLegend(r);
  for (int row = 0; row < 12; ++row) {
    const int y = 11 + row;
    EXPECT_EQ(Text(s, 61, 78, y), kPaneText[row]) << "row " << y;
    for (int col = 0; col < 18; ++col)
      EXPECT_EQ(s.At(61 + col, y).Attr, legend.at(kPaneColours[row][col])) << "column " << 61 + col << ", row " << y;
  }
}

TEST_F(ScreensTest, PreviewPaintsEveryRoleInItsOwnColours) {
  FillWithPattern(screen);
  screens::PaintPreview(ctx);
  ExpectPane(screen, working);
  // Nothing outside the pane is touched.
  kit::Screen untouched{25};
  FillWithPattern(untouched);
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x)
      if (x < 61 || x > 78 || y < 11 || y > 22) {
        ASSERT_EQ(screen.At(x, y), untouched.At(x, y)) << x << "," << y;
      }
}

TEST_F(ScreensTest, PreviewTitleKeepsItsColoursAlways) {
  for (const config::Role& role : config::Roles) {
    if (role.HasForeground()) working.At(role.Fg) = 0x0F;
    working.At(role.Bg) = 0x0F;
  }
  screens::PaintPreview(ctx);
  for (int x = 61; x <= 78; ++x) EXPECT_EQ(screen.At(x, 11).Attr, kit::TextAttribute(7, 0));
}

// Every role of the table with a foreground, by its item's letter; the
// table's order against the record's is pinned in tests/config.
TEST_F(ScreensTest, EachColourItemEditsItsOwnPair) {
  const config::ConfigRecord loaded = testdata::DistinctRecord();
  for (size_t i = 0; i < config::RoleCount; ++i) {
    const config::Role& role = config::Roles[i];
    if (!role.HasForeground()) continue;
    const auto letter = static_cast<uint8_t>('A' + i);
    SCOPED_TRACE(std::string("item ") + static_cast<char>(letter));
    working = loaded;
    const uint8_t newBg = static_cast<uint8_t>((loaded.At(role.Bg) + 1) % 8);
    // Yellow (14), held by no field of the record, then the next background.
    Press({letter, 'A', 'O', 'B', static_cast<uint8_t>('A' + newBg), Escape, Escape});

    screens::ColourSelections(ctx);

    config::ConfigRecord expected = loaded;
    expected.At(role.Fg) = 14;
    expected.At(role.Bg) = newBg;
    EXPECT_EQ(working, expected);
    EXPECT_EQ(keys.Remaining(), 0u);
  }
}

TEST_F(ScreensTest, OverallBackgroundStraightFromTheList) {
  Press({'A', 'C', Escape});
  screens::ColourSelections(ctx);
  config::ConfigRecord expected = testdata::DistinctRecord();
  expected.At(f::OverallBackground) = 2;
  EXPECT_EQ(working, expected);
  // The list was the 8-entry background form.
  const kit::Screen& list = moments[1].Screen;
  EXPECT_THAT(Text(list, 30, 52, 8), HasSubstr("Background Colors"));
}

TEST_F(ScreensTest, HookShowsHighlightRecordStaysTillEscape) {
  // Text colour, foreground: the list opens on Green (the record's 2); Down
  // highlights Cyan; Escape leaves the list.
  ASSERT_EQ(working.At(f::TextFg), 2);
  Press({'C', 'A', Down, Escape, Escape, Escape});
  screens::ColourSelections(ctx);

  const uint8_t textBg = working.At(f::TextBg);
  ASSERT_EQ(moments.size(), 6u);
  EXPECT_EQ(moments[2].Screen.At(65, 15).Attr, kit::TextAttribute(2, textBg));  // as the list opened
  EXPECT_EQ(moments[3].Screen.At(65, 15).Attr, kit::TextAttribute(3, textBg));  // Cyan highlighted
  EXPECT_EQ(moments[3].Screen.At(65, 16).Attr, kit::TextAttribute(3, textBg));
  EXPECT_EQ(moments[3].Record.At(f::TextFg), 2);
  // After Escape the pane is painted from the unchanged record again.
  ExpectPane(moments[4].Screen, testdata::DistinctRecord());
  EXPECT_EQ(working, testdata::DistinctRecord());
  EXPECT_EQ(menus.ColourListMenu.Title.View(), "Background Colors");
  EXPECT_EQ(menus.ColourListMenu.ItemCount, 8);
  EXPECT_EQ(menus.ColourListMenu.Top, 7);
}

TEST_F(ScreensTest, ChosenColourIsStoredAndStaysInThePane) {
  Press({'C', 'A', Down, Enter, Escape, Escape});
  screens::ColourSelections(ctx);
  config::ConfigRecord expected = testdata::DistinctRecord();
  expected.At(f::TextFg) = 3;
  EXPECT_EQ(working, expected);
  ExpectPane(moments[4].Screen, expected);
}

TEST_F(ScreensTest, ForegroundListOffers16AndBackgroundList8) {
  // Foreground of the text: the list in its foreground form; Enter keeps the
  // colour; then the background: the list is back in its background form.
  Press({'C', 'A', Enter, 'B', Escape, Escape, Escape});
  screens::ColourSelections(ctx);
  EXPECT_EQ(working, testdata::DistinctRecord());

  const kit::Screen& fore = moments[2].Screen;
  EXPECT_THAT(Text(fore, 30, 52, 3), HasSubstr("Foreground Colors"));
  std::string foreList;
  for (int y = 2; y <= 24; ++y) foreList += Text(fore, 30, 52, y) + "\n";
  EXPECT_THAT(foreList, HasSubstr("P White"));

  const kit::Screen& back = moments[4].Screen;
  EXPECT_THAT(Text(back, 30, 52, 8), HasSubstr("Background Colors"));
  std::string backList;
  for (int y = 2; y <= 24; ++y) backList += Text(back, 30, 52, y) + "\n";
  EXPECT_THAT(backList, HasSubstr("H Light Gray"));
  EXPECT_THAT(backList, Not(HasSubstr("Foreground Colors")));
  EXPECT_THAT(backList, Not(HasSubstr("Dark Gray")));
  EXPECT_THAT(backList, Not(HasSubstr("White")));
}

TEST_F(ScreensTest, MenusReopenOnLastChoiceAndStartOnItem1) {
  // Text colour: background Cyan; Enter reopens on "Background color": Red.
  // Leaving and entering again starts on "Foreground color": White.
  Press({'C', 'B', 'D', Enter, 'E', Escape, Enter, Enter, 'P', Escape, Escape});
  screens::ColourSelections(ctx);
  config::ConfigRecord expected = testdata::DistinctRecord();
  expected.At(f::TextBg) = 4;
  expected.At(f::TextFg) = 15;
  EXPECT_EQ(working, expected);
  EXPECT_EQ(keys.Remaining(), 0u);
}

// The text of the list row that carries the highlight marker.
std::string HighlightedItem(const kit::Screen& s) {
  for (int y = 2; y <= 24; ++y)
    for (int x = 30; x <= 52; ++x)
      if (s.At(x, y).Ch == 254) return Text(s, x + 1, 52, y);
  return "(no highlight)";
}

struct OpeningRow {
  char Form;  // 'A' foreground, 'B' background
  uint8_t Colour;
  const char* Highlighted;
};

TEST_F(ScreensTest, ListOpensOnTheCurrentColourOrWithinRange) {
  // clang-format off
  const OpeningRow rows[] = {
      {'B', 0, "A Black"},
      {'A', 15, "P White"},
      {'B', 7, "H Light Gray"},
      {'A', 8, "I Dark Gray"},
      {'B', 9, "H Light Gray"},  // above the 8 of a background list
      {'A', 16, "P White"},
      {'B', 255, "H Light Gray"},
  };
  // clang-format on
  for (const OpeningRow& row : rows) {
    SCOPED_TRACE(std::string(1, row.Form) + " " + std::to_string(row.Colour));
    moments.clear();
    uint8_t fg = row.Colour;
    uint8_t bg = row.Colour;
    Press({static_cast<uint8_t>(row.Form), Escape, Escape});
    screens::ChooseForeBack(ctx, fg, bg);
    ASSERT_EQ(moments.size(), 3u);
    EXPECT_THAT(HighlightedItem(moments[1].Screen), HasSubstr(row.Highlighted));
    EXPECT_EQ(fg, row.Colour);
    EXPECT_EQ(bg, row.Colour);
  }
}

TEST_F(ScreensTest, ColourOutOfRangeIsReplacedOnlyByAChoice) {
  uint8_t colour = 200;
  Press({Enter});
  screens::ChooseColour(ctx, colour);
  EXPECT_EQ(colour, 7);  // the background list opened on its last entry
  EXPECT_EQ(ctx.EditedColour, nullptr);
}

}  // namespace
}  // namespace screens_test
