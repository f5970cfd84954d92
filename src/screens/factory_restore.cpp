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
  ctx.WorkingRecord = config::FactoryRestored(ctx.WorkingRecord, ctx.FactoryRecord);
}

}  // namespace screens
