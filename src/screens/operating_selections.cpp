#include <string>

#include "screens/screens.h"

namespace screens {
namespace {

constexpr size_t LabelWidth = 21;  // so that the states line up
constexpr size_t FirstOption = config::SettingCount - 9;

// The options stand last in the settings table, in the menu's order.
const config::Setting& Option(size_t i) { return config::Settings[FirstOption + i]; }

}  // namespace

std::string_view OnOffText(uint8_t option) { return option == 0 ? "  Off" : "  On "; }

void OperatingSelections(Context& ctx) {
  menu::MenuRecord& m = ctx.Menus.OperatingMenu;
  int16_t pick = 1;
  int16_t escaped = 0;
  kit::AreaBuffer under;
  ctx.Screen.SaveArea(43, 10, 78, 25, under);
  for (;;) {
    for (size_t i = 0; i < 9; ++i) {
      std::string text(Option(i).Label);
      text.resize(LabelWidth, ' ');
      m.Items[i] = text + std::string(OnOffText(ctx.WorkingRecord.At(Option(i).At)));
    }
    menu::ShowMenu(ctx.Screen, ctx.Keys, m, false, pick, escaped);
    if (escaped != 0) break;
    if (pick >= 1 && pick <= 9) {
      uint8_t& flag = ctx.WorkingRecord.At(Option(static_cast<size_t>(pick - 1)).At);
      flag = flag == 0 ? 1 : 0;  // any non-zero value counts as on
    }
  }
  ctx.Screen.RestoreArea(43, 10, 78, 25, under);
}

}  // namespace screens
