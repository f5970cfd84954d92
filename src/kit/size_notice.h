// What a terminal too small for the screen shows instead of it: two centred
// lines in the terminal's own colours, laid out here so that tests can see
// them without a terminal.
#pragma once

#include <string>
#include <vector>

namespace kit {

inline constexpr int MinColumns = 80;
inline constexpr int MinRows = 24;

struct NoticeLine {
  int Row;     // from 0
  int Column;  // from 0
  std::string Text;  // already cut to the terminal's width
};

// The lines on a terminal of width × height cells.
std::vector<NoticeLine> SizeNotice(int width, int height);

}  // namespace kit
