// Screen dumps and their pictures. A dump is the text form of a screen that
// the golden tests keep: its rows of characters (code page 437 shown as
// UTF-8), then the same rows of attributes in hex, two digits a cell. The
// picture is an SVG of it: every cell a rectangle in its background's VGA
// colour, the characters in a monospace font in the foreground's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace screensvg {

struct DumpCell {
  char32_t Ch = U' ';
  uint8_t Attr = 0x07;
};

struct Dump {
  int Columns = 0;
  int Rows = 0;
  std::vector<DumpCell> Cells;  // row by row
  const DumpCell& At(int x, int y) const {
    return Cells[static_cast<size_t>(y) * static_cast<size_t>(Columns) + static_cast<size_t>(x)];
  }
};

// Reads a dump; nothing when it is not one (uneven rows, a bad UTF-8
// sequence, a digit that is not hex, attributes not matching the text).
std::optional<Dump> ParseDump(std::string_view text);

// The picture, the same for the same dump byte for byte.
std::string RenderSvg(const Dump& dump);

}  // namespace screensvg
