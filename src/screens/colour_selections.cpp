#include <algorithm>

#include "screens/screens.h"

namespace screens {
namespace {

namespace f = config::field;

struct ColourPair {
  config::Field Fg;
  config::Field Bg;
};

// Items 2 to 12 of the colour selections menu; the menu order is not the
// record order.
// clang-format off
constexpr ColourPair RolePairs[] = {
    {f::RulerFg, f::RulerBg},
    {f::TextFg, f::TextBg},
    {f::EditedTextFg, f::EditedTextBg},
    {f::CursorPositionFg, f::CursorPositionBg},
    {f::BorderFg, f::BorderBg},
    {f::BorderHighlightFg, f::BorderHighlightBg},
    {f::AddressFg, f::AddressBg},
    {f::StatusLineFg, f::StatusLineBg},
    {f::PromptLineFg, f::PromptLineBg},
    {f::FilenameLineFg, f::FilenameLineBg},
    {f::HelpScreenFg, f::HelpScreenBg},
};
// clang-format on

constexpr uint8_t SingleVertical = 179;
constexpr uint8_t SingleHorizontal = 196;

// The item the list opens on: the colour's own entry, or the nearest one the
// list offers when a loaded record holds a colour beyond it.
int16_t OpeningPick(const kit::Screen& screen, const menu::MenuRecord& list, uint8_t colour) {
  menu::MenuRecord copy = list;
  menu::MenuLayout layout;
  menu::LayOutMenu(copy, screen.ScreenRows(), layout);
  const int offered = std::max<int>(copy.ItemCount, 1);
  return static_cast<int16_t>(std::min<int>(colour + 1, offered));
}

}  // namespace

void PaintPreview(Context& ctx) {
  kit::Screen& s = ctx.Screen;
  const config::ConfigRecord& r = ctx.WorkingRecord;
  auto put = [&](int x, int y, ColourPair p, std::string_view text) { s.PutText(x, y, r.At(p.Fg), r.At(p.Bg), text); };
  auto putChar = [&](int x, int y, ColourPair p, uint8_t ch) { s.PutChar(x, y, r.At(p.Fg), r.At(p.Bg), ch); };
  constexpr ColourPair ruler{f::RulerFg, f::RulerBg}, text{f::TextFg, f::TextBg},
      edited{f::EditedTextFg, f::EditedTextBg}, cursor{f::CursorPositionFg, f::CursorPositionBg},
      border{f::BorderFg, f::BorderBg}, highlight{f::BorderHighlightFg, f::BorderHighlightBg},
      address{f::AddressFg, f::AddressBg}, status{f::StatusLineFg, f::StatusLineBg},
      prompt{f::PromptLineFg, f::PromptLineBg}, filename{f::FilenameLineFg, f::FilenameLineBg},
      help{f::HelpScreenFg, f::HelpScreenBg};

  // Later steps overwrite earlier ones where they meet.
  s.FillArea(61, 12, 78, 22, 7, r.At(f::OverallBackground));
  s.DrawFrame(64, 14, 76, 17, r.At(border.Fg), r.At(border.Bg), 1);
  s.PutText(61, 11, 7, 0, "    VOK Example   ");
  put(65, 13, ruler, " R u l e r ");
  put(65, 15, text, "textEdittex");
  put(69, 15, edited, "Edit");
  put(65, 16, text, ".C.texttext");
  put(66, 16, cursor, "C");
  put(62, 15, address, "0");
  put(62, 16, address, "B");
  putChar(64, 16, highlight, SingleVertical);    // the cursor's row
  putChar(66, 17, highlight, SingleHorizontal);  // the cursor's column
  put(65, 18, status, " Status    ");
  put(65, 19, prompt, " Prompt    ");
  put(65, 20, filename, " Filename  ");
  put(65, 21, help, " Help      ");
}

void PreviewHook(Context& ctx, uint8_t& /*KeyCode*/, int16_t Pick, int16_t& /*ReturnCode*/) {
  if (ctx.EditedColour == nullptr) return;
  // Paint with the highlighted colour, but leave the record as it was: only
  // a choice stores a colour.
  const uint8_t kept = *ctx.EditedColour;
  *ctx.EditedColour = static_cast<uint8_t>(Pick - 1);
  PaintPreview(ctx);
  *ctx.EditedColour = kept;
}

void ChooseColour(Context& ctx, uint8_t& colour) {
  menu::MenuRecord& list = ctx.Menus.ColourListMenu;
  ctx.EditedColour = &colour;
  int16_t pick = OpeningPick(ctx.Screen, list, colour);
  int16_t escaped = 0;
  kit::AreaBuffer under;
  ctx.Screen.SaveArea(30, 2, 52, 24, under);  // room for either form of the list
  menu::ShowMenu(ctx.Screen, ctx.Keys, list, false, pick, escaped);
  ctx.Screen.RestoreArea(30, 2, 52, 24, under);
  if (escaped == 0) {
    colour = static_cast<uint8_t>(pick - 1);
  } else {
    PaintPreview(ctx);  // the hook left the last highlighted colour on the pane
  }
  ctx.EditedColour = nullptr;
}

void ChooseForeBack(Context& ctx, uint8_t& fg, uint8_t& bg) {
  int16_t pick = 1;
  int16_t escaped = 0;
  kit::AreaBuffer under;
  ctx.Screen.SaveArea(12, 17, 37, 23, under);
  for (;;) {
    menu::ShowMenu(ctx.Screen, ctx.Keys, ctx.Menus.ForeBackMenu, false, pick, escaped);
    if (escaped != 0) break;
    if (pick == 1) {
      menu::MenuRecord& list = ctx.Menus.ColourListMenu;
      list.Title = "Foreground Colors";
      list.ItemCount = 16;
      list.Top = 2;
      ChooseColour(ctx, fg);
      PrepareMenus(ctx);  // back to the background form
    } else if (pick == 2) {
      ChooseColour(ctx, bg);
    }
  }
  ctx.Screen.RestoreArea(12, 17, 37, 23, under);
}

void ColourSelections(Context& ctx) {
  kit::AreaBuffer paneUnder;
  kit::AreaBuffer menuUnder;
  ctx.Screen.SaveArea(61, 11, 78, 22, paneUnder);
  PaintPreview(ctx);
  int16_t pick = 1;
  int16_t escaped = 0;
  ctx.Screen.SaveArea(2, 1, 33, 19, menuUnder);
  for (;;) {
    menu::ShowMenu(ctx.Screen, ctx.Keys, ctx.Menus.ColourSelectionsMenu, false, pick, escaped);
    if (escaped != 0) break;
    if (pick == 1) {
      ChooseColour(ctx, ctx.WorkingRecord.At(f::OverallBackground));
    } else if (pick >= 2 && pick <= 12) {
      const ColourPair& p = RolePairs[pick - 2];
      ChooseForeBack(ctx, ctx.WorkingRecord.At(p.Fg), ctx.WorkingRecord.At(p.Bg));
    }
  }
  ctx.Screen.RestoreArea(61, 11, 78, 22, paneUnder);
  ctx.Screen.RestoreArea(2, 1, 33, 19, menuUnder);
}

}  // namespace screens
