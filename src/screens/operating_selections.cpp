/*
 * Shows the on/off options with their states and flips the chosen one in the working record.
 */
#include <string>

#include "screens/screens.h"

namespace screens {
namespace {

constexpr size_t LabelWidth = 21;  // so that the states line up

void WriteItems(menu::MenuRecord& m, const config::ConfigRecord& r) {
  for (size_t i = 0; i < config::OptionCount; ++i) {
    std::string text(config::Option(i).Label);
    // Pads a short label and cuts a long one: 21 characters plus 5 for the state make 26, within a
    // MenuText's 40.
    text.resize(LabelWidth, ' ');
    m.Items[i] = text + std::string(OnOffText(r.At(config::Option(i).At)));
  }
}

}  // namespace

std::string_view OnOffText(uint8_t option) { return option == 0 ? "  Off" : "  On "; }

void OperatingSelections(Context& ctx) {
  menu::MenuRecord& m = ctx.Menus.OperatingMenu;
  WriteItems(m, ctx.WorkingRecord);
  ChooseUntilEscape(ctx, m, [&](int16_t pick) {
    if (pick < 1 || static_cast<size_t>(pick) > config::OptionCount) return;
    uint8_t& flag = ctx.WorkingRecord.At(config::Option(static_cast<size_t>(pick - 1)).At);
    flag = flag == 0 ? 1 : 0;  // any non-zero value counts as on
    // The items hold copies of the states, so they are rewritten.
    WriteItems(m, ctx.WorkingRecord);
  });
}

}  // namespace screens
