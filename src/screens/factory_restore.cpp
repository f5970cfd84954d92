#include <algorithm>
#include <array>

#include "screens/screens.h"

namespace screens {

void FactoryRestore(Context& ctx) {
  int16_t pick = 1;
  int16_t escaped = 0;
  kit::AreaBuffer under;
  ctx.Screen.SaveArea(8, 13, 44, 19, under);
  menu::ShowMenu(ctx.Screen, ctx.Keys, ctx.Menus.FactoryMenu, false, pick, escaped);
  ctx.Screen.RestoreArea(8, 13, 44, 19, under);
  if (escaped != 0 || pick != 2) return;

  namespace f = config::field;
  config::ConfigRecord& r = ctx.WorkingRecord;
  // The editor's own word and text survive the restore; the text only as far
  // as its length reaches, so the factory bytes beyond it come back too.
  const size_t textAt = f::OpaqueText55.Offset;
  const uint8_t length = static_cast<uint8_t>(std::min<size_t>(r[textAt], config::OpaqueText55Max));
  std::array<uint8_t, config::OpaqueText55Max> text{};
  std::copy_n(r.Bytes.begin() + textAt + 1, length, text.begin());
  const uint8_t wordLow = r[f::OpaqueWord.Offset];
  const uint8_t wordHigh = r[f::OpaqueWord.Offset + 1];

  r = ctx.FactoryRecord;

  r[f::OpaqueWord.Offset] = wordLow;
  r[f::OpaqueWord.Offset + 1] = wordHigh;
  r[textAt] = length;
  std::copy_n(text.begin(), length, r.Bytes.begin() + textAt + 1);
}

}  // namespace screens
