/*
 * Replaces the working record only when item 2 is chosen; the highlight starts on item 1, so a
 * bare Enter changes nothing.
 */
#include "screens/screens.h"

namespace screens {

void FactoryRestore(Context& ctx) {
  int16_t pick = 1;
  int16_t escaped = 0;
  const Under under = SaveUnder(ctx.Screen, ctx.Menus.FactoryMenu);
  menu::ShowMenu(ctx.Screen, ctx.Keys, ctx.Menus.FactoryMenu, false, pick, escaped);
  PutBack(ctx.Screen, under);
  if (escaped != 0 || pick != 2) return;
  ctx.WorkingRecord = config::FactoryRestored(ctx.WorkingRecord, ctx.FactoryRecord);
}

}  // namespace screens
