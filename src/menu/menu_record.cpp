#include "menu/menu_record.h"

namespace menu {

void NoMoveHook(uint8_t&, int16_t, int16_t&) {}

}  // namespace menu
