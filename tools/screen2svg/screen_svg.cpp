#include "screen_svg.h"

#include <array>
#include <cstdio>

#include "kit/colours.h"
#include "text/utf8.h"

namespace screensvg {
namespace {

constexpr int CellWidth = 9;
constexpr int CellHeight = 18;

// The kit's VGA colour as an SVG fill, "#rrggbb".
std::string Fill(int pcColour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(kit::VgaRgb(pcColour)));
  return text;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The code points of a UTF-8 line, or nothing at a malformed sequence.
std::optional<std::vector<char32_t>> Decode(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    char32_t u = 0;
    const size_t n = text::Utf8SequenceAt(s, i, u);
    if (n == 0) return std::nullopt;
    out.push_back(u);
    i += n;
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void AppendEscaped(std::string& out, char32_t u) {
  switch (u) {
    case U'&': out += "&amp;"; break;
    case U'<': out += "&lt;"; break;
    case U'>': out += "&gt;"; break;
    default:
      // Controls are not allowed in XML text; a dump shows none, but a
      // picture must stay well-formed whatever it is given.
      if (u < 0x20 || (u >= 0x7F && u < 0xA0))
        out += ' ';
      else
        text::AppendUtf8(out, u);
  }
}

std::string Format(const char* pattern, int a, int b, int c, int d) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, pattern, a, b, c, d);
  return buffer;
}

// The block elements are drawn as rectangles: as glyphs they leave gaps
// between rows, and the shadows are made of them. x, y, width, height in
// eighths of a cell.
struct Block {
  char32_t Ch;
  int X, Y, W, H;
};
constexpr std::array<Block, 5> kBlocks = {{{U'\u2588', 0, 0, 8, 8},
                                           {U'\u2580', 0, 0, 8, 4},
                                           {U'\u2584', 0, 4, 8, 4},
                                           {U'\u258C', 0, 0, 4, 8},
                                           {U'\u2590', 4, 0, 4, 8}}};

const Block* BlockOf(char32_t ch) {
  for (const auto& b : kBlocks)
    if (b.Ch == ch) return &b;
  return nullptr;
}

// What the text pass leaves out: blanks and the blocks drawn as rectangles.
bool NoText(char32_t ch) { return ch == U' ' || BlockOf(ch) != nullptr; }

}  // namespace

std::optional<Dump> ParseDump(std::string_view text) {
  const auto lines = Lines(text);
  if (lines.empty() || lines.size() % 2 != 0) return std::nullopt;
  Dump d;
  d.Rows = static_cast<int>(lines.size() / 2);
  for (int y = 0; y < d.Rows; ++y) {
    const auto chars = Decode(lines[static_cast<size_t>(y)]);
    const std::string_view attrs = lines[static_cast<size_t>(d.Rows) + static_cast<size_t>(y)];
    if (!chars || chars->empty()) return std::nullopt;
    if (y == 0) d.Columns = static_cast<int>(chars->size());
    if (static_cast<int>(chars->size()) != d.Columns || attrs.size() != 2 * chars->size()) return std::nullopt;
    for (size_t x = 0; x < chars->size(); ++x) {
      const int hi = HexDigit(attrs[2 * x]), lo = HexDigit(attrs[2 * x + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      d.Cells.push_back({(*chars)[x], static_cast<uint8_t>(hi * 16 + lo)});
    }
  }
  return d;
}

std::string RenderSvg(const Dump& d) {
  const int width = d.Columns * CellWidth, height = d.Rows * CellHeight;
  std::string out =
      Format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n", width,
             height, width, height);
  out +=
      "<style>text{font-family:'DejaVu Sans Mono','Liberation Mono',Menlo,Consolas,monospace;"
      "font-size:15px;white-space:pre}</style>\n";
  // Backgrounds: one rectangle for each run of a colour along a row. The
  // blink bit is not a colour: a still picture shows the background under it.
  for (int y = 0; y < d.Rows; ++y) {
    for (int x = 0; x < d.Columns;) {
      const int bg = (d.At(x, y).Attr >> 4) & 7;
      int end = x + 1;
      while (end < d.Columns && ((d.At(end, y).Attr >> 4) & 7) == bg) ++end;
      out += Format("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"", x * CellWidth, y * CellHeight,
                    (end - x) * CellWidth, CellHeight);
      out += " fill=\"" + Fill(bg) + "\"/>\n";
      x = end;
    }
  }
  // Blocks, in the foreground colour: one rectangle for each run of the
  // same block and colour.
  for (int y = 0; y < d.Rows; ++y) {
    for (int x = 0; x < d.Columns;) {
      const Block* b = BlockOf(d.At(x, y).Ch);
      if (b == nullptr) {
        ++x;
        continue;
      }
      const int fg = d.At(x, y).Attr & 0x0F;
      int end = x + 1;
      // Only blocks as wide as the cell join into one rectangle.
      while (b->W == 8 && end < d.Columns && d.At(end, y).Ch == b->Ch && (d.At(end, y).Attr & 0x0F) == fg) ++end;
      const int left = x * CellWidth + b->X * CellWidth / 8;
      const int right = (end - 1) * CellWidth + (b->X + b->W) * CellWidth / 8;
      const int top = y * CellHeight + b->Y * CellHeight / 8;
      out +=
          Format("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"", left, top, right - left, b->H * CellHeight / 8);
      out += " fill=\"" + Fill(fg) + "\"/>\n";
      x = end;
    }
  }
  // Text: one element for each run of a foreground colour, stretched to
  // the run's cells so that every character stands in its own cell whatever
  // the font's width. Blanks and blocks are left out.
  for (int y = 0; y < d.Rows; ++y) {
    for (int x = 0; x < d.Columns;) {
      if (NoText(d.At(x, y).Ch)) {
        ++x;
        continue;
      }
      const int fg = d.At(x, y).Attr & 0x0F;
      int end = x + 1;
      while (end < d.Columns && (d.At(end, y).Attr & 0x0F) == fg && !NoText(d.At(end, y).Ch)) ++end;
      out += Format("<text x=\"%d\" y=\"%d\" textLength=\"%d\" lengthAdjust=\"spacingAndGlyphs\"", x * CellWidth,
                    y * CellHeight + 14, (end - x) * CellWidth, 0);
      out += " fill=\"" + Fill(fg) + "\">";
      for (int k = x; k < end; ++k) AppendEscaped(out, d.At(k, y).Ch);
      out += "</text>\n";
      x = end;
    }
  }
  out += "</svg>\n";
  return out;
}

}  // namespace screensvg
