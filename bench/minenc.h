// A minimal encoder, to tell how far a program's bytes per move are from
// what the move needs: the screen before and after the move, read back from
// the program's output by a small terminal, and the bytes a writer knowing
// both would send with xterm's sequences and the same colour codes, the
// cursor ending where the program left it. Each gap between changed cells
// is crossed by the cheaper of writing it again and moving; each move is the
// cheapest of the absolute one and a vertical move followed by a horizontal
// one; a blank's foreground is left as it is. Greedy, so near the limit,
// not a proof of it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace minenc {

struct Look {
  int Fg = -1, Bg = -1;
  bool Bold = false, Blink = false, Reverse = false;
  bool operator==(const Look&) const = default;
};

struct Cell {
  std::string Ch = " ";
  Look L;
  bool operator==(const Cell&) const = default;
};

// A blank shows only its background: its other colour and attributes
// are left out, so that blanks compare by what shows.
inline Cell Canonical(Cell c) {
  if (c.Ch == " " && !c.L.Reverse) c.L = Look{-1, c.L.Bg};
  return c;
}

// The pen a cell can be drawn with, from the pen in effect: a blank keeps
// the pen's foreground and attributes (reverse aside).
inline Look Want(const Look& pen, const Cell& c) {
  if (c.Ch != " " || c.L.Reverse) return c.L;
  if (pen.Reverse) return Look{-1, c.L.Bg};
  return Look{pen.Fg, c.L.Bg, pen.Bold, pen.Blink, false};
}

// Just enough of xterm to follow what the measured programs send.
class Terminal {
 public:
  static constexpr int Lines = 25, Cols = 80;
  std::vector<Cell> Cells = std::vector<Cell>(Lines * Cols);
  int Y = 0, X = 0;

  const Look& Pen() const { return pen_; }

  void Play(const std::string& b) {
    for (char ch : b) Byte(static_cast<unsigned char>(ch));
  }

 private:
  void Byte(unsigned char c) {
    if (state_ == 1) {  // after ESC
      if (c == '[') {
        state_ = 2, params_.clear(), priv_ = false;
      } else if (c == '(' || c == ')') {
        state_ = 3;
      } else {
        state_ = 0;
      }
      return;
    }
    if (state_ == 3) {
      acs_ = c == '0';
      state_ = 0;
      return;
    }
    if (state_ == 2) {
      if (c == '?' || c == '>' || c == '=') {
        priv_ = true;
      } else if ((c >= '0' && c <= '9') || c == ';') {
        params_ += static_cast<char>(c);
      } else if (c >= 0x40) {
        state_ = 0;
        if (!priv_) Csi(static_cast<char>(c));
      }
      return;
    }
    if (utf8Left_ > 0) {
      pending_ += static_cast<char>(c);
      if (--utf8Left_ == 0) Print(pending_);
      return;
    }
    switch (c) {
      case 033: state_ = 1; return;
      case '\r': X = 0; return;
      case '\n': Y = std::min(Y + 1, Lines - 1); return;
      case '\b': X = std::max(X - 1, 0); return;
      default: break;
    }
    if (c < 0x20) return;
    if (c >= 0xC0) {
      pending_ = static_cast<char>(c);
      utf8Left_ = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      return;
    }
    Print(std::string(acs_ ? "\x0e" : "", acs_ ? 1 : 0) + static_cast<char>(c));
  }

  void Print(const std::string& s) {
    last_ = s;
    if (X >= Cols) X = 0, Y = std::min(Y + 1, Lines - 1);
    Cells[static_cast<size_t>(Y * Cols + X)] = Canonical(Cell{s, pen_});
    ++X;
  }

  std::vector<int> Params() const {
    std::vector<int> p{0};
    bool any = false;
    for (char c : params_) {
      if (c == ';') {
        p.push_back(0);
      } else {
        p.back() = p.back() * 10 + (c - '0');
        any = true;
      }
    }
    if (!any && p.size() == 1) p[0] = -1;  // none given
    return p;
  }

  void Erase(int from, int to) {
    for (int i = from; i < to; ++i) Cells[static_cast<size_t>(i)] = Cell{" ", Look{-1, pen_.Bg}};
  }

  void Csi(char f) {
    const std::vector<int> p = Params();
    const int n = std::max(p[0], 1);
    if (X >= Cols) X = Cols - 1;
    switch (f) {
      case 'H': Y = n - 1, X = (p.size() > 1 ? std::max(p[1], 1) : 1) - 1; break;
      case 'A': Y = std::max(Y - n, 0); break;
      case 'B': Y = std::min(Y + n, Lines - 1); break;
      case 'C': X = std::min(X + n, Cols - 1); break;
      case 'D': X = std::max(X - n, 0); break;
      case 'G': X = n - 1; break;
      case 'd': Y = n - 1; break;
      case 'K': Erase(Y * Cols + X, (Y + 1) * Cols); break;
      case 'X': Erase(Y * Cols + X, Y * Cols + std::min(X + n, Cols)); break;
      case 'J': Erase(p[0] == 2 ? 0 : Y * Cols + X, Lines * Cols); break;
      case 'b':
        for (int i = 0; i < n; ++i) Print(last_);
        break;
      case 'm': Sgr(p); break;
      default: break;
    }
  }

  void Sgr(const std::vector<int>& p) {
    for (size_t k = 0; k < p.size(); ++k) {
      const int v = p[k];
      if (v <= 0)
        pen_ = Look{};
      else if (v == 1)
        pen_.Bold = true;
      else if (v == 5)
        pen_.Blink = true;
      else if (v == 7)
        pen_.Reverse = true;
      else if (v >= 30 && v <= 37)
        pen_.Fg = v - 30;
      else if (v == 39)
        pen_.Fg = -1;
      else if (v >= 40 && v <= 47)
        pen_.Bg = v - 40;
      else if (v == 49)
        pen_.Bg = -1;
      else if (v >= 90 && v <= 97)
        pen_.Fg = v - 82;
      else if (v >= 100 && v <= 107)
        pen_.Bg = v - 92;
      else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
        (v == 38 ? pen_.Fg : pen_.Bg) = p[k + 2];
        k += 2;
      }
    }
  }

  int state_ = 0, utf8Left_ = 0;
  bool priv_ = false, acs_ = false;
  std::string params_, pending_, last_ = " ";
  Look pen_;
};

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
  if (y1 == y0 + 1 && y1 < Terminal::Lines) best = std::min(best, 2 + along(0, x1));  // newline
  return best;
}

// The fewest bytes from `before` to `after`, the cursor from where it was
// to where the program left it, the pen as it was. A run of one character
// may be repeated (rep) and a run of blanks erased by count (ech).
inline size_t Cost(const Terminal& before, const Terminal& after) {
  size_t total = 0;
  int y = before.Y, x = before.X;
  Look pen = before.Pen();
  for (int row = 0; row < Terminal::Lines; ++row) {
    const Cell* a = &before.Cells[static_cast<size_t>(row * Terminal::Cols)];
    const Cell* b = &after.Cells[static_cast<size_t>(row * Terminal::Cols)];
    int prev = -1;  // where the last write on this row ended
    for (int col = 0; col < Terminal::Cols; ++col) {
      if (a[col] == b[col]) continue;
      Look next = Want(pen, b[col]);
      size_t cost = MoveCost(y, x, row, col) + PenCost(pen, next);
      if (prev >= 0 && prev <= col) {
        // Or write the unchanged cells of the gap again.
        size_t over = 0;
        Look p = pen;
        for (int g = prev; g < col; ++g) {
          const Look w = Want(p, b[g]);
          over += PenCost(p, w) + b[g].Ch.size();
          p = w;
        }
        const Look w = Want(p, b[col]);
        over += PenCost(p, w);
        if (over < cost) cost = over, next = w;
      }
      int e = col;
      while (e + 1 < Terminal::Cols - 1 && b[e + 1] == b[col]) ++e;
      const size_t n = static_cast<size_t>(e - col + 1);
      size_t text = n * b[col].Ch.size();
      if (b[col].Ch.size() == 1 && n >= 3) text = std::min(text, 1 + 3 + Digits(static_cast<int>(n) - 1));
      pen = next;
      y = row, x = e + 1;
      if (b[col].Ch == " " && !b[col].L.Reverse && 3 + Digits(static_cast<int>(n)) + 3 < text) {
        text = 3 + Digits(static_cast<int>(n));
        x = col;  // the erase leaves the cursor
      }
      total += cost + text;
      prev = x;
      col = e;
    }
  }
  return total + MoveCost(y, x, after.Y, after.X);
}

}  // namespace minenc
