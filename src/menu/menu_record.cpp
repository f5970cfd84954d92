#include "menu/menu_record.h"

#include <utility>

namespace menu {

void NoMoveHook(uint8_t&, int16_t, int16_t&) {}

void SetMenuDefaults(MenuRecord& Menu, const kit::Screen& screen) {
  MenuRecord defaults;  // the colour set
  defaults.Items = Menu.Items;
  defaults.Item(1) = "";  // items 2 to 30 keep their texts: ItemCount decides what is offered
  if (screen.VideoSegment() != kit::ColourSegment) {
    defaults.SelectedBg = 0;
    defaults.NormalBg = 0;
    defaults.FrameFg = 15;
  }
  Menu = std::move(defaults);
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
