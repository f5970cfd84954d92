#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace screens_test {
namespace {

using MenuField = menu::MenuRecord screens::SetupMenus::*;
using HookFn = void (*)(uint8_t&, int16_t, int16_t&);

struct MenuRow {
  const char* Name;
  MenuField Menu;
  std::string Title;
  std::vector<std::string> Items;  // every stored item, also those not offered
  int16_t ItemCount;
  uint8_t Left;
  uint8_t Top;
};

// clang-format off
const MenuRow kMenus[] = {
    {"MainMenu", &screens::SetupMenus::MainMenu, "VOKSETUP  v1.55 Main Menu",
     {"Color Selections", "Operating Selections", "Factory Settings", "Quit - Save Changes", "Quit - Abandon Changes"},
     5, 0, 5},
    {"ColourSelectionsMenu", &screens::SetupMenus::ColourSelectionsMenu, "Screen Color Selections",
     {"Overall Background", "Ruler Color", "Text Color", "Edited Text Color", "Cursor Position Color",
      "Border Color", "Border Highlight Color", "Address Color", "Status Line Color", "Prompt Line Color",
      "Filename Line Color", "Help Screen Color"},
     12, 3, 1},
    {"ColourListMenu", &screens::SetupMenus::ColourListMenu, "Background Colors",
     {"Black", "Blue", "Green", "Cyan", "Red", "Magenta", "Brown", "Light Gray  ", "Dark Gray", "Light Blue",
      "Light Green", "Light Cyan", "Light Red", "Light Magenta", "Yellow", "White"},
     8, 31, 7},
    {"ForeBackMenu", &screens::SetupMenus::ForeBackMenu, "", {"Foreground color", "Background color"}, 2, 13, 17},
    {"OperatingMenu", &screens::SetupMenus::OperatingMenu, "Operating Selections", {}, 9, 44, 10},
    {"FactoryMenu", &screens::SetupMenus::FactoryMenu, "", {"No Change", "Restore To Factory Settings"}, 2, 9, 13},
};
// clang-format on

TEST_F(ScreensTest, PreparedMenusHoldTextsPlacesAndStyle) {
  menu::MenuRecord defaults;
  menu::SetMenuDefaults(defaults, screen);
  for (const MenuRow& row : kMenus) {
    SCOPED_TRACE(row.Name);
    const menu::MenuRecord& m = menus.*row.Menu;
    EXPECT_EQ(m.Title.View(), row.Title);
    for (size_t i = 0; i < row.Items.size(); ++i) EXPECT_EQ(m.Items[i].View(), row.Items[i]) << "item " << i + 1;
    EXPECT_EQ(m.ItemCount, row.ItemCount);
    EXPECT_EQ(m.Left, row.Left);
    EXPECT_EQ(m.Top, row.Top);
    EXPECT_EQ(m.FrameFg, 14);
    EXPECT_EQ(m.Margin, 2);
    EXPECT_EQ(m.PrefixStyle, 2);
    // Everything else as the engine's defaults left it.
    EXPECT_TRUE(m.Subtitle.empty());
    EXPECT_EQ(m.ItemsPerRow, 1);
    EXPECT_EQ(m.FrameStyle, 5);
    EXPECT_TRUE(m.EscAllowed);
    EXPECT_EQ(m.SelectedFg, defaults.SelectedFg);
    EXPECT_EQ(m.SelectedBg, defaults.SelectedBg);
    EXPECT_EQ(m.NormalFg, defaults.NormalFg);
    EXPECT_EQ(m.NormalBg, defaults.NormalBg);
    // Only the colour list has a hook of its own.
    const HookFn* hook = m.MoveHook.target<HookFn>();
    if (row.Menu == &screens::SetupMenus::ColourListMenu) {
      EXPECT_EQ(hook, nullptr);
    } else {
      ASSERT_NE(hook, nullptr);
      EXPECT_EQ(*hook, &menu::NoMoveHook);
    }
  }
}

TEST_F(ScreensTest, PrepareMenusRestoresFormsKeepsOptionTexts) {
  menus.MainMenu.Item(4) = "Quit (no changes made)";
  menus.MainMenu.ItemCount = 4;
  menus.ColourListMenu.Title = "Foreground Colors";
  menus.ColourListMenu.ItemCount = 16;
  menus.ColourListMenu.Top = 2;
  for (int i = 1; i <= 9; ++i) menus.OperatingMenu.Item(i) = "option " + std::to_string(i);

  screens::PrepareMenus(ctx);

  EXPECT_EQ(menus.MainMenu.Item(4).View(), "Quit - Save Changes");
  EXPECT_EQ(menus.MainMenu.ItemCount, 5);
  EXPECT_EQ(menus.ColourListMenu.Title.View(), "Background Colors");
  EXPECT_EQ(menus.ColourListMenu.ItemCount, 8);
  EXPECT_EQ(menus.ColourListMenu.Top, 7);
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(menus.OperatingMenu.Item(i).View(), "option " + std::to_string(i));
}

}  // namespace
}  // namespace screens_test
