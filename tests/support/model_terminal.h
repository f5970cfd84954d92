// A model of the terminals' common language, as far as the presenter and
// the programs the bench measures speak it: cursor moves, erasing, repeat,
// SGR colours and attributes, the line-drawing set (designated, shifted, or
// the PC console's alternate fonts), UTF-8 text or, on an 8-bit terminal,
// one cell a byte, inserting characters, and the last column's pending wrap or,
// on a terminal without it, the wrap (and on the last row the scroll) at
// once. What it shows is what
// a real terminal would, so that bytes can be checked by their effect.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

namespace model {

struct Look {
  int Fg = -1, Bg = -1;  // terminal colour numbers; -1 the terminal's own
  bool Bold = false, Blink = false, Reverse = false;
  bool operator==(const Look&) const = default;
};

struct Cell {
  std::string Ch = " ";  // as sent: one UTF-8 character
  bool Acs = false;      // drawn from the line-drawing set
  Look L;
  bool operator==(const Cell&) const = default;
};

// What shows of a cell: a blank shows only its background.
inline Cell Shows(Cell c) {
  if (c.Ch == " " && !c.Acs && !c.L.Reverse) c.L = Look{-1, c.L.Bg};
  return c;
}

class Terminal {
 public:
  // `codePage`: an 8-bit terminal, which shows each byte from 128 up as a
  // character of its code page, not as part of UTF-8.
  explicit Terminal(int lines = 25, int cols = 80, bool bce = true, bool pendingWrap = true, bool codePage = false)
      : lines_(lines),
        cols_(cols),
        bce_(bce),
        pendingWrap_(pendingWrap),
        codePage_(codePage),
        cells_(static_cast<size_t>(lines) * static_cast<size_t>(cols)) {}

  void Play(const std::string& bytes) {
    for (char c : bytes) Byte(static_cast<unsigned char>(c));
  }

  const Cell& At(int y, int x) const {
    return cells_[static_cast<size_t>(y) * static_cast<size_t>(cols_) + static_cast<size_t>(x)];
  }
  int Y() const { return y_; }
  int X() const { return std::min(x_, cols_ - 1); }
  int Lines() const { return lines_; }
  int Columns() const { return cols_; }
  const Look& Pen() const { return pen_; }

 private:
  void Byte(unsigned char c) {
    switch (state_) {
      case 1: return Escape(c);
      case 2: return Csi(c);
      case 3: g0Acs_ = c == '0', state_ = 0; return;  // ESC ( x
      case 4: state_ = 0; return;                     // ESC ) x
      default: break;
    }
    if (utf8Left_ > 0) {
      pending_ += static_cast<char>(c);
      if (--utf8Left_ == 0) Print(pending_);
      return;
    }
    switch (c) {
      case 033: state_ = 1; return;
      case '\r': x_ = 0, wrap_ = false; return;
      case '\n': y_ = std::min(y_ + 1, lines_ - 1), x_ = 0, wrap_ = false; return;  // the tty returns on it
      case '\b': x_ = std::max(x_ - 1, 0), wrap_ = false; return;
      case 016: shifted_ = true; return;
      case 017: shifted_ = false; return;
      default: break;
    }
    if (c < 0x20) return;
    if (c >= 0xC0 && !codePage_) {
      pending_ = std::string(1, static_cast<char>(c));
      utf8Left_ = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      return;
    }
    Print(std::string(1, static_cast<char>(c)));
  }

  void Escape(unsigned char c) {
    state_ = 0;
    wrap_ = false;
    if (c == '[')
      state_ = 2, params_.clear(), private_ = false;
    else if (c == '(')
      state_ = 3;
    else if (c == ')')
      state_ = 4;
    else if (c == 'M')
      y_ = std::max(y_ - 1, 0);
  }

  void Print(const std::string& ch) {
    last_ = ch;
    if (wrap_) x_ = 0, y_ = std::min(y_ + 1, lines_ - 1), wrap_ = false;
    if (insert_) InsertBlanks(1);
    Cell& s = cells_[static_cast<size_t>(y_) * static_cast<size_t>(cols_) + static_cast<size_t>(x_)];
    s.Ch = ch;
    s.Acs = (g0Acs_ || shifted_ || font_) && ch.size() == 1;
    s.L = pen_;
    if (x_ < cols_ - 1)
      ++x_;
    else if (pendingWrap_)
      wrap_ = true;
    else if (y_ < lines_ - 1)
      x_ = 0, ++y_;
    else
      x_ = 0, Scroll();
  }

  void Scroll() {
    cells_.erase(cells_.begin(), cells_.begin() + cols_);
    cells_.resize(static_cast<size_t>(lines_) * static_cast<size_t>(cols_));
  }

  // Shifts the rest of the row right, the last cells falling off its end.
  void InsertBlanks(int n) {
    const auto row = cells_.begin() + static_cast<std::ptrdiff_t>(y_) * cols_;
    const int x = std::min(x_, cols_ - 1);
    n = std::min(n, cols_ - x);
    std::move_backward(row + x, row + cols_ - n, row + cols_);
    std::fill(row + x, row + x + n, Cell{});
  }

  void Erase(int from, int to) {
    Cell blank;
    if (bce_) blank.L.Bg = pen_.Bg;
    for (int i = from; i < to; ++i) cells_[static_cast<size_t>(i)] = blank;
  }

  void Csi(unsigned char c) {
    if (c == '?' || c == '>' || c == '=') {
      private_ = true;
      return;
    }
    if (std::isdigit(c) || c == ';') {
      params_ += static_cast<char>(c);
      return;
    }
    if (c < 0x40) return;
    state_ = 0;
    wrap_ = false;
    if (private_) return;  // modes
    std::vector<int> p{0};
    bool given = false;
    for (char d : params_)
      if (d == ';')
        p.push_back(0);
      else
        p.back() = p.back() * 10 + (d - '0'), given = true;
    const int n = std::max(p[0], 1);
    const int here = y_ * cols_ + std::min(x_, cols_ - 1);
    switch (c) {
      case 'H': y_ = n - 1, x_ = (p.size() > 1 ? std::max(p[1], 1) : 1) - 1; break;
      case 'A': y_ = std::max(y_ - n, 0); break;
      case 'B': y_ = std::min(y_ + n, lines_ - 1); break;
      case 'C': x_ = std::min(x_ + n, cols_ - 1); break;
      case 'D': x_ = std::max(std::min(x_, cols_ - 1) - n, 0); break;
      case 'G': x_ = n - 1; break;
      case 'd': y_ = n - 1; break;
      case 'K':  // to the end, from the start (through the cursor), the whole line
        Erase(p[0] == 0 ? here : y_ * cols_, p[0] == 1 ? here + 1 : (y_ + 1) * cols_);
        break;
      case 'J': Erase(p[0] == 2 ? 0 : here, lines_ * cols_); break;
      case 'X': Erase(here, y_ * cols_ + std::min(x_ + n, cols_)); break;
      case 'b':
        for (int i = 0; i < n; ++i) Print(last_);
        break;
      case '@': InsertBlanks(n); break;
      case 'h':
      case 'l':
        if (p[0] == 4) insert_ = c == 'h';
        break;
      case 'm': Sgr(given ? p : std::vector<int>{0}); break;
      default: break;
    }
  }

  void Sgr(const std::vector<int>& p) {
    for (size_t k = 0; k < p.size(); ++k) {
      const int v = p[k];
      if (v == 0)
        pen_ = Look{};
      else if (v == 1)
        pen_.Bold = true;
      else if (v == 10 || v == 11 || v == 12)  // the PC console's fonts; SGR 0 keeps them
        font_ = v != 10;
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

  int lines_, cols_;
  bool bce_, pendingWrap_, codePage_;
  std::vector<Cell> cells_;
  Look pen_;
  int y_ = 0, x_ = 0;
  int state_ = 0, utf8Left_ = 0;
  bool private_ = false, wrap_ = false, g0Acs_ = false, shifted_ = false, font_ = false, insert_ = false;
  std::string params_, pending_, last_ = " ";
};

}  // namespace model
