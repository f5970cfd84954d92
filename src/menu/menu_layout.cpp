// The eight layout steps, on 16-bit values as the record's fields are.
#include <algorithm>
#include <string>

#include "menu/menu_record.h"

namespace menu {
namespace {

// Columns the frame and its shadow take from the 79 left over by the margins.
int16_t FrameColumns(uint8_t frameStyle) {
  if (frameStyle >= 1 && frameStyle <= 4) return 2;
  if (frameStyle == 5) return 1;
  if (frameStyle >= 6 && frameStyle <= 9) return 3;
  return 0;
}

int16_t ItemRowsFor(int16_t count, int16_t perRow) {
  return static_cast<int16_t>(count / perRow + (count % perRow != 0 ? 1 : 0));
}

void Prefix(MenuRecord& Menu) {
  static constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int16_t i = 1; i <= Menu.ItemCount; ++i) {
    std::string prefix;
    switch (Menu.PrefixStyle) {
      case 1: prefix = std::to_string(i) + " "; break;
      case 2: prefix = std::string(1, Letters[static_cast<size_t>(i - 1)]) + " "; break;
      case 3:
        if (Menu.ItemCount < 10)
          prefix = "F" + std::to_string(i) + " ";
        else
          prefix = i < 10 ? "F" + std::to_string(i) + "  " : "F10 ";
        break;
      default: continue;
    }
    Menu.Item(i) = prefix + std::string(Menu.Item(i).View());
  }
}

}  // namespace

void LayOutMenu(MenuRecord& Menu, int ScreenRows, MenuLayout& Layout) {
  // Top is an 8-bit field; a taller screen is used down to row 255.
  const auto rows = static_cast<int16_t>(std::clamp(ScreenRows, 1, 255));

  // 1. Settings. A count outside 0..30 would reach past the record's items.
  Menu.ItemCount = std::clamp<int16_t>(Menu.ItemCount, 0, MaxItems);
  if (Menu.ItemsPerRow == 0) Menu.ItemsPerRow = 1;
  if (Menu.ItemCount == 10 && Menu.PrefixStyle == 1) Menu.PrefixStyle = 3;
  if (Menu.ItemCount > 10 && (Menu.PrefixStyle == 1 || Menu.PrefixStyle == 3)) Menu.PrefixStyle = 2;
  if (Menu.PrefixStyle > 4 || Menu.ItemCount > 26) Menu.PrefixStyle = 0;

  // 2. Prefixes.
  Prefix(Menu);

  // 3. The longest item.
  uint8_t itemWidth = 0;
  for (int16_t i = 1; i <= Menu.ItemCount; ++i)
    itemWidth = std::max(itemWidth, static_cast<uint8_t>(Menu.Item(i).size()));

  // 4. Frame and available width. The fit below needs two columns at least,
  // so an oversized margin gives way.
  if (Menu.FrameStyle > 9) Menu.FrameStyle = 0;
  const int16_t frameColumns = FrameColumns(Menu.FrameStyle);
  const auto maxMargin = static_cast<uint8_t>((79 - frameColumns - 2) / 2);
  if (Menu.Margin > maxMargin) Menu.Margin = maxMargin;
  const auto available = static_cast<int16_t>(79 - 2 * Menu.Margin - frameColumns);

  // 5. Fit. Cutting the items is tried only where each keeps its marker column.
  int16_t perRow = Menu.ItemsPerRow;
  if (perRow * (itemWidth + 1) > available) {
    if (perRow * (itemWidth - 2) <= available && available / perRow >= 1) {
      itemWidth = static_cast<uint8_t>(available / perRow - 1);
    } else {
      while (perRow > 0 && perRow * (itemWidth + 1) > available) --perRow;
      if (perRow == 0) {
        perRow = 1;
        itemWidth = static_cast<uint8_t>(available - 1);
      }
    }
  }
  Menu.ItemsPerRow = static_cast<uint8_t>(perRow);

  // 6. Equal widths.
  for (int16_t i = 1; i <= Menu.ItemCount; ++i) {
    std::string text(Menu.Item(i).View());
    text.resize(itemWidth, ' ');
    Menu.Item(i) = text;
  }
  Layout.ItemWidth = itemWidth;

  // 7. Columns. The widest box is 79 columns; centred it would start in
  // column 0, so it starts in column 1.
  const bool framed = Menu.FrameStyle != 0;
  const auto width = static_cast<int16_t>(2 * Menu.Margin + perRow * (itemWidth + 1) + (framed ? 1 : 0));
  int16_t left = Menu.Left;
  if (left == 0) left = static_cast<int16_t>(std::max((80 - width) / 2, 1));
  if (left + width > 80) left = static_cast<int16_t>(80 - width);
  Menu.Left = static_cast<uint8_t>(left);
  Layout.Right = static_cast<int16_t>(left + width);

  // 8. Rows.
  const int16_t frameRows = Menu.FrameStyle == 0 ? -1 : (Menu.FrameStyle <= 4 ? 1 : 2);
  int16_t headingRows = 1;
  if (!Menu.Title.empty()) ++headingRows;
  if (!Menu.Subtitle.empty()) ++headingRows;
  if (Menu.FrameStyle == 5 && headingRows > 1) ++headingRows;
  Layout.HeadingRows = headingRows;

  int16_t itemRows = ItemRowsFor(Menu.ItemCount, perRow);
  int16_t span = static_cast<int16_t>(frameRows + itemRows + headingRows + 1);
  if (span >= rows) {
    // On a very short screen not even one item row fits: none is offered.
    Menu.ItemCount = static_cast<int16_t>(std::max(perRow * (rows - frameRows - headingRows - 2), 0));
    itemRows = ItemRowsFor(Menu.ItemCount, perRow);
    span = static_cast<int16_t>(frameRows + itemRows + headingRows + 1);
  }
  int16_t top = Menu.Top;
  if (top == 0) top = static_cast<int16_t>((rows - span) / 2 + 1);
  if (top + span > rows) top = static_cast<int16_t>(rows - span);
  // Only headings taller than the screen get here; their top row is kept.
  if (top < 1) top = 1;
  Menu.Top = static_cast<uint8_t>(top);
  Layout.Bottom = static_cast<int16_t>(Menu.FrameStyle <= 4 ? top + span : top + span - 1);
}

bool CastsShadow(const MenuRecord& Menu) { return Menu.FrameStyle >= 5 && Menu.FrameStyle <= 9 && Menu.Left > 1; }

Area CoveredArea(const MenuRecord& Menu, int ScreenRows) {
  MenuRecord copy = Menu;
  MenuLayout layout;
  LayOutMenu(copy, ScreenRows, layout);
  const int shadow = CastsShadow(copy) ? 1 : 0;
  return Area{copy.Left - shadow, copy.Top, layout.Right, layout.Bottom + shadow};
}

}  // namespace menu
