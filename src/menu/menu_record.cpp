/*
 * Gives a menu record its starting settings, for a colour or a monochrome screen, and finds the
 * first capital of a text.
 */
#include "menu/menu_record.h"

namespace menu {

void NoMoveHook(uint8_t&, int16_t, int16_t&) {}

void SetMenuDefaults(MenuRecord& Menu, const kit::Screen& screen) {
  Menu.Title = "";
  Menu.Subtitle = "";
  Menu.Item(1) = "";  // items 2 to 30 keep their texts: ItemCount decides what is offered
  Menu.ItemCount = 0;
  Menu.ItemsPerRow = 1;
  Menu.PrefixStyle = 1;
  Menu.Left = 0;
  Menu.Top = 0;
  Menu.FrameStyle = 5;
  Menu.Margin = 5;
  Menu.EscAllowed = true;
  Menu.MoveHook = NoMoveHook;
  const bool colour = screen.VideoSegment() == kit::ColourSegment;
  Menu.SelectedFg = 15;
  // Without colour both backgrounds are 0, so only 15 against 7 marks the highlighted item.
  Menu.SelectedBg = colour ? 4 : 0;
  Menu.NormalFg = 7;
  Menu.NormalBg = colour ? 1 : 0;
  Menu.FrameFg = colour ? 12 : 15;
}

uint8_t FirstCapitalPosition(std::string_view Text) {
  // The cut at 255 keeps i + 1 within uint8_t; a capital beyond it gives 0.
  const size_t n = Text.size() < 255 ? Text.size() : 255;
  for (size_t i = 0; i < n; ++i)
    if (Text[i] >= 'A' && Text[i] <= 'Z') return static_cast<uint8_t>(i + 1);
  return 0;
}

char FirstCapital(std::string_view Text) {
  const uint8_t p = FirstCapitalPosition(Text);
  return p == 0 ? '\0' : Text[p - 1];
}

}  // namespace menu
