#include "kit/frame_writer.h"

#include <algorithm>

#include "kit/restore_bytes.h"
#include "kit/screen_diff.h"

namespace kit {
namespace {

constexpr size_t Unreachable = 1 << 20;

// Whether a character drawn with pen `a` looks as one drawn with `b`.
template <typename L>
bool SamePen(const L& a, const L& b) {
  return a.Fg == b.Fg && a.Bg == b.Bg && a.Bold == b.Bold && a.Blink == b.Blink && a.Reverse == b.Reverse;
}

int PcIndex(int terminalColour, ColourMode mode) {
  if (terminalColour < 0) return -1;
  for (int pc = 0; pc < 16; ++pc)
    if (TerminalColour(pc, mode) == terminalColour) return pc;
  return -1;
}

// "\033[" digits and semicolons "m": such strings join into one.
bool PlainSgr(const std::string& s) {
  if (s.size() < 4 || s[0] != '\033' || s[1] != '[' || s.back() != 'm') return false;
  for (size_t i = 2; i + 1 < s.size(); ++i)
    if ((s[i] < '0' || s[i] > '9') && s[i] != ';') return false;
  return true;
}

void AppendRepeated(std::string& out, const std::string& s, int n) {
  for (int i = 0; i < n; ++i) out += s;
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
  }
  for (int c = 0; c < 256; ++c) {
    const Glyph& g = glyphs[static_cast<size_t>(c)];
    GlyphBytes& b = glyphs_[static_cast<size_t>(c)];
    b.Acs = g.AltCharset && !s_.Smacs.empty();
    useAcs_ = useAcs_ || b.Acs;
    const char32_t u = g.Ch;
    if (u < 0x80) {
      b.Bytes[0] = static_cast<char>(u);
      b.Size = 1;
    } else if (u < 0x800) {
      b.Bytes[0] = static_cast<char>(0xC0 | (u >> 6));
      b.Bytes[1] = static_cast<char>(0x80 | (u & 0x3F));
      b.Size = 2;
    } else if (u < 0x10000) {
      b.Bytes[0] = static_cast<char>(0xE0 | (u >> 12));
      b.Bytes[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      b.Bytes[2] = static_cast<char>(0x80 | (u & 0x3F));
      b.Size = 3;
    } else {
      b.Bytes[0] = static_cast<char>(0xF0 | (u >> 18));
      b.Bytes[1] = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
      b.Bytes[2] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      b.Bytes[3] = static_cast<char>(0x80 | (u & 0x3F));
      b.Size = 4;
    }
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

bool FrameWriter::Blank(Cell c) const {
  const GlyphBytes& g = GlyphOf(c);
  return g.Size == 1 && g.Bytes[0] == ' ' && !g.Acs;
}

bool FrameWriter::LooksDefaultBlank(Cell c) const {
  const Look& l = LookOf(c.Attr);
  return Blank(c) && l.Bg < 0 && !l.Reverse;
}

void FrameWriter::AppendColours(int fg, int bg, std::string& out) {
  const std::string* f = fg >= 0 && fg != pen_.Is.Fg ? &s_.Fg[static_cast<size_t>(fg)] : nullptr;
  const std::string* b = bg >= 0 && bg != pen_.Is.Bg ? &s_.Bg[static_cast<size_t>(bg)] : nullptr;
  if (f && b && PlainSgr(*f) && PlainSgr(*b)) {
    out.append(*f, 0, f->size() - 1);
    out += ';';
    out.append(*b, 2);
  } else {
    if (f) out += *f;
    if (b) out += *b;
  }
  if (fg >= 0) pen_.Is.Fg = static_cast<int8_t>(fg);
  if (bg >= 0) pen_.Is.Bg = static_cast<int8_t>(bg);
}

void FrameWriter::SetPen(const Look& want, int acs, std::string& out) {
  Look& is = pen_.Is;
  if (!pen_.Known || (is.Bold && !want.Bold) || (is.Blink && !want.Blink) || (is.Reverse && !want.Reverse) ||
      (want.Fg < 0 && is.Fg >= 0) || (want.Bg < 0 && is.Bg >= 0)) {
    // Terminals have no way to end one attribute alone but this.
    out += s_.Sgr0;
    pen_.Known = true;
    is = Look{};
    if (s_.Sgr0EndsAcs)
      pen_.Acs = 0;
    else if (pen_.Acs == 0)
      pen_.Acs = -1;
  }
  if (want.Bold && !is.Bold) out += s_.Bold;
  if (want.Blink && !is.Blink) out += s_.Blink;
  if (want.Reverse && !is.Reverse) out += s_.Reverse;
  is.Bold = want.Bold, is.Blink = want.Blink, is.Reverse = want.Reverse;
  AppendColours(want.Fg, want.Bg, out);
  is.Invisible = want.Invisible;
  if (acs != pen_.Acs && acs >= 0) {
    if (acs == 1)
      out += s_.Smacs;
    else if (!s_.Rmacs.empty())
      out += s_.Rmacs;
    pen_.Acs = acs;
  }
}

void FrameWriter::AppendCup(int y, int x, std::string& out) const {
  if (y == 0 && x == 0 && !s_.Home.empty()) {
    out += s_.Home;
  } else if (s_.Cup.Usable) {
    s_.Cup.AppendTo(out, y, x);
  } else if (s_.Format != nullptr) {
    // A rare terminal whose addressing is no plain decimal pair.
    out += WithoutPadding(s_.Format(s_.CupRaw, y, x));
  }
}

size_t FrameWriter::CupCost(int y, int x) const {
  if (y == 0 && x == 0 && !s_.Home.empty()) return s_.Home.size();
  if (s_.Cup.Usable) return s_.Cup.Cost(y, x);
  return 12;
}

// What it costs to move right from `from` to `to` by writing the cells in
// between again, as they are shown: only where the pen draws them as they are.
size_t FrameWriter::OverwriteCost(int y, int from, int to, const Cell* row) const {
  if (!pen_.Known || to >= cols_) return Unreachable;
  const Cell* shown = &shown_[static_cast<size_t>(y) * ScreenColumns];
  size_t n = 0;
  for (int x = from; x < to; ++x) {
    const Cell c = row[x];
    if (!(c == shown[x])) return Unreachable;
    const GlyphBytes& g = GlyphOf(c);
    if (!SamePen(LookOf(c.Attr), pen_.Is) || (useAcs_ && (g.Acs ? 1 : 0) != pen_.Acs)) return Unreachable;
    n += g.Size;
    if (n > 16) return Unreachable;
  }
  return n;
}

void FrameWriter::MoveTo(int y, int x, const Cell* row, std::string& out) {
  if (y == cy_ && x == cx_) return;
  enum How { Cup, Over, Right, Left, Column, Cr, Up, Row } best = Cup;
  size_t cost = CupCost(y, x);
  const auto consider = [&](How h, size_t c) {
    if (c < cost) best = h, cost = c;
  };
  const bool known = cy_ >= 0;
  if (known && y == cy_) {
    if (x > cx_) {
      consider(Over, OverwriteCost(y, cx_, x, row));
      if (s_.Cuf.Usable) consider(Right, s_.Cuf.Cost(x - cx_));
      if (!s_.Cuf1.empty() && x - cx_ <= 4) consider(Right, s_.Cuf1.size() * static_cast<size_t>(x - cx_));
    } else {
      if (s_.Cub.Usable) consider(Left, s_.Cub.Cost(cx_ - x));
      if (!s_.Cub1.empty() && cx_ - x <= 4) consider(Left, s_.Cub1.size() * static_cast<size_t>(cx_ - x));
      if (!s_.Cr.empty() && x == 0) consider(Cr, s_.Cr.size());
    }
    if (s_.Hpa.Usable) consider(Column, s_.Hpa.Cost(x));
  } else if (known && x == cx_) {
    if (y < cy_) {
      if (s_.Cuu.Usable) consider(Up, s_.Cuu.Cost(cy_ - y));
      if (!s_.Cuu1.empty() && cy_ - y == 1) consider(Up, s_.Cuu1.size());
    } else if (s_.Cud.Usable) {
      consider(Up, s_.Cud.Cost(y - cy_));
    }
    if (s_.Vpa.Usable) consider(Row, s_.Vpa.Cost(y));
  }
  const int dx = x - cx_, dy = y - cy_;
  switch (best) {
    case Cup: AppendCup(y, x, out); break;
    case Over:
      for (int i = cx_; i < x; ++i) {
        const GlyphBytes& g = GlyphOf(row[i]);
        out.append(g.Bytes, g.Size);
      }
      break;
    case Right:
      if (s_.Cuf.Usable && s_.Cuf.Cost(dx) == cost)
        s_.Cuf.AppendTo(out, dx);
      else
        AppendRepeated(out, s_.Cuf1, dx);
      break;
    case Left:
      if (s_.Cub.Usable && s_.Cub.Cost(-dx) == cost)
        s_.Cub.AppendTo(out, -dx);
      else
        AppendRepeated(out, s_.Cub1, -dx);
      break;
    case Column: s_.Hpa.AppendTo(out, x); break;
    case Cr: out += s_.Cr; break;
    case Up:
      if (dy < 0) {
        if (s_.Cuu.Usable && s_.Cuu.Cost(-dy) == cost)
          s_.Cuu.AppendTo(out, -dy);
        else
          out += s_.Cuu1;
      } else {
        s_.Cud.AppendTo(out, dy);
      }
      break;
    case Row: s_.Vpa.AppendTo(out, y); break;
  }
  cy_ = y;
  cx_ = x;
}

void FrameWriter::Put(int y, int x, Cell c, std::string& out) {
  const GlyphBytes& g = GlyphOf(c);
  SetPen(LookOf(c.Attr), useAcs_ ? (g.Acs ? 1 : 0) : -1, out);
  out.append(g.Bytes, g.Size);
  shown_[static_cast<size_t>(y) * ScreenColumns + static_cast<size_t>(x)] = c;
  // Past the last column the cursor's place depends on the terminal's
  // margins: it is looked up again.
  if (++cx_ >= cols_) cy_ = cx_ = -1;
}

// Erases from x to the end of the line where that is correct for the
// background and cheaper than writing the blanks.
bool FrameWriter::TryErase(int y, int x, const Cell* row, Cell* shown, std::string& out) {
  if (s_.El.empty() || ScreenColumns - x < 4) return false;
  const Look& first = LookOf(row[x].Attr);
  if (first.Reverse || !Blank(row[x])) return false;
  const int8_t bg = first.Bg;
  // Without bce the terminal erases to its own colours.
  if (!s_.Bce && bg >= 0) return false;
  if (cols_ > ScreenColumns && bg != beyondBg_) return false;
  for (int i = x + 1; i < ScreenColumns; ++i) {
    const Look& l = LookOf(row[i].Attr);
    if (l.Reverse || l.Bg != bg || !Blank(row[i])) return false;
  }
  MoveTo(y, x, row, out);
  Look want = pen_.Known ? pen_.Is : first;
  want.Bg = bg;
  if (bg < 0) want = first;
  want.Reverse = false;
  SetPen(want, -1, out);
  out += s_.El;
  std::copy(row + x, row + ScreenColumns, shown + x);
  return true;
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
    for (int x = from; x <= to; ++x) {
      if (now[x] == was[x]) continue;
      if (Blank(now[x]) && to - x >= 3 && TryErase(y, x, now, was, out)) break;
      // The bottom right cell of a terminal that scrolls on writing it
      // is left alone.
      if (y == lines_ - 1 && x == cols_ - 1 && s_.AutoMargin && !s_.EatNewline) continue;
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

void FrameWriter::Notice(const std::vector<NoticeLine>& lines, std::string& out) {
  SetCursorLevel(0, out);
  SetPen(Look{}, -1, out);
  out += s_.Clear;
  cy_ = cx_ = 0;
  for (const NoticeLine& l : lines) {
    AppendCup(l.Row, l.Column, out);
    out += l.Text;
  }
  // The notice is not the screen: the next frame is drawn whole.
  whole_ = true;
  cy_ = cx_ = -1;
}

}  // namespace kit
