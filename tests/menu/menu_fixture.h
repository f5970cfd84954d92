// Menus shared by the engine's tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/screen.h"
#include "menu/menu_record.h"

namespace menutest {

// The setup's main menu in its five-item form: letter prefixes, margin 2,
// yellow frame, centred, top row 5.
inline menu::MenuRecord MainMenu(const kit::Screen& screen) {
  menu::MenuRecord m;
  menu::SetMenuDefaults(m, screen);
  m.Title = "VOKSETUP  v1.55 Main Menu";
  const char* items[] = {"Color Selections", "Operating Selections", "Factory Settings", "Quit - Save Changes",
                         "Quit - Abandon Changes"};
  for (int i = 0; i < 5; ++i) m.Item(i + 1) = items[i];
  m.ItemCount = 5;
  m.FrameFg = 14;
  m.Margin = 2;
  m.PrefixStyle = 2;
  m.Top = 5;
  return m;
}

// A default menu of the given texts.
inline menu::MenuRecord MenuOf(const kit::Screen& screen, const std::vector<std::string>& items) {
  menu::MenuRecord m;
  menu::SetMenuDefaults(m, screen);
  for (size_t i = 0; i < items.size() && i < menu::MaxItems; ++i) m.Item(static_cast<int>(i) + 1) = items[i];
  m.ItemCount = static_cast<int16_t>(items.size());
  return m;
}

// A menu given by the fields a test sets, the others at their defaults.
struct MenuFields {
  std::vector<std::string> items;
  std::optional<int16_t> count;  // default: the number of items
  uint8_t perRow = 1, prefix = 1, margin = 5, frame = 5, left = 0, top = 0;
  std::string title, subtitle;
  int rows = 25;  // the screen's
};

inline menu::MenuRecord MenuWith(const kit::Screen& screen, const MenuFields& f) {
  menu::MenuRecord m = MenuOf(screen, f.items);
  if (f.count) m.ItemCount = *f.count;
  m.ItemsPerRow = f.perRow;
  m.PrefixStyle = f.prefix;
  m.Margin = f.margin;
  m.FrameStyle = f.frame;
  m.Left = f.left;
  m.Top = f.top;
  m.Title = f.title;
  m.Subtitle = f.subtitle;
  return m;
}

// Count texts "item 1", "item 2", ...: no capital letters, so no hot keys.
inline std::vector<std::string> NumberedItems(int count, const std::string& stem = "item ") {
  std::vector<std::string> items;
  for (int i = 1; i <= count; ++i) items.push_back(stem + std::to_string(i));
  return items;
}

}  // namespace menutest
