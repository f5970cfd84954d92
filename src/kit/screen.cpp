/*
 * Draws into the cell array by 1-based coordinates and keeps a stack of windows over it. CellAt
 * does not check its arguments, so the calls that use it clip first. OpenWindow saves the cursor
 * and the cells it will cover before it draws. CloseWindow puts both back from the top of the
 * stack, so windows must close in the reverse order of opening.
 */
#include "kit/screen.h"

#include <algorithm>

namespace kit {

std::string RepeatChar(uint8_t count, char ch) {
  if (count > ScreenColumns) return std::string(1, ch);
  return std::string(count, ch);
}

std::array<uint8_t, 6> FrameChars(int style) {
  switch (style) {
    case 0: return {32, 32, 32, 32, 32, 32};
    case 1: return {218, 191, 192, 217, 196, 179};
    case 2: return {201, 187, 200, 188, 205, 186};
    case 3: return {214, 183, 211, 189, 196, 186};
    case 4: return {213, 184, 212, 190, 205, 179};
    default: {
      // Any other style is itself the character, cut to 8 bits: 42 frames with asterisks.
      const auto c = static_cast<uint8_t>(style);
      return {c, c, c, c, c, c};
    }
  }
}

Screen::Screen(int rows, uint16_t videoSegment)
    : rows_(std::max(rows, 1)), videoSegment_(videoSegment), cells_(static_cast<size_t>(rows_) * ScreenColumns) {}

Cell Screen::At(int x, int y) const {
  if (!OnScreen(x, y)) return Cell{};
  return cells_[static_cast<size_t>(y - 1) * ScreenColumns + static_cast<size_t>(x - 1)];
}

void Screen::PutChar(int x, int y, int fg, int bg, uint8_t ch) {
  if (OnScreen(x, y)) CellAt(x, y) = Cell{ch, TextAttribute(fg, bg)};
}

void Screen::PutText(int x, int y, int fg, int bg, std::string_view text) {
  if (y < 1 || y > rows_) return;
  const uint8_t attr = TextAttribute(fg, bg);
  const int n = static_cast<int>(std::min<size_t>(text.size(), ScreenColumns));
  for (int i = 0; i < n; ++i) {
    const int col = x + i;
    if (col > ScreenColumns) break;
    // Columns left of the screen still use up their characters: "ABCD" at x = -1 shows "CD" from
    // column 1.
    if (col >= 1) CellAt(col, y) = Cell{static_cast<uint8_t>(text[static_cast<size_t>(i)]), attr};
  }
}

void Screen::PutCentred(int x1, int x2, int y, int fg, int bg, std::string_view text) {
  const int len = static_cast<int>(text.size());
  const int width = x2 - x1 + 1;
  // An odd gap leaves its spare column on the right: 5 characters in columns 1 to 10 start at 1 +
  // 5 / 2 = 3. Longer text starts at x1 and is not cut at x2.
  PutText(len < width ? x1 + (width - len) / 2 : x1, y, fg, bg, text);
}

void Screen::FillArea(int x1, int y1, int x2, int y2, int fg, int bg) {
  x2 = std::min(x2, ScreenColumns);
  const uint8_t attr = TextAttribute(fg, bg);
  for (int y = std::max(y1, 1); y <= std::min(y2, rows_); ++y)
    for (int x = std::max(x1, 1); x <= x2; ++x) CellAt(x, y) = Cell{' ', attr};
}

void Screen::DrawFrame(int x1, int y1, int x2, int y2, int fg, int bg, int style) {
  const auto f = FrameChars(style);
  PutChar(x1, y1, fg, bg, f[0]);
  PutChar(x2, y1, fg, bg, f[1]);
  PutChar(x1, y2, fg, bg, f[2]);
  PutChar(x2, y2, fg, bg, f[3]);
  for (int x = x1 + 1; x <= x2 - 1; ++x) {
    PutChar(x, y1, fg, bg, f[4]);
    PutChar(x, y2, fg, bg, f[4]);
  }
  for (int y = y1 + 1; y <= y2 - 1; ++y) {
    PutChar(x1, y, fg, bg, f[5]);
    PutChar(x2, y, fg, bg, f[5]);
  }
}

void Screen::DrawFilledFrame(int x1, int y1, int x2, int y2, int fg, int bg, int style) {
  DrawFrame(x1, y1, x2, y2, fg, bg, style);
  FillArea(x1 + 1, y1 + 1, x2 - 1, y2 - 1, fg, bg);
}

void Screen::Clear(uint8_t attr) { std::fill(cells_.begin(), cells_.end(), Cell{' ', attr}); }

void Screen::SaveArea(int x1, int y1, int x2, int y2, AreaBuffer& buffer) const {
  buffer.Width = std::max(x2 - x1 + 1, 0);
  buffer.Height = std::max(y2 - y1 + 1, 0);
  // A reversed area gives a size of 0 and the loops below do not run. Cells off the screen are
  // stored as blanks, so that positions stay regular.
  buffer.Cells.assign(static_cast<size_t>(buffer.Width) * static_cast<size_t>(buffer.Height), Cell{});
  size_t i = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) buffer.Cells[i++] = At(x, y);
}

void Screen::RestoreArea(int x1, int y1, int x2, int y2, const AreaBuffer& buffer) {
  size_t i = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x, ++i) {
      if (i >= buffer.Cells.size()) return;
      if (OnScreen(x, y)) CellAt(x, y) = buffer.Cells[i];
    }
}

void Screen::ReadCursor(int& x, int& y, int& start, int& end) const {
  x = cursorX_;
  y = cursorY_;
  start = cursorStart_;
  end = cursorEnd_;
}

void Screen::SetCursor(int x, int y) {
  cursorX_ = x;
  cursorY_ = y;
}

void Screen::SetCursorShape(int start, int end) {
  cursorStart_ = start & 0x0F;
  cursorEnd_ = end & 0x0F;
}

bool Screen::OpenWindow(int x1, int y1, int x2, int y2, int fg, int bg, int style) {
  if (windows_.size() >= MaxWindows) return false;
  // Styles 5 to 9 are frames 0 to 4 with a shadow to the left and below. At column 1 there is no
  // room for it: the frame is drawn alone.
  const bool shadow = style >= 5 && style <= 9 && x1 > 1;
  // The saved area includes the shadow: a window from 10, 5 to 20, 10 saves 9, 5 to 20, 11.
  SavedWindow w{shadow ? x1 - 1 : x1, y1, x2, shadow ? y2 + 1 : y2, {}, cursorX_, cursorY_, cursorStart_, cursorEnd_};
  SaveArea(w.X1, w.Y1, w.X2, w.Y2, w.Under);
  windows_.push_back(std::move(w));
  const int frame = style >= 5 && style <= 9 ? style - 5 : style;
  DrawFilledFrame(x1, y1, x2, y2, fg, bg, frame);
  if (shadow) {
    // This strip starts one row down and takes in the bottom left corner.
    for (int y = y1 + 1; y <= y2 + 1; ++y) PutChar(x1 - 1, y, ShadowColour, 0, 219);
    for (int x = x1; x < x1 + (x2 - x1 - 1); ++x) PutChar(x, y2 + 1, ShadowColour, 0, 219);
  }
  return true;
}

void Screen::CloseWindow() {
  if (windows_.empty()) return;
  // A reference into the stack, so the pop must come last.
  const SavedWindow& w = windows_.back();
  RestoreArea(w.X1, w.Y1, w.X2, w.Y2, w.Under);
  cursorX_ = w.CursorX;
  cursorY_ = w.CursorY;
  cursorStart_ = w.CursorStart;
  cursorEnd_ = w.CursorEnd;
  windows_.pop_back();
}

}  // namespace kit
