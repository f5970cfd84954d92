// Renders part of the in-memory screen for golden comparisons: the text rows
// (code page 437 shown as UTF-8), then the same rows as attributes in hex.
#pragma once

#include <cstdio>
#include <string>

#include "kit/cp437.h"
#include "kit/screen.h"
#include "screen_text.h"

namespace menutest {

using screentext::AppendUtf8;

inline std::string Dump(const kit::Screen& s, int x1, int y1, int x2, int y2) {
  std::string out;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) AppendUtf8(out, kit::Cp437ToUnicode(s.At(x, y).Ch));
    out += '\n';
  }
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

// The cells that differ between two screens of the same size.
inline int ChangedCells(const kit::Screen& a, const kit::Screen& b) {
  int n = 0;
  for (size_t i = 0; i < a.Cells().size(); ++i) n += a.Cells()[i] == b.Cells()[i] ? 0 : 1;
  return n;
}

}  // namespace menutest
