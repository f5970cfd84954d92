// Parts of the in-memory screen for comparisons: the dumps the golden files
// keep, and the count of changed cells.
#pragma once

#include "kit/screen.h"
#include "screen_text.h"

namespace menutest {

using screentext::Dump;

// The cells that differ between two screens of the same size.
inline int ChangedCells(const kit::Screen& a, const kit::Screen& b) {
  int n = 0;
  for (size_t i = 0; i < a.Cells().size(); ++i) n += a.Cells()[i] == b.Cells()[i] ? 0 : 1;
  return n;
}

}  // namespace menutest
