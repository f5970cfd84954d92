// The bytes of a frame, decided without a terminal: the writer keeps what
// the terminal shows, where its cursor is and which colours and attributes
// are in effect, and sends only the cells that changed, by the cheapest
// cursor move, changing only what differs in the look. Pure: the terminal
// hands the bytes to one write. Its parts: the frame (frame_writer.cpp),
// the pen (frame_pen.cpp), cursor moves (frame_moves.cpp) and their costs (frame_costs.cpp),
// writing cells and runs (frame_runs.cpp), the notice (frame_notice.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/colours.h"
#include "kit/glyphs.h"
#include "kit/notice.h"
#include "kit/screen.h"
#include "kit/terminal_strings.h"

namespace kit {

class FrameWriter {
 public:
  // Refers to `strings`, which must outlive it: a copy of them is a
  // large piece of code for a program this size.
  FrameWriter(const TerminalStrings& strings, ColourMode mode, bool blinkAvailable, const GlyphTable& glyphs);

  // The terminal's size. What it shows becomes unknown.
  void Resize(int lines, int columns);
  // What the terminal shows is unknown (it was given back, or showed
  // something else): the next frame is drawn whole.
  void Invalidate();

  // Appends what makes the terminal show the screen's first rows, the
  // cursor placed: the screen's own when visible, else on the focus.
  void Frame(const Screen& screen, std::string& out);
  // Appends the too-small notice, in the terminal's own colours.
  void Notice(const std::vector<NoticeLine>& lines, std::string& out);

 private:
  struct Look {
    int8_t Fg = -1, Bg = -1;  // PC colour numbers; -1 the terminal's own
    bool Bold = false, Blink = false, Reverse = false, Invisible = false;
    friend bool operator==(const Look&, const Look&) = default;
  };
  // What the terminal draws new characters with. Unknown after the
  // terminal was someone else's.
  struct Pen {
    bool Known = false;
    Look Is;
    int Acs = -1;  // 0 off, 1 on, -1 unknown
  };
  struct GlyphBytes {
    char Bytes[4] = {' '};
    uint8_t Size = 1;
    bool Acs = false;
  };

  // Whether a character drawn with pen `a` looks as one drawn with `b`.
  static bool SamePen(const Look& a, const Look& b) {
    return a.Fg == b.Fg && a.Bg == b.Bg && a.Bold == b.Bold && a.Blink == b.Blink && a.Reverse == b.Reverse;
  }
  const Look& LookOf(uint8_t attr) const { return looks_[attr]; }
  const GlyphBytes& GlyphOf(Cell c) const;
  bool Blank(Cell c) const { return LookOf(c.Attr).Invisible || blankGlyph_[c.Ch]; }
  bool Erasable(Cell c) const { return erasableLook_[c.Attr] && Blank(c); }
  bool LooksDefaultBlank(Cell c) const;

  void Repaint(const Screen& screen, std::string& out);
  void SetPen(const Look& want, int acs, std::string& out);
  size_t AlongCost(int from, int to) const;
  void MoveAlong(int from, int to, std::string& out) const;
  void MoveTo(int y, int x, const Cell* row, std::string& out);
  size_t OverwriteCost(int y, int from, int to, const Cell* row) const;
  void Put(int y, int x, Cell c, std::string& out);
  void PutBottomRight(int y, int x, const Cell* row, std::string& out);
  void SetErasePen(Cell c, std::string& out);
  int ErasableTail(const Cell* row) const;
  bool TryErase(int y, int x, int tail, const Cell* row, Cell* shown, std::string& out);
  // Each returns the cells it covered, or 0 and in `end` the last cell of
  // the run it found.
  int TryEraseChars(int y, int x, int to, const Cell* row, Cell* shown, std::string& out, int& end);
  int TryRepeat(int y, int x, int to, const Cell* row, Cell* shown, std::string& out, int& end);
  void AppendCup(int y, int x, std::string& out) const;
  size_t CupCost(int y, int x) const;
  void PlaceCursor(const Screen& screen, std::string& out);
  void SetCursorLevel(int level, std::string& out);

  const TerminalStrings& s_;
  std::array<Look, 256> looks_{};
  std::array<GlyphBytes, 256> glyphs_{};
  std::array<bool, 256> blankGlyph_{};    // by character: drawn as a blank
  std::array<bool, 256> erasableLook_{};  // by attribute: erasing shows it
  int lines_ = 25, cols_ = ScreenColumns;
  bool whole_ = true;
  std::vector<Cell> shown_;
  bool useAcs_ = false;           // some character is drawn from the line-drawing set
  std::vector<bool> defaultRow_;  // the row shows the terminal's own blank
  int8_t beyondBg_ = -1;          // the background right of column 80
  Pen pen_;
  int cy_ = -1, cx_ = -1;  // -1: where the cursor is is not known
  int cursorLevel_ = -1;   // the last cursor visibility sent
};

}  // namespace kit
