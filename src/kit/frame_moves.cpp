// Moving the cursor: the cheapest way from one cell to another, as
// frame_costs.cpp prices them, sent.
#include "kit/frame_writer.h"

namespace kit {
namespace {

void AppendRepeated(std::string& out, const std::string& s, int n) {
  for (int i = 0; i < n; ++i) out += s;
}

}  // namespace

void FrameWriter::AppendCup(int y, int x, std::string& out) const {
  if (y == 0 && x == 0 && !s_.Home.empty())
    out += s_.Home;
  else
    s_.AppendCursorAddress(out, y, x);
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
  // then along it. Only ever down to a row of the screen: never from the
  // last row, where it would scroll.
  if (known && s_.NewlineReturns && y == cy_ + 1) consider(Newline, 2 + AlongCost(0, x));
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

}  // namespace kit
