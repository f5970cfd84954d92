// The frame: what changed since the last one, row by row, and where the
// cursor ends; the looks and glyph bytes every frame uses, made once.
#include "kit/frame_writer.h"

#include <algorithm>

#include "kit/screen_diff.h"
#include "text/utf8.h"

namespace kit {
namespace {

int PcIndex(int terminalColour, ColourMode mode) {
  if (terminalColour < 0) return -1;
  for (int pc = 0; pc < 16; ++pc)
    if (TerminalColour(pc, mode) == terminalColour) return pc;
  return -1;
}

}  // namespace

FrameWriter::FrameWriter(const TerminalStrings& strings, ColourMode mode, bool blinkAvailable, const GlyphTable& glyphs)
    : s_(strings) {
  const bool colour = mode != ColourMode::Monochrome;
  for (int a = 0; a < 256; ++a) {
    const CellStyle st = StyleFor(static_cast<uint8_t>(a), mode, blinkAvailable);
    Look& l = looks_[static_cast<size_t>(a)];
    l.Fg = static_cast<int8_t>(PcIndex(st.Fg, mode));
    l.Bg = static_cast<int8_t>(PcIndex(st.Bg, mode));
    // Attributes the terminal cannot show with colours are left out, as
    // curses does.
    const int ncv = colour ? s_.NoColourVideo : 0;
    l.Bold = st.Bold && !(ncv & NcvBold) && !s_.Bold.empty();
    l.Blink = st.Blink && !(ncv & NcvBlink) && !s_.Blink.empty();
    l.Reverse = st.Reverse && !(ncv & NcvReverse) && !s_.Reverse.empty();
    l.Invisible = st.Invisible;
    // Erasing fills in the background where the terminal has bce, else in
    // its own, and shows no reverse video.
    erasableLook_[static_cast<size_t>(a)] = !l.Reverse && (s_.Bce || l.Bg < 0);
  }
  for (int c = 0; c < 256; ++c) {
    const Glyph& g = glyphs[static_cast<size_t>(c)];
    GlyphBytes& b = glyphs_[static_cast<size_t>(c)];
    b.Acs = g.AltCharset && !s_.Smacs.empty();
    useAcs_ = useAcs_ || b.Acs;
    if (g.Utf8)
      b.Size = static_cast<uint8_t>(text::EncodeUtf8(g.Ch, b.Bytes));
    else
      b.Bytes[0] = static_cast<char>(g.Ch), b.Size = 1;
    blankGlyph_[static_cast<size_t>(c)] = b.Size == 1 && b.Bytes[0] == ' ' && !b.Acs;
  }
}

void FrameWriter::Resize(int lines, int columns) {
  lines_ = lines;
  cols_ = columns;
  Invalidate();
}

void FrameWriter::Invalidate() {
  whole_ = true;
  pen_ = Pen{};
  cy_ = cx_ = -1;
  cursorLevel_ = -1;
}

const FrameWriter::GlyphBytes& FrameWriter::GlyphOf(Cell c) const {
  static const GlyphBytes blank{};
  return LookOf(c.Attr).Invisible ? blank : glyphs_[c.Ch];
}

bool FrameWriter::LooksDefaultBlank(Cell c) const {
  const Look& l = LookOf(c.Attr);
  return Blank(c) && l.Bg < 0 && !l.Reverse;
}

void FrameWriter::Repaint(const Screen& screen, std::string& out) {
  shown_.assign(static_cast<size_t>(screen.ScreenRows()) * ScreenColumns, Cell{});
  defaultRow_.assign(static_cast<size_t>(screen.ScreenRows()), false);
  // Most of a frame is blank in one colour; where the terminal erases in
  // colour those blanks cost nothing.
  const Cell ground{' ', CommonBlank(screen.Cells())};
  const Look& g = LookOf(ground.Attr);
  // Erasing shows no reverse video.
  if (!g.Reverse && (s_.Bce || g.Bg < 0)) {
    SetPen(Look{g.Fg, g.Bg}, -1, out);
    std::fill(shown_.begin(), shown_.end(), ground);
    beyondBg_ = g.Bg;
  } else {
    SetPen(Look{}, -1, out);
    std::fill(defaultRow_.begin(), defaultRow_.end(), true);
    beyondBg_ = -1;
  }
  out += s_.Clear;
  cy_ = cx_ = 0;
  whole_ = false;
}

void FrameWriter::Frame(const Screen& screen, std::string& out) {
  const bool hiding = !screen.CursorVisible();
  if (hiding) SetCursorLevel(0, out);
  if (whole_ || shown_.size() != screen.Cells().size()) Repaint(screen, out);
  const int rows = std::min(screen.ScreenRows(), lines_);
  const int width = std::min(cols_, ScreenColumns);
  for (int y = 0; y < rows; ++y) {
    const Cell* now = screen.Row(y + 1);
    Cell* was = &shown_[static_cast<size_t>(y) * ScreenColumns];
    if (defaultRow_[static_cast<size_t>(y)]) {
      // The row shows the terminal's own blank: cells that look like it
      // are shown, the others are to be written (marked by a character that
      // differs).
      for (int x = 0; x < ScreenColumns; ++x)
        was[x] = LooksDefaultBlank(now[x]) ? now[x] : Cell{static_cast<uint8_t>(now[x].Ch ^ 1), now[x].Attr};
      defaultRow_[static_cast<size_t>(y)] = false;
    }
    const auto span = ChangedSpan({now, ScreenColumns}, {was, ScreenColumns});
    if (!span || span->From >= width) continue;
    const int from = span->From, to = std::min(span->To, width - 1);
    const int tail = to - from >= 3 ? ErasableTail(now) : ScreenColumns;
    // The end of a run found too short to erase or repeat: the rest of it
    // is shorter still.
    int plainUntil = -1;
    for (int x = from; x <= to; ++x) {
      if (now[x] == was[x]) continue;
      if (x >= tail && TryErase(y, x, tail, now, was, out)) break;
      // Runs to erase or repeat: a blank, or three of a kind.
      if (x > plainUntil && (Erasable(now[x]) || (x + 2 <= to && now[x + 1] == now[x] && now[x + 2] == now[x]))) {
        int erasedTo = to, repeatedTo = to;
        int n = TryEraseChars(y, x, to, now, was, out, erasedTo);
        if (n == 0) n = TryRepeat(y, x, to, now, was, out, repeatedTo);
        if (n > 0) {
          x += n - 1;
          continue;
        }
        plainUntil = std::min(erasedTo, repeatedTo);
      }
      if (y == lines_ - 1 && x == cols_ - 1 && s_.AutoMargin && !s_.EatNewline) {
        PutBottomRight(y, x, now, out);
        continue;
      }
      MoveTo(y, x, now, out);
      Put(y, x, now[x], out);
    }
  }
  PlaceCursor(screen, out);
}

void FrameWriter::SetCursorLevel(int level, std::string& out) {
  if (level == cursorLevel_) return;
  const std::string& s = level == 0 ? s_.Civis : (level == 2 && !s_.Cvvis.empty() ? s_.Cvvis : s_.Cnorm);
  out += s;
  cursorLevel_ = level;
}

void FrameWriter::PlaceCursor(const Screen& screen, std::string& out) {
  int x, y, start, end;
  screen.ReadCursor(x, y, start, end);
  const bool visible = screen.CursorVisible() && y <= lines_;
  if (!visible) {
    x = screen.FocusX(), y = screen.FocusY();
    if (x < 1 || y < 1 || y > lines_ || x > std::min(cols_, ScreenColumns)) return;
  }
  const int ty = std::clamp(y, 1, lines_) - 1, tx = std::clamp(x, 1, std::min(cols_, ScreenColumns)) - 1;
  MoveTo(ty, tx, screen.Row(ty + 1), out);
  // A cursor of three or more scan lines is the PC's block cursor.
  if (visible) SetCursorLevel(end - start >= 3 ? 2 : 1, out);
}

}  // namespace kit
