/*
 * Paints a menu from its record and the layout worked out for it. DrawMenu works from back to
 * front: box and shadow, frame, headings, plain items, then the picked item highlighted. DrawItem
 * paints one item in either state, so the highlight moves by drawing the old item plain and the
 * new one highlighted. LayOutMenu must have run on the same record first, since positions rest on
 * its item width, items per row and heading rows.
 */
#include <string>

#include "menu/menu_record.h"

namespace menu {
namespace {

constexpr uint8_t Marker = 254;
constexpr uint8_t ShadowBlock = 219;
constexpr uint8_t ShadowHalf = 223;
constexpr char SeparatorLeft = '\xC3';
constexpr char SeparatorLine = '\xC4';
constexpr char SeparatorRight = '\xB4';

// A number, not a bool, because it is added to positions as the row or column the frame takes.
int Framed(const MenuRecord& Menu) { return Menu.FrameStyle != 0 ? 1 : 0; }

// A heading wider than the box is cut to the columns inside the frame, so it
// neither covers the frame nor runs past the box.
void PutHeading(kit::Screen& screen, const MenuRecord& Menu, const MenuLayout& Layout, int row, std::string_view text) {
  // A framed box from column 10 to 40 leaves 40 - 10 + 1 - 2 = 29 columns. A negative room must
  // stop here: cast to size_t it would be huge and cut nothing.
  const int room = Layout.Right - Menu.Left + 1 - 2 * Framed(Menu);
  if (room <= 0) return;
  if (text.size() > static_cast<size_t>(room)) text = text.substr(0, static_cast<size_t>(room));
  screen.PutCentred(Menu.Left, Layout.Right, row, Menu.SelectedFg, Menu.NormalBg, text);
}

}  // namespace

void DrawMenu(kit::Screen& screen, const MenuRecord& Menu, const MenuLayout& Layout, int16_t Pick, bool Windowed) {
  const int left = Menu.Left, top = Menu.Top, right = Layout.Right, bottom = Layout.Bottom;
  const uint8_t style = Menu.FrameStyle;
  const bool shadowed = style >= 5 && style <= 9;

  if (Windowed) {
    screen.OpenWindow(left, top, right, bottom, Menu.NormalFg, Menu.NormalBg, style);
  } else {
    screen.FillArea(left, top, right, bottom, Menu.NormalFg, Menu.NormalBg);
    // The shadow falls to the left and below. For columns 10 to 40 it fills column 9 from the
    // second row down, then 30 characters under the box, columns 9 to 38.
    if (CastsShadow(Menu)) {
      for (int y = top + 1; y <= bottom; ++y)
        screen.PutText(left - 1, y, screen.ShadowColour, 0, std::string(1, static_cast<char>(ShadowBlock)));
      screen.PutText(left - 1, bottom + 1, screen.ShadowColour, 0,
                     kit::RepeatChar(static_cast<uint8_t>(right - left), static_cast<char>(ShadowHalf)));
    }
  }

  const bool headed = !Menu.Title.empty() || !Menu.Subtitle.empty();
  if (style >= 1 && style <= 4) {
    screen.DrawFrame(left, top, right, bottom, Menu.FrameFg, Menu.NormalBg, style);
  } else if (style == 5) {
    screen.DrawFrame(left, top, right, bottom, Menu.FrameFg, Menu.NormalBg, 1);
    if (headed) {
      // Spans the full width, its ends replacing the frame's sides. With a title alone HeadingRows
      // is 3, which puts it at top + 2, right under the title.
      const std::string separator =
          SeparatorLeft + kit::RepeatChar(static_cast<uint8_t>(right - left - 1), SeparatorLine) + SeparatorRight;
      screen.PutText(left, top + Layout.HeadingRows - 1, Menu.FrameFg, Menu.NormalBg, separator);
    }
  } else if (shadowed) {
    // Style 5 is taken above, so 6 to 9 arrive here and draw frames 1 to 4.
    screen.DrawFrame(left, top, right, bottom, Menu.FrameFg, Menu.NormalBg, style - 5);
  }

  const int headingRow = top + Framed(Menu);
  if (!Menu.Title.empty()) PutHeading(screen, Menu, Layout, headingRow, Menu.Title);
  if (!Menu.Subtitle.empty())
    PutHeading(screen, Menu, Layout, Menu.Title.empty() ? headingRow : headingRow + 1, Menu.Subtitle);

  for (int16_t i = 1; i <= Menu.ItemCount; ++i) DrawItem(screen, Menu, Layout, i, false);
  // Comes last so that the focus ends on the picked item. In an empty menu Pick is 0 and DrawItem
  // ignores it.
  DrawItem(screen, Menu, Layout, Pick, true);
}

void DrawItem(kit::Screen& screen, const MenuRecord& Menu, const MenuLayout& Layout, int16_t Index, bool Highlighted) {
  if (Index < 1 || Index > Menu.ItemCount || Index > MaxItems) return;
  const int perRow = Menu.ItemsPerRow == 0 ? 1 : Menu.ItemsPerRow;
  // Both count from 1: with 3 per row, item 6 is column 3 of row 2 and item 7 is column 1 of row
  // 3.
  const int column = Index % perRow == 0 ? perRow : Index % perRow;
  const int itemRow = Index / perRow + (Index % perRow != 0 ? 1 : 0);
  // With a frame, top 5 and a title alone, HeadingRows is 2: frame on 5, title on 6, a blank row,
  // first item on 8. Without a frame all moves up one row.
  const int row = Menu.Top + itemRow + Layout.HeadingRows - (Menu.FrameStyle == 0 ? 1 : 0);
  // Each item has a marker column at x - 1, hence the width plus 1. Left 10, framed, margin 2 and
  // width 8 put the columns at 14 and 23.
  const int x = Menu.Left + Framed(Menu) + Menu.Margin + 1 + (column - 1) * (Layout.ItemWidth + 1);
  const std::string_view text = Menu.Item(Index);

  if (Highlighted) {
    screen.PutText(x, row, Menu.SelectedFg, Menu.SelectedBg, text);
    screen.PutChar(x - 1, row, Menu.FrameFg, Menu.SelectedBg, Marker);
    // A screen reader follows the terminal's cursor: it rests on the hot letter.
    const uint8_t hot = Menu.PrefixStyle == 4 ? FirstCapitalPosition(text) : 0;
    // Positions count from 1, so 3 rests on x + 2; without a hot letter the focus is on the first
    // character.
    screen.SetFocus(x - 1 + (hot != 0 ? hot : 1), row);
    return;
  }
  screen.PutText(x, row, Menu.NormalFg, Menu.NormalBg, text);
  // Wipes the marker that an earlier highlight left.
  screen.PutText(x - 1, row, Menu.NormalFg, Menu.NormalBg, " ");
  if (Menu.PrefixStyle == 4) {
    // The capital is drawn over the text just written, so this must follow it; 0 means the item
    // has none.
    const uint8_t p = FirstCapitalPosition(text);
    if (p != 0)
      screen.PutChar(x - 1 + p, row, Menu.SelectedFg, Menu.NormalBg, static_cast<uint8_t>(FirstCapital(text)));
  }
}

}  // namespace menu
