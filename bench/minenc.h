// A greedy encoder, to tell how far a program's bytes per move are from
// what the move needs: the screen before and after the move, read back from
// the program's output by a small terminal, and the bytes a writer knowing
// both would send with xterm's sequences and the same colour codes, the
// cursor ending where the program left it. Each gap between changed cells
// is crossed by the cheaper of writing it again and moving; each move is the
// cheapest of the absolute one and a vertical move followed by a horizontal
// one; a blank's foreground is left as it is. Greedy, with the same tools
// as the frame writer: near the limit, not a bound (a writer can beat it by
// a byte or two).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "model_terminal.h"

namespace minenc {

using model::Cell;
using model::Look;
using model::Terminal;

// The pen a cell can be drawn with, from the pen in effect: a blank keeps
// the pen's foreground and attributes (reverse aside).
inline Look Want(const Look& pen, const Cell& c) {
  if (c.Ch != " " || c.L.Reverse) return c.L;
  if (pen.Reverse) return Look{-1, c.L.Bg};
  return Look{pen.Fg, c.L.Bg, pen.Bold, pen.Blink, false};
}

inline size_t Digits(int v) { return std::to_string(v).size(); }

inline size_t ColourParam(int c, bool fg) {
  if (c < 8) return 2;            // 3N, 4N
  if (c < 16) return fg ? 2 : 3;  // 9N, 10N
  return 5 + Digits(c);           // 38;5;N
}

// The bytes from one pen to another look: one joined sequence of what
// changed, or sgr0 first where an attribute ends.
inline size_t PenCost(const Look& from, const Look& to) {
  if (from == to) return 0;
  size_t n = 0, params = 0, parts = 0;
  Look is = from;
  if ((is.Bold && !to.Bold) || (is.Blink && !to.Blink) || (is.Reverse && !to.Reverse) || (to.Fg < 0 && is.Fg >= 0) ||
      (to.Bg < 0 && is.Bg >= 0)) {
    n += 6;  // ESC ( B ESC [ m
    is = Look{};
  }
  const auto add = [&](size_t p) { params += p, ++parts; };
  if (to.Bold && !is.Bold) add(1);
  if (to.Blink && !is.Blink) add(1);
  if (to.Reverse && !is.Reverse) add(1);
  if (to.Fg >= 0 && to.Fg != is.Fg) add(ColourParam(to.Fg, true));
  if (to.Bg >= 0 && to.Bg != is.Bg) add(ColourParam(to.Bg, false));
  if (parts) n += 3 + params + (parts - 1);
  return n;
}

// The cheapest cursor move in xterm's sequences.
inline size_t MoveCost(int y0, int x0, int y1, int x1) {
  if (y0 == y1 && x0 == x1) return 0;
  size_t best = 4 + Digits(y1 + 1) + Digits(x1 + 1);  // cup
  const auto along = [](int from, int to) -> size_t {
    if (from == to) return 0;
    size_t b = 3 + Digits(to + 1);  // hpa
    if (to > from) b = std::min(b, to - from == 1 ? size_t{3} : 3 + Digits(to - from));
    if (to < from)
      b = std::min(b, static_cast<size_t>(from - to) <= 3 ? static_cast<size_t>(from - to) : 3 + Digits(from - to));
    if (to == 0) b = std::min(b, size_t{1});  // return
    return b;
  };
  if (y0 < 0) return best;
  if (y0 == y1) return std::min(best, along(x0, x1));
  size_t vertical = 3 + Digits(y1 + 1);  // vpa
  if (y1 < y0) vertical = std::min(vertical, y0 - y1 == 1 ? size_t{3} : 3 + Digits(y0 - y1));
  if (y1 > y0) vertical = std::min(vertical, 3 + Digits(y1 - y0));
  best = std::min(best, vertical + along(x0, x1));
  if (y1 == y0 + 1) best = std::min(best, 2 + along(0, x1));  // newline
  return best;
}

// The fewest bytes from `before` to `after`, the cursor from where it was
// to where the program left it, the pen as it was. A run of one character
// may be repeated (rep) and a run of blanks erased by count (ech).
inline size_t Cost(const Terminal& before, const Terminal& after) {
  size_t total = 0;
  int y = before.Y(), x = before.X();
  Look pen = before.Pen();
  const int cols = after.Columns();
  for (int row = 0; row < after.Lines(); ++row) {
    const auto b = [&](int col) { return model::Shows(after.At(row, col)); };
    int prev = -1;  // where the last write on this row ended
    for (int col = 0; col < cols; ++col) {
      if (model::Shows(before.At(row, col)) == b(col)) continue;
      Look next = Want(pen, b(col));
      size_t cost = MoveCost(y, x, row, col) + PenCost(pen, next);
      if (prev >= 0 && prev <= col) {
        // Or write the unchanged cells of the gap again.
        size_t over = 0;
        Look p = pen;
        for (int g = prev; g < col; ++g) {
          const Look w = Want(p, b(g));
          over += PenCost(p, w) + b(g).Ch.size();
          p = w;
        }
        const Look w = Want(p, b(col));
        over += PenCost(p, w);
        if (over < cost) cost = over, next = w;
      }
      int e = col;
      while (e + 1 < cols - 1 && b(e + 1) == b(col)) ++e;
      const size_t n = static_cast<size_t>(e - col) + 1;
      size_t text = n * b(col).Ch.size();
      if (b(col).Ch.size() == 1 && n >= 3) text = std::min(text, 1 + 3 + Digits(static_cast<int>(n) - 1));
      pen = next;
      y = row, x = e + 1;
      if (b(col).Ch == " " && !b(col).L.Reverse && 3 + Digits(static_cast<int>(n)) + 3 < text) {
        text = 3 + Digits(static_cast<int>(n));
        x = col;  // the erase leaves the cursor
      }
      total += cost + text;
      prev = x;
      col = e;
    }
  }
  return total + MoveCost(y, x, after.Y(), after.X());
}

}  // namespace minenc
