/*
 * Drives a Screen through its drawing calls and reads the cells back with At and Cells, so nothing
 * here needs a real terminal. Columns and rows count from 1, while Cells is one row-major list in
 * which cell (x, y) sits at (y - 1) * 80 + x - 1. Snapshots of that list taken before an action
 * are compared with it afterwards to show what clipping, area buffers and the window stack leave
 * alone or put back.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/screen.h"

namespace {

using kit::Cell;
using kit::Screen;

std::string RowText(const Screen& s, int y, int x1, int x2) {
  std::string out;
  for (int x = x1; x <= x2; ++x) out.push_back(static_cast<char>(s.At(x, y).Ch));
  return out;
}

TEST(TextAttribute, ForeOrBackTimesSixteenCutToEightBits) {
  EXPECT_EQ(kit::TextAttribute(7, 0), 0x07);
  EXPECT_EQ(kit::TextAttribute(15, 4), 0x4F);
  EXPECT_EQ(kit::TextAttribute(14, 1), 0x1E);
  for (int bg = 8; bg <= 15; ++bg) EXPECT_EQ(kit::TextAttribute(0, bg) & 0x80, 0x80) << bg;  // blink bit
  EXPECT_EQ(kit::TextAttribute(1, 16), 0x01);                                                // cut to 8 bits
}

TEST(RepeatChar, CountsAndLimits) {
  EXPECT_EQ(kit::RepeatChar(0, 'x'), "");
  EXPECT_EQ(kit::RepeatChar(3, 'x'), "xxx");
  EXPECT_EQ(kit::RepeatChar(80, 'x').size(), 80u);
  // One past a full row is not cut to 80: the result is a single character.
  EXPECT_EQ(kit::RepeatChar(81, 'x'), "x");
}

struct FrameCase {
  int Style;
  const char* Chars;  // tl tr bl br h v
};

class DrawFrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(DrawFrameTest, StyleCharactersOnTheEdgesOnly) {
  const auto& c = GetParam();
  Screen s;
  s.FillArea(1, 1, 80, 25, 0, 0);
  s.DrawFrame(10, 5, 14, 8, 14, 1, c.Style);
  // Chars may be signed, and a byte such as 0xDA would then be negative and never equal the cell's
  // code.
  const auto ch = [&](int i) { return static_cast<uint8_t>(c.Chars[i]); };
  EXPECT_EQ(s.At(10, 5).Ch, ch(0));
  EXPECT_EQ(s.At(14, 5).Ch, ch(1));
  EXPECT_EQ(s.At(10, 8).Ch, ch(2));
  EXPECT_EQ(s.At(14, 8).Ch, ch(3));
  for (int x = 11; x <= 13; ++x) {
    EXPECT_EQ(s.At(x, 5).Ch, ch(4));
    EXPECT_EQ(s.At(x, 8).Ch, ch(4));
  }
  for (int y = 6; y <= 7; ++y) {
    EXPECT_EQ(s.At(10, y).Ch, ch(5));
    EXPECT_EQ(s.At(14, y).Ch, ch(5));
  }
  EXPECT_EQ(s.At(12, 6), (Cell{' ', 0x00})) << "inside untouched";
  EXPECT_EQ(s.At(10, 5).Attr, 0x1E);
}

// Style 42 expects '*' all round, the character whose code is 42, so here the style number itself
// serves as the frame character.
INSTANTIATE_TEST_SUITE_P(Kit, DrawFrameTest,
                         testing::Values(FrameCase{0, "      "}, FrameCase{1, "\xDA\xBF\xC0\xD9\xC4\xB3"},
                                         FrameCase{2, "\xC9\xBB\xC8\xBC\xCD\xBA"},
                                         FrameCase{3, "\xD6\xB7\xD3\xBD\xC4\xBA"},
                                         FrameCase{4, "\xD5\xB8\xD4\xBE\xCD\xB3"}, FrameCase{42, "******"}),
                         [](const testing::TestParamInfo<FrameCase>& p) {
                           return "Style" + std::to_string(p.param.Style);
                         });

TEST(Screen, DrawFilledFrameFillsTheInside) {
  Screen s;
  s.DrawFilledFrame(1, 1, 4, 4, 7, 1, 1);
  EXPECT_EQ(s.At(2, 2), (Cell{' ', 0x17}));
  EXPECT_EQ(s.At(3, 3), (Cell{' ', 0x17}));
  EXPECT_EQ(s.At(1, 1).Ch, 0xDA);
}

TEST(Screen, PutCentredCentresShortTextLongFromTheStart) {
  Screen s;
  s.PutCentred(1, 10, 1, 7, 0, "abcd");  // W 10, L 4: from 1 + 3
  EXPECT_EQ(RowText(s, 1, 1, 10), "   abcd   ");
  s.PutCentred(1, 10, 2, 7, 0, "abc");  // (10-3) div 2 = 3
  EXPECT_EQ(RowText(s, 2, 1, 10), "   abc    ");
  // Seven letters in a width of three leave no margin: the text starts at 5 and runs on past 7 to
  // column 11.
  s.PutCentred(5, 7, 3, 7, 0, "toolong");
  EXPECT_EQ(RowText(s, 3, 5, 11), "toolong");
}

TEST(Screen, WritesAreClippedToTheScreen) {
  Screen s(24);
  const auto before = s.Cells();
  s.PutText(78, 1, 7, 0, "abcdef");  // runs past column 80: no wrap to row 2
  EXPECT_EQ(RowText(s, 1, 78, 80), "abc");
  EXPECT_EQ(s.At(1, 2), before[80]);
  // The x falls on column -1 and the y on column 0, so just the z is seen, in column 1.
  s.PutText(-1, 3, 7, 0, "xyz");
  EXPECT_EQ(s.At(1, 3).Ch, 'z');
  s.PutText(1, 25, 7, 0, "off");  // a 24-row screen has no row 25
  s.PutText(1, 0, 7, 0, "off");
  s.FillArea(70, 20, 200, 40, 1, 1);
  EXPECT_EQ(s.At(80, 24).Attr, 0x11);
  s.DrawFrame(75, 22, 90, 30, 7, 0, 2);
  EXPECT_EQ(s.At(75, 22).Ch, 0xC9);
  EXPECT_EQ(s.Cells().size(), 80u * 24u);
}

TEST(Screen, SaveAndRestoreRoundTripIncludingAreasPastTheEdge) {
  Screen s(24);
  // Each row has its own letter, B to Y, so a row put back in the wrong place shows.
  for (int y = 1; y <= 24; ++y) s.PutText(1, y, y % 16, 0, std::string(80, static_cast<char>('A' + y)));
  const auto original = s.Cells();
  kit::AreaBuffer inner, edge;
  s.SaveArea(5, 3, 20, 10, inner);
  EXPECT_EQ(inner.Cells.size(), 16u * 8u);
  s.SaveArea(70, 20, 85, 26, edge);  // reaches past column 80 and row 24
  s.FillArea(1, 1, 80, 24, 0, 4);
  s.RestoreArea(5, 3, 20, 10, inner);
  s.RestoreArea(70, 20, 85, 26, edge);
  for (int y = 1; y <= 24; ++y)
    for (int x = 1; x <= 80; ++x) {
      // Of the second area just columns 70 to 80 and rows 20 to 24 exist; cells outside both areas
      // keep the fill, attribute 4 * 16 = 0x40.
      const bool restored = (x >= 5 && x <= 20 && y >= 3 && y <= 10) || (x >= 70 && y >= 20);
      EXPECT_EQ(s.At(x, y), restored ? original[static_cast<size_t>((y - 1) * 80 + x - 1)] : (Cell{' ', 0x40}))
          << x << "," << y;
    }
  kit::AreaBuffer none;
  s.SaveArea(1, 5, 10, 4, none);  // Y1 > Y2: no rows
  EXPECT_TRUE(none.Cells.empty());
}

TEST(Screen, CursorShapeAndHiding) {
  Screen s;
  int x, y, start, end;
  s.SetCursor(10, 5);
  s.SetCursorShape(0x36, 0x17);  // only the low 4 bits count
  s.ReadCursor(x, y, start, end);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 7);
  EXPECT_TRUE(s.CursorVisible());
  s.HideCursor();
  EXPECT_FALSE(s.CursorVisible());
}

TEST(Screen, ShadowedWindowRestoresEverythingItCovers) {
  Screen s;
  s.FillArea(1, 1, 80, 25, 7, 0);
  s.PutText(1, 1, 7, 0, "underneath");
  const auto before = s.Cells();
  s.SetCursor(3, 3);
  s.ShadowColour = 8;
  // The shadow falls to the left and below: column 9 beside rows 6 to 10, then row 10 under the
  // window, each cell a full block in ShadowColour.
  ASSERT_TRUE(s.OpenWindow(10, 5, 20, 9, 15, 1, 6));  // style 6: frame 1 with a shadow
  EXPECT_EQ(s.At(10, 5).Ch, 0xDA);
  EXPECT_EQ(s.At(15, 7), (Cell{' ', 0x1F}));
  for (int y = 6; y <= 10; ++y) EXPECT_EQ(s.At(9, y), (Cell{219, 0x08})) << y;
  for (int x = 10; x <= 18; ++x) EXPECT_EQ(s.At(x, 10), (Cell{219, 0x08})) << x;  // X2-X1-1 = 9 cells
  EXPECT_EQ(s.At(19, 10), before[9 * 80 + 18]);
  EXPECT_EQ(s.At(9, 5), before[4 * 80 + 8]) << "no shadow beside the top row";
  // Moved away so that closing must bring back the position held when the window opened.
  s.SetCursor(50, 20);
  s.CloseWindow();
  EXPECT_EQ(s.Cells(), before);
  EXPECT_EQ(s.CursorX(), 3);
}

TEST(Screen, WindowAtColumnOneHasNoShadowAndTheStackHoldsTen) {
  Screen s;
  s.FillArea(1, 1, 80, 25, 7, 0);
  const auto before = s.Cells();
  ASSERT_TRUE(s.OpenWindow(1, 1, 10, 5, 7, 1, 5));
  // The shadow would need column 0, so none is drawn at all, not even in row 6 below the window.
  EXPECT_EQ(s.At(5, 6), before[5 * 80 + 4]);
  // Nine more make ten. They overlap, so the screen comes back whole just when they close in the
  // reverse order.
  for (int i = 1; i < 10; ++i) ASSERT_TRUE(s.OpenWindow(i + 2, i, i + 20, i + 5, 7, 1, 1));
  EXPECT_EQ(s.WindowDepth(), 10u);
  const auto full = s.Cells();
  EXPECT_FALSE(s.OpenWindow(40, 10, 60, 20, 7, 4, 1));
  EXPECT_EQ(s.Cells(), full) << "a full stack draws nothing";
  while (s.WindowDepth() > 0) s.CloseWindow();
  EXPECT_EQ(s.Cells(), before);
  s.CloseWindow();  // an empty stack is left alone
}

}  // namespace
