#include <algorithm>

#include "screens/screens.h"

namespace screens {
namespace {

namespace f = config::field;

// The preview pane: its title row, then the example.
constexpr menu::Area Pane{61, 11, 78, 22};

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
  auto put = [&](int x, int y, const config::Role& p, std::string_view text) {
    s.PutText(x, y, r.At(p.Fg), r.At(p.Bg), text);
  };
  auto putChar = [&](int x, int y, const config::Role& p, uint8_t ch) { s.PutChar(x, y, r.At(p.Fg), r.At(p.Bg), ch); };
  constexpr const config::Role &ruler = config::RoleOf(f::RulerFg), &text = config::RoleOf(f::TextFg),
                               &edited = config::RoleOf(f::EditedTextFg), &cursor = config::RoleOf(f::CursorPositionFg),
                               &border = config::RoleOf(f::BorderFg), &highlight = config::RoleOf(f::BorderHighlightFg),
                               &address = config::RoleOf(f::AddressFg), &status = config::RoleOf(f::StatusLineFg),
                               &prompt = config::RoleOf(f::PromptLineFg), &filename = config::RoleOf(f::FilenameLineFg),
                               &help = config::RoleOf(f::HelpScreenFg);

  // Later steps overwrite earlier ones where they meet.
  s.FillArea(Pane.Left, Pane.Top + 1, Pane.Right, Pane.Bottom, 7, r.At(f::OverallBackground));
  s.DrawFrame(64, 14, 76, 17, r.At(border.Fg), r.At(border.Bg), 1);
  s.PutText(Pane.Left, Pane.Top, 7, 0, "    VOK Example   ");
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
  const Under under = SaveUnder(ctx.Screen, list);
  menu::ShowMenu(ctx.Screen, ctx.Keys, list, false, pick, escaped);
  PutBack(ctx.Screen, under);
  if (escaped == 0) {
    colour = static_cast<uint8_t>(pick - 1);
  } else {
    PaintPreview(ctx);  // the hook left the last highlighted colour on the pane
  }
  ctx.EditedColour = nullptr;
}

void ChooseForeBack(Context& ctx, uint8_t& fg, uint8_t& bg) {
  ChooseUntilEscape(ctx, ctx.Menus.ForeBackMenu, [&](int16_t pick) {
    if (pick == 1) {
      UseForegroundList(ctx);
      ChooseColour(ctx, fg);
      PrepareMenus(ctx);  // back to the background form
    } else if (pick == 2) {
      ChooseColour(ctx, bg);
    }
  });
}

void ColourSelections(Context& ctx) {
  kit::AreaBuffer paneUnder;
  ctx.Screen.SaveArea(Pane.Left, Pane.Top, Pane.Right, Pane.Bottom, paneUnder);
  PaintPreview(ctx);
  ChooseUntilEscape(ctx, ctx.Menus.ColourSelectionsMenu, [&](int16_t pick) {
    if (pick < 1 || static_cast<size_t>(pick) > config::RoleCount) return;
    const config::Role& role = config::Roles[static_cast<size_t>(pick - 1)];
    if (role.HasForeground())
      ChooseForeBack(ctx, ctx.WorkingRecord.At(role.Fg), ctx.WorkingRecord.At(role.Bg));
    else
      ChooseColour(ctx, ctx.WorkingRecord.At(role.Bg));
  });
  ctx.Screen.RestoreArea(Pane.Left, Pane.Top, Pane.Right, Pane.Bottom, paneUnder);
}

}  // namespace screens
