// Writing cells: one at a time, the bottom right corner, and runs of blanks
// or of one character sent as one erase or repeat.
#include "kit/frame_writer.h"

#include <algorithm>

namespace kit {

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

}  // namespace kit
