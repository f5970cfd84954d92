// Reading the in-memory screen back as text, for comparisons in tests:
// code page 437 shown as UTF-8.
#pragma once

#include <cstdio>
#include <string>

#include "kit/cp437.h"
#include "kit/screen.h"
#include "text/utf8.h"

namespace screentext {

// Cells x1 to x2 of row y.
inline std::string Text(const kit::Screen& s, int x1, int x2, int y) {
  std::string out;
  for (int x = x1; x <= x2; ++x) text::AppendUtf8(out, kit::Cp437ToUnicode(s.At(x, y).Ch));
  return out;
}

// The dump of an area, as the golden files keep whole screens: its rows of
// text, then the same rows of attributes in hex, two digits a cell.
inline std::string Dump(const kit::Screen& s, int x1, int y1, int x2, int y2) {
  std::string out;
  for (int y = y1; y <= y2; ++y) out += Text(s, x1, x2, y) + '\n';
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", s.At(x, y).Attr);
      out += hex;
    }
    out += '\n';
  }
  return out;
}

}  // namespace screentext
