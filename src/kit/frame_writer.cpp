#include "kit/frame_writer.h"

#include <algorithm>

#include "kit/screen_diff.h"
#include "text/utf8.h"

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
    // Erasing fills in the background where the terminal has bce, else in
    // its own, and shows no reverse video.
    erasableLook_[static_cast<size_t>(a)] = !l.Reverse && (s_.Bce || l.Bg < 0);
  }
  for (int c = 0; c < 256; ++c) {
    const Glyph& g = glyphs[static_cast<size_t>(c)];
    GlyphBytes& b = glyphs_[static_cast<size_t>(c)];
    b.Acs = g.AltCharset && !s_.Smacs.empty();
    useAcs_ = useAcs_ || b.Acs;
    b.Size = static_cast<uint8_t>(text::EncodeUtf8(g.Ch, b.Bytes));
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

void FrameWriter::SetPen(const Look& want, int acs, std::string& out) {
  Look& is = pen_.Is;
  if (pen_.Known && SamePen(want, is) && (acs < 0 || acs == pen_.Acs)) return;
  if (!pen_.Known || (is.Bold && !want.Bold) || (is.Blink && !want.Blink) || (is.Reverse && !want.Reverse) ||
      (want.Fg < 0 && is.Fg >= 0) || (want.Bg < 0 && is.Bg >= 0)) {
    // Terminals have no way to end one attribute alone but this.
    out += s_.Sgr0;
    pen_.Known = true;
    is = Look{};
    pen_.Acs = s_.Sgr0EndsAcs ? 0 : -1;
  }
  // Attributes and colours in "\033[...m" form go out as one sequence.
  bool joinable = false;
  const auto add = [&](const std::string& piece) {
    const bool plain = PlainSgr(piece);
    if (joinable && plain) {
      out.back() = ';';
      out.append(piece, 2);
    } else {
      out += piece;
    }
    joinable = plain;
  };
  if (want.Bold && !is.Bold) add(s_.Bold);
  if (want.Blink && !is.Blink) add(s_.Blink);
  if (want.Reverse && !is.Reverse) add(s_.Reverse);
  is.Bold = want.Bold, is.Blink = want.Blink, is.Reverse = want.Reverse;
  if (want.Fg >= 0 && want.Fg != is.Fg) add(s_.Fg[static_cast<uint8_t>(want.Fg)]);
  if (want.Bg >= 0 && want.Bg != is.Bg) add(s_.Bg[static_cast<uint8_t>(want.Bg)]);
  if (want.Fg >= 0) is.Fg = want.Fg;
  if (want.Bg >= 0) is.Bg = want.Bg;
  if (acs != pen_.Acs && acs >= 0) {
    if (acs == 1)
      out += s_.Smacs;
    else if (!s_.Rmacs.empty())
      out += s_.Rmacs;
    pen_.Acs = acs;
  }
}

void FrameWriter::AppendCup(int y, int x, std::string& out) const {
  if (y == 0 && x == 0 && !s_.Home.empty())
    out += s_.Home;
  else
    s_.AppendCursorAddress(out, y, x);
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

// The cheapest way along a row from column `from` to `to`, not counting
// writing cells again; Unreachable where there is none.
size_t FrameWriter::AlongCost(int from, int to) const {
  if (from == to) return 0;
  size_t best = Unreachable;
  const int d = to - from;
  if (d > 0) {
    if (s_.Cuf.Usable) best = std::min(best, s_.Cuf.Cost(d));
    if (!s_.Cuf1.empty() && d <= 4) best = std::min(best, s_.Cuf1.size() * static_cast<size_t>(d));
  } else {
    if (s_.Cub.Usable) best = std::min(best, s_.Cub.Cost(-d));
    if (!s_.Cub1.empty() && -d <= 4) best = std::min(best, s_.Cub1.size() * static_cast<size_t>(-d));
    if (!s_.Cr.empty() && to == 0) best = std::min(best, s_.Cr.size());
  }
  if (s_.Hpa.Usable) best = std::min(best, s_.Hpa.Cost(to));
  return best;
}

void FrameWriter::MoveAlong(int from, int to, std::string& out) const {
  const size_t cost = AlongCost(from, to);
  const int d = to - from;
  if (d == 0) return;
  if (d > 0 && s_.Cuf.Usable && s_.Cuf.Cost(d) == cost) return s_.Cuf.AppendTo(out, d);
  if (d > 0 && !s_.Cuf1.empty() && d <= 4 && s_.Cuf1.size() * static_cast<size_t>(d) == cost)
    return AppendRepeated(out, s_.Cuf1, d);
  if (d < 0 && s_.Cub.Usable && s_.Cub.Cost(-d) == cost) return s_.Cub.AppendTo(out, -d);
  if (d < 0 && !s_.Cub1.empty() && -d <= 4 && s_.Cub1.size() * static_cast<size_t>(-d) == cost)
    return AppendRepeated(out, s_.Cub1, -d);
  if (d < 0 && to == 0 && !s_.Cr.empty() && s_.Cr.size() == cost) {
    out += s_.Cr;
    return;
  }
  s_.Hpa.AppendTo(out, to);
}

void FrameWriter::MoveTo(int y, int x, const Cell* row, std::string& out) {
  if (y == cy_ && x == cx_) return;
  enum How { Cup, Over, Along, Up, Down, Row, Newline } best = Cup;
  size_t cost = CupCost(y, x);
  const auto consider = [&](How h, size_t c) {
    if (c < cost) best = h, cost = c;
  };
  const bool known = cy_ >= 0;
  if (known && y == cy_) {
    if (x > cx_) consider(Over, OverwriteCost(y, cx_, x, row));
    consider(Along, AlongCost(cx_, x));
  } else if (known && x == cx_) {
    if (y < cy_ && s_.Cuu.Usable) consider(Up, s_.Cuu.Cost(cy_ - y));
    if (y < cy_ && !s_.Cuu1.empty() && cy_ - y == 1) consider(Up, s_.Cuu1.size());
    if (y > cy_ && s_.Cud.Usable) consider(Down, s_.Cud.Cost(y - cy_));
    if (s_.Vpa.Usable) consider(Row, s_.Vpa.Cost(y));
  }
  // A newline to the next row's start (two bytes as the tty sends it),
  // then along it; never on the last row, where it would scroll.
  if (known && s_.NewlineReturns && y == cy_ + 1 && y < lines_) consider(Newline, 2 + AlongCost(0, x));
  switch (best) {
    case Cup: AppendCup(y, x, out); break;
    case Over:
      for (int i = cx_; i < x; ++i) {
        const GlyphBytes& g = GlyphOf(row[i]);
        out.append(g.Bytes, g.Size);
      }
      break;
    case Along: MoveAlong(cx_, x, out); break;
    case Up:
      if (s_.Cuu.Usable && s_.Cuu.Cost(cy_ - y) == cost)
        s_.Cuu.AppendTo(out, cy_ - y);
      else
        out += s_.Cuu1;
      break;
    case Down: s_.Cud.AppendTo(out, y - cy_); break;
    case Row: s_.Vpa.AppendTo(out, y); break;
    case Newline:
      out += '\n';
      MoveAlong(0, x, out);
      break;
  }
  cy_ = y;
  cx_ = x;
}

void FrameWriter::Put(int y, int x, Cell c, std::string& out) {
  const GlyphBytes& g = GlyphOf(c);
  const Look& l = LookOf(c.Attr);
  const int acs = useAcs_ ? (g.Acs ? 1 : 0) : -1;
  // Most cells are drawn with the pen as it is: no call for them.
  if (!pen_.Known || !SamePen(l, pen_.Is) || (acs >= 0 && acs != pen_.Acs)) SetPen(l, acs, out);
  if (g.Size == 1)
    out.push_back(g.Bytes[0]);
  else
    out.append(g.Bytes, g.Size);
  shown_[static_cast<size_t>(y) * ScreenColumns + static_cast<size_t>(x)] = c;
  // Past the last column the cursor's place depends on the terminal's
  // margins: it is looked up again.
  if (++cx_ >= cols_) cy_ = cx_ = -1;
}

// The bottom right cell of a terminal that scrolls on writing it: written
// one to the left, then pushed into place by inserting its neighbour before
// it. Left alone where the terminal cannot insert.
void FrameWriter::PutBottomRight(int y, int x, const Cell* row, std::string& out) {
  const bool insertMode = !s_.Smir.empty() && !s_.Rmir.empty();
  if (x < 1 || (!insertMode && s_.Ich1.empty() && !s_.Ich.Usable)) return;
  MoveTo(y, x - 1, row, out);
  Put(y, x - 1, row[x], out);
  MoveTo(y, x - 1, row, out);
  if (insertMode)
    out += s_.Smir;
  else if (!s_.Ich1.empty())
    out += s_.Ich1;
  else
    s_.Ich.AppendTo(out, 1);
  Put(y, x - 1, row[x - 1], out);
  if (insertMode) out += s_.Rmir;
  shown_[static_cast<size_t>(y) * ScreenColumns + static_cast<size_t>(x)] = row[x];
}

void FrameWriter::SetErasePen(Cell c, std::string& out) {
  const Look& first = LookOf(c.Attr);
  Look want = pen_.Known && first.Bg >= 0 ? pen_.Is : first;
  want.Bg = first.Bg;
  want.Reverse = false;
  SetPen(want, -1, out);
}

// Where the row's blank tail begins: from there on every cell can be
// erased to one background; ScreenColumns when the row ends otherwise.
int FrameWriter::ErasableTail(const Cell* row) const {
  if (s_.El.empty() || !Erasable(row[ScreenColumns - 1])) return ScreenColumns;
  const int8_t bg = LookOf(row[ScreenColumns - 1].Attr).Bg;
  if (cols_ > ScreenColumns && bg != beyondBg_) return ScreenColumns;
  int t = ScreenColumns - 1;
  while (t > 0 && Erasable(row[t - 1]) && LookOf(row[t - 1].Attr).Bg == bg) --t;
  return t;
}

// Erases from x to the end of the line: correct for the background from
// the row's blank tail on, and cheaper than writing four blanks or more.
bool FrameWriter::TryErase(int y, int x, int tail, const Cell* row, Cell* shown, std::string& out) {
  if (x < tail || ScreenColumns - x < 4) return false;
  MoveTo(y, x, row, out);
  SetErasePen(row[x], out);
  out += s_.El;
  std::copy(row + x, row + ScreenColumns, shown + x);
  return true;
}

// Erases a run of blanks from x without moving the cursor; the cells it
// covered, or 0 where writing them is as cheap.
int FrameWriter::TryEraseChars(int y, int x, int to, const Cell* row, Cell* shown, std::string& out, int& end) {
  if (!s_.Ech.Usable) return 0;
  end = x;
  if (!Erasable(row[x])) return 0;
  const int8_t bg = LookOf(row[x].Attr).Bg;
  int e = x;
  while (e + 1 <= to && Erasable(row[e + 1]) && LookOf(row[e + 1].Attr).Bg == bg) ++e;
  end = e;
  const int n = e - x + 1;
  // The move past the run costs about as much as the erase.
  if (static_cast<size_t>(n) <= 2 * s_.Ech.Cost(n)) return 0;
  MoveTo(y, x, row, out);
  SetErasePen(row[x], out);
  s_.Ech.AppendTo(out, n);
  std::copy(row + x, row + e + 1, shown + x);
  return n;
}

// Writes a run of one character in one look as the character and a repeat
// count; the cells written, or 0 where writing them out is as cheap.
int FrameWriter::TryRepeat(int y, int x, int to, const Cell* row, Cell* shown, std::string& out, int& end) {
  const GlyphBytes& g = GlyphOf(row[x]);
  if (!s_.Rep.Usable) return 0;
  end = x;
  // Some terminals that claim rep repeat only a plain ASCII character.
  if (g.Size != 1 || g.Acs || static_cast<unsigned char>(g.Bytes[0]) >= 0x80) return 0;
  int e = x;
  // Short of the last column, whose cursor place depends on the margins.
  while (e + 1 <= to && e + 1 < cols_ - 1 && row[e + 1] == row[x]) ++e;
  end = e;
  const int n = e - x + 1;
  if (n < 3 || static_cast<size_t>(n - 1) * g.Size <= s_.Rep.Cost(n)) return 0;
  MoveTo(y, x, row, out);
  Put(y, x, row[x], out);
  s_.Rep.AppendTo(out, n);
  std::copy(row + x, row + e + 1, shown + x);
  cx_ = e + 1;
  return n;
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
