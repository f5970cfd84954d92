#include "driver/setup.h"

namespace driver {

void MainLoop(Setup& setup) {
  // Everything below shows menus.
  if (setup.TerminalRefusal) throw kit::TerminalRefused(*setup.TerminalRefusal);
  if (!setup.HasTerminal) EndProgram(code::NeedsTerminal);
  menu::MenuRecord& main = setup.Menus.MainMenu;
  int16_t mainPick = 1;
  int16_t mainEscaped = 0;
  do {
    screens::PrepareMainMenu(setup.ScreenContext, RecordChanged(setup));
    setup.Screen.Clear(setup.SavedTextAttribute & 0x0F);
    menu::ShowMenu(setup.Screen, setup.Keys, main, false, mainPick, mainEscaped);
    if (mainEscaped == 0) {
      switch (mainPick) {
        case 1: screens::ColourSelections(setup.ScreenContext); break;
        case 2: screens::OperatingSelections(setup.ScreenContext); break;
        case 3: screens::FactoryRestore(setup.ScreenContext); break;
        case 4:
          if (RecordChanged(setup)) SaveRecord(setup);
          break;
        default: break;
      }
    }
  } while (mainPick <= 3);
  EndProgram(setup.SetupStatus);
}

}  // namespace driver
