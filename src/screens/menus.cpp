#include <array>
#include <string_view>

#include "screens/screens.h"

namespace screens {
namespace {

// The main menu after a change; while the record is as loaded, its first
// four items with the fourth's text in their place.
constexpr std::array<std::string_view, 5> MainItems = {"Color Selections", "Operating Selections", "Factory Settings",
                                                       "Quit - Save Changes", "Quit - Abandon Changes"};
constexpr std::string_view UnchangedQuit = "Quit (no changes made)";
constexpr std::array<std::string_view, 2> ForeBackItems = {"Foreground color", "Background color"};
constexpr std::array<std::string_view, 2> FactoryItems = {"No Change", "Restore To Factory Settings"};

// Where each menu stands and how many items it offers. The colour menu's and
// the operating menu's items are the settings table's; the operating menu's
// texts, with each option's state, are written by its screen.
struct Definition {
  menu::MenuRecord SetupMenus::*Menu;
  std::string_view Title;
  size_t ItemCount;
  uint8_t Left;  // 0: centred
  uint8_t Top;
};

// A colour list starts with colour 0, so its count is the highest colour plus 1.
constexpr Definition Definitions[] = {
    {&SetupMenus::MainMenu, "VOKSETUP  v1.55 Main Menu", MainItems.size(), 0, 5},
    {&SetupMenus::ColourSelectionsMenu, "Screen Color Selections", config::RoleCount, 3, 1},
    {&SetupMenus::ColourListMenu, "Background Colors", config::MaxColour(config::Kind::Background) + 1u, 31, 7},
    {&SetupMenus::ForeBackMenu, "", ForeBackItems.size(), 13, 17},
    {&SetupMenus::OperatingMenu, "Operating Selections", config::OptionCount, 44, 10},
    {&SetupMenus::FactoryMenu, "", FactoryItems.size(), 9, 13},
};

// The loops that copy these tables index Items without a check, so a longer table has to fail at
// build time.
static_assert(config::RoleCount <= menu::MaxItems && config::OptionCount <= menu::MaxItems,
              "a menu holds at most 30 items");

template <size_t N>
void SetItems(menu::MenuRecord& m, const std::array<std::string_view, N>& texts) {
  for (size_t i = 0; i < N; ++i) m.Items[i] = texts[i];
}

}  // namespace

void SetAllMenuDefaults(Context& ctx) {
  for (const Definition& d : Definitions) menu::SetMenuDefaults(ctx.Menus.*d.Menu, ctx.Screen);
}

void ApplySetupStyle(menu::MenuRecord& Menu) {
  // Replaces the default 12 or 15, on a monochrome screen too.
  Menu.FrameFg = 14;
  Menu.Margin = 2;
  Menu.PrefixStyle = 2;
}

void PrepareMenus(Context& ctx) {
  SetupMenus& m = ctx.Menus;
  for (const Definition& d : Definitions) {
    menu::MenuRecord& r = m.*d.Menu;
    r.Title = d.Title;
    r.ItemCount = static_cast<int16_t>(d.ItemCount);
    r.Left = d.Left;
    r.Top = d.Top;
    ApplySetupStyle(r);
  }
  SetItems(m.MainMenu, MainItems);
  SetItems(m.ForeBackMenu, ForeBackItems);
  SetItems(m.FactoryMenu, FactoryItems);
  for (size_t i = 0; i < config::RoleCount; ++i) m.ColourSelectionsMenu.Items[i] = config::Roles[i].Label;

  for (size_t i = 0; i < config::ColourNames.size(); ++i) m.ColourListMenu.Items[i] = config::ColourNames[i];
  // After the loop, which would overwrite it.
  m.ColourListMenu.Items[config::colour::LightGray] = "Light Gray  ";  // the blanks belong to the shown text
  // The hook stays in the record and keeps this address, so ctx has to outlive its use.
  Context* const c = &ctx;
  m.ColourListMenu.MoveHook = [c](uint8_t& KeyCode, int16_t Pick, int16_t& ReturnCode) {
    PreviewHook(*c, KeyCode, Pick, ReturnCode);
  };
}

void PrepareMainMenu(Context& ctx, bool changed) {
  if (changed) {
    PrepareMenus(ctx);
    return;
  }
  menu::MenuRecord& main = ctx.Menus.MainMenu;
  main.Item(4) = UnchangedQuit;
  main.ItemCount = 4;
}

// Changes only title, count and row: PrepareMenus must already have stored the texts and the hook.
void UseForegroundList(Context& ctx) {
  menu::MenuRecord& list = ctx.Menus.ColourListMenu;
  list.Title = "Foreground Colors";
  list.ItemCount = config::MaxColour(config::Kind::Foreground) + 1;
  list.Top = 2;
}

Under SaveUnder(const kit::Screen& screen, const menu::MenuRecord& Menu) {
  Under under{menu::CoveredArea(Menu, screen.ScreenRows()), {}};
  screen.SaveArea(under.At.Left, under.At.Top, under.At.Right, under.At.Bottom, under.Cells);
  return under;
}

void PutBack(kit::Screen& screen, const Under& under) {
  screen.RestoreArea(under.At.Left, under.At.Top, under.At.Right, under.At.Bottom, under.Cells);
}

void ChooseUntilEscape(Context& ctx, menu::MenuRecord& Menu, const std::function<void(int16_t Pick)>& choose) {
  int16_t pick = 1;
  int16_t escaped = 0;
  // Saved once for all rounds, so `choose` must leave the menu covering the same cells.
  const Under under = SaveUnder(ctx.Screen, Menu);
  for (;;) {
    // Menu is read anew each round, so texts that `choose` rewrote show up at the next showing.
    menu::ShowMenu(ctx.Screen, ctx.Keys, Menu, false, pick, escaped);
    if (escaped != 0) break;
    choose(pick);
  }
  PutBack(ctx.Screen, under);
}

}  // namespace screens
