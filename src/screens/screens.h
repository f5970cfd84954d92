// The setup's screens: the six menu definitions, the colour selections with
// their live preview, the operating options and the factory restore.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "config/config_record.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "menu/menu_record.h"

namespace screens {

struct SetupMenus {
  menu::MenuRecord MainMenu;
  menu::MenuRecord ColourListMenu;
  menu::MenuRecord ColourSelectionsMenu;
  menu::MenuRecord ForeBackMenu;
  menu::MenuRecord OperatingMenu;
  menu::MenuRecord FactoryMenu;
};

// What the screens work on; the driver owns all of it.
struct Context {
  kit::Screen& Screen;
  kit::Keyboard& Keys;
  config::ConfigRecord& WorkingRecord;
  const config::ConfigRecord& FactoryRecord;
  SetupMenus& Menus;
  uint8_t* EditedColour = nullptr;  // valid only while a colour list is open
};

// Applies SetMenuDefaults to the six menus, in start-up order.
void SetAllMenuDefaults(Context& ctx);
void PrepareMenus(Context& ctx);
void ApplySetupStyle(menu::MenuRecord& Menu);
// The main menu in its five-item form after a change (every menu prepared
// again), in its four-item form while the record is as loaded.
void PrepareMainMenu(Context& ctx, bool changed);
// The colour list in its sixteen-colour form, until PrepareMenus.
void UseForegroundList(Context& ctx);

// The cells under a menu, kept while it and what it opens are shown.
struct Under {
  menu::Area At;
  kit::AreaBuffer Cells;
};
Under SaveUnder(const kit::Screen& screen, const menu::MenuRecord& Menu);
void PutBack(kit::Screen& screen, const Under& under);
// Shows the menu from its first item, hands every choice to `choose`, and
// puts back the area under it at Escape. The menu is shown again after each
// choice, with the highlight where it was.
void ChooseUntilEscape(Context& ctx, menu::MenuRecord& Menu, const std::function<void(int16_t Pick)>& choose);

void ColourSelections(Context& ctx);
void ChooseForeBack(Context& ctx, uint8_t& fg, uint8_t& bg);
void ChooseColour(Context& ctx, uint8_t& colour);
void PaintPreview(Context& ctx);
void PreviewHook(Context& ctx, uint8_t& KeyCode, int16_t Pick, int16_t& ReturnCode);

void OperatingSelections(Context& ctx);
std::string_view OnOffText(uint8_t option);

void FactoryRestore(Context& ctx);

}  // namespace screens
