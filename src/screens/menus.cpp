#include <array>
#include <string_view>

#include "screens/screens.h"

namespace screens {
namespace {

template <size_t N>
void SetItems(menu::MenuRecord& m, const std::array<std::string_view, N>& texts) {
  for (size_t i = 0; i < N; ++i) m.Items[i] = texts[i];
}

}  // namespace

void SetAllMenuDefaults(Context& ctx) {
  SetupMenus& m = ctx.Menus;
  for (menu::MenuRecord* r :
       {&m.MainMenu, &m.ColourListMenu, &m.ColourSelectionsMenu, &m.ForeBackMenu, &m.OperatingMenu, &m.FactoryMenu})
    menu::SetMenuDefaults(*r, ctx.Screen);
}

void ApplySetupStyle(menu::MenuRecord& Menu) {
  Menu.FrameFg = 14;
  Menu.Margin = 2;
  Menu.PrefixStyle = 2;
}

void PrepareMenus(Context& ctx) {
  SetupMenus& m = ctx.Menus;

  m.MainMenu.Title = "VOKSETUP  v1.55 Main Menu";
  SetItems(m.MainMenu, std::array<std::string_view, 5>{"Color Selections", "Operating Selections", "Factory Settings",
                                                       "Quit - Save Changes", "Quit - Abandon Changes"});
  m.MainMenu.ItemCount = 5;
  ApplySetupStyle(m.MainMenu);
  m.MainMenu.Top = 5;

  m.ColourSelectionsMenu.Title = "Screen Color Selections";
  // One item per role: the overall background, then each pair by its foreground.
  size_t role = 0;
  for (const config::Setting& s : config::Settings)
    if (s.Type == config::Kind::Foreground || s.At.Offset == config::field::OverallBackground.Offset)
      m.ColourSelectionsMenu.Items[role++] = s.Label;
  m.ColourSelectionsMenu.ItemCount = 12;
  m.ColourSelectionsMenu.Left = 3;
  m.ColourSelectionsMenu.Top = 1;
  ApplySetupStyle(m.ColourSelectionsMenu);

  Context* const c = &ctx;
  m.ColourListMenu.MoveHook = [c](uint8_t& KeyCode, int16_t Pick, int16_t& ReturnCode) {
    PreviewHook(*c, KeyCode, Pick, ReturnCode);
  };
  m.ColourListMenu.Title = "Background Colors";
  for (size_t i = 0; i < config::ColourNames.size(); ++i) m.ColourListMenu.Items[i] = config::ColourNames[i];
  m.ColourListMenu.Items[config::colour::LightGray] = "Light Gray  ";  // the blanks belong to the shown text
  m.ColourListMenu.ItemCount = 8;
  m.ColourListMenu.Left = 31;
  m.ColourListMenu.Top = 7;
  ApplySetupStyle(m.ColourListMenu);

  SetItems(m.ForeBackMenu, std::array<std::string_view, 2>{"Foreground color", "Background color"});
  m.ForeBackMenu.Left = 13;
  m.ForeBackMenu.Top = 17;
  m.ForeBackMenu.ItemCount = 2;
  ApplySetupStyle(m.ForeBackMenu);

  // The nine item texts are built by the screen itself before every showing.
  m.OperatingMenu.Title = "Operating Selections";
  m.OperatingMenu.ItemCount = 9;
  m.OperatingMenu.Left = 44;
  m.OperatingMenu.Top = 10;
  ApplySetupStyle(m.OperatingMenu);

  SetItems(m.FactoryMenu, std::array<std::string_view, 2>{"No Change", "Restore To Factory Settings"});
  m.FactoryMenu.Left = 9;
  m.FactoryMenu.Top = 13;
  m.FactoryMenu.ItemCount = 2;
  ApplySetupStyle(m.FactoryMenu);
}

}  // namespace screens
