// One pick menu on the real terminal, for the end-to-end test: after the
// terminal is given back it prints the choice, the escape flag and every key
// code the menu received.
//   menu_demo [PREFIX-STYLE]
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/screen.h"
#include "kit/signals.h"
#include "kit/terminal.h"
#include "menu/menu_record.h"
#include "text/text.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  kit::InstallSignalHandlers();
  kit::Screen screen(std::max(kit::TerminalRows(), 25));
  kit::Terminal terminal(screen, text::Utf8Locale());
  bool started = false;
  try {
    terminal.Start();
    started = true;
  } catch (const kit::TerminalRefused&) {
  }
  screen.SetVideoSegment(started && !terminal.Monochrome() ? kit::ColourSegment : kit::MonochromeSegment);
  screen.Clear(0x07);
  screen.PutText(1, 1, 7, 0, "Menu demo");
  screen.PutText(1, screen.ScreenRows(), 7, 0, "Last row");

  menu::MenuRecord m;
  menu::SetMenuDefaults(m, screen);
  m.Title = "Demo Menu";
  m.Subtitle = "Pick one";
  const char* items[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
  for (int i = 0; i < 5; ++i) m.Item(i + 1) = items[i];
  m.ItemCount = 5;
  m.PrefixStyle = static_cast<uint8_t>(argc > 1 ? std::atoi(argv[1]) : 1);
  m.Left = 25;
  m.Top = 5;
  m.Margin = 2;
  std::string codes;
  m.MoveHook = [&codes](uint8_t& key, int16_t, int16_t&) { codes += " " + std::to_string(key); };

  int16_t pick = 1, escaped = 0;
  int status = 0;
  std::string outcome;
  try {
    menu::ShowMenu(screen, terminal, m, false, pick, escaped);
    outcome = "Pick " + std::to_string(pick) + " Escaped " + std::to_string(escaped);
  } catch (const kit::Interrupt& i) {
    outcome = "Interrupt " + std::to_string(i.Signal);
    status = 255;
  } catch (const kit::TerminalRefused& refused) {
    outcome = "Refused: " + refused.Reason;
    status = 243;
  }
  terminal.Restore();
  kit::WriteExitReport(outcome + " Keys" + codes);
  return status;
}
