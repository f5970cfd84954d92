// The text screen: an in-memory array of 80 x ScreenRows cells, each a code
// page 437 character and a PC text attribute, with the drawing operations and
// the window stack. Nothing here knows about terminals; a presenter shows the
// array elsewhere. Columns and rows count from 1; every write is clipped.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

inline constexpr int ScreenColumns = 80;
inline constexpr uint16_t ColourSegment = 0xB800;
inline constexpr uint16_t MonochromeSegment = 0xB000;

// Foreground OR 16 x background, cut to 8 bits: a background of 8 to 15 sets
// the blink bit.
constexpr uint8_t TextAttribute(int fg, int bg) { return static_cast<uint8_t>(fg | (bg << 4)); }

struct Cell {
  uint8_t Ch = ' ';
  uint8_t Attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// What SaveArea keeps: the area's size and its cells row by row.
struct AreaBuffer {
  int Width = 0;
  int Height = 0;
  std::vector<Cell> Cells;
};

// Count copies of ch; 0 gives the empty text, more than 80 a single copy.
std::string RepeatChar(uint8_t count, char ch);

// The six frame characters of a style: top left, top right, bottom left,
// bottom right, horizontal, vertical.
std::array<uint8_t, 6> FrameChars(int style);

class Screen {
 public:
  explicit Screen(int rows = 25, uint16_t videoSegment = ColourSegment);

  int ScreenRows() const { return rows_; }
  uint16_t VideoSegment() const { return videoSegment_; }
  void SetVideoSegment(uint16_t segment) { videoSegment_ = segment; }
  bool Monochrome() const { return videoSegment_ == MonochromeSegment; }

  uint8_t ShadowColour = 8;

  // Cell access, 1-based; a cell off the screen reads as a blank.
  Cell At(int x, int y) const;
  const Cell* Row(int y) const { return &cells_[static_cast<size_t>(y - 1) * ScreenColumns]; }
  const std::vector<Cell>& Cells() const { return cells_; }

  void PutText(int x, int y, int fg, int bg, std::string_view text);
  void PutChar(int x, int y, int fg, int bg, uint8_t ch);
  void PutCentred(int x1, int x2, int y, int fg, int bg, std::string_view text);
  void FillArea(int x1, int y1, int x2, int y2, int fg, int bg);
  void DrawFrame(int x1, int y1, int x2, int y2, int fg, int bg, int style);
  void DrawFilledFrame(int x1, int y1, int x2, int y2, int fg, int bg, int style);
  // Clear the whole screen in one attribute.
  void Clear(uint8_t attr);

  void SaveArea(int x1, int y1, int x2, int y2, AreaBuffer& buffer) const;
  void RestoreArea(int x1, int y1, int x2, int y2, const AreaBuffer& buffer);

  void ReadCursor(int& x, int& y, int& start, int& end) const;
  void SetCursor(int x, int y);
  void SetCursorShape(int start, int end);
  void HideCursor() { SetCursorShape(14, 0); }
  // A cursor whose start line lies below its end line is not shown.
  bool CursorVisible() const { return cursorStart_ <= cursorEnd_; }
  int CursorX() const { return cursorX_; }
  int CursorY() const { return cursorY_; }

  // Where a hidden cursor rests, for screen readers that follow it: the
  // highlighted item's hot letter. 0, 0: nowhere in particular.
  void SetFocus(int x, int y) { focusX_ = x, focusY_ = y; }
  int FocusX() const { return focusX_; }
  int FocusY() const { return focusY_; }

  // Push the covered cells (and the shadow's) and the cursor, then draw the
  // window. Returns false, drawing nothing, when the stack of 10 is full.
  bool OpenWindow(int x1, int y1, int x2, int y2, int fg, int bg, int style);
  void CloseWindow();
  size_t WindowDepth() const { return windows_.size(); }

  static constexpr size_t MaxWindows = 10;

 private:
  struct SavedWindow {
    int X1, Y1, X2, Y2;
    AreaBuffer Under;
    int CursorX, CursorY, CursorStart, CursorEnd;
  };

  bool OnScreen(int x, int y) const { return x >= 1 && x <= ScreenColumns && y >= 1 && y <= rows_; }
  Cell& CellAt(int x, int y) { return cells_[static_cast<size_t>(y - 1) * ScreenColumns + static_cast<size_t>(x - 1)]; }

  int rows_;
  uint16_t videoSegment_;
  std::vector<Cell> cells_;
  int cursorX_ = 1, cursorY_ = 1, cursorStart_ = 6, cursorEnd_ = 7;
  int focusX_ = 0, focusY_ = 0;
  std::vector<SavedWindow> windows_;
};

}  // namespace kit
