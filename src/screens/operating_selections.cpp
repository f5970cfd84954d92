#include <string>

#include "screens/screens.h"

namespace screens {
namespace {

namespace f = config::field;

struct Option {
  std::string_view Label;  // 21 characters, so that the states line up
  config::Field Flag;
};

// Menu order, not record order.
constexpr Option Options[] = {
    {"Alpha Filter         ", f::AlphaFilter},
    {"Grouped Hex          ", f::GroupedHex},
    {"Decimal Addresses    ", f::DecimalAddresses},
    {"Exact Search Matching", f::ExactSearchMatching},
    {"Reverse Presentation ", f::ReversePresentation},
    {"Reuse find strings   ", f::ReuseFindStrings},
    {"Auto Write Edits     ", f::AutoWriteEdits},
    {"EBCDIC Translation   ", f::EbcdicTranslation},
    {"Snow Checking        ", f::SnowChecking},
};

}  // namespace

std::string_view OnOffText(uint8_t option) { return option == 0 ? "  Off" : "  On "; }

void OperatingSelections(Context& ctx) {
  menu::MenuRecord& m = ctx.Menus.OperatingMenu;
  int16_t pick = 1;
  int16_t escaped = 0;
  kit::AreaBuffer under;
  ctx.Screen.SaveArea(43, 10, 78, 25, under);
  for (;;) {
    for (size_t i = 0; i < std::size(Options); ++i)
      m.Items[i] = std::string(Options[i].Label) + std::string(OnOffText(ctx.WorkingRecord.At(Options[i].Flag)));
    menu::ShowMenu(ctx.Screen, ctx.Keys, m, false, pick, escaped);
    if (escaped != 0) break;
    if (pick >= 1 && pick <= static_cast<int16_t>(std::size(Options))) {
      uint8_t& flag = ctx.WorkingRecord.At(Options[pick - 1].Flag);
      flag = flag == 0 ? 1 : 0;  // any non-zero value counts as on
    }
  }
  ctx.Screen.RestoreArea(43, 10, 78, 25, under);
}

}  // namespace screens
