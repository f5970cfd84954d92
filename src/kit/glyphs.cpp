#include "kit/glyphs.h"

#include <string>

#include "kit/cp437.h"

namespace kit {
namespace {

// Code page 437 lines, corners and shades as line-drawing letters; doubled
// lines have no such letter and fall back to single ones.
constexpr std::array<char, 256> kAcs = [] {
  constexpr char lines[] = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";  // 179 to 218
  static_assert(sizeof lines == 218 - 179 + 2);
  std::array<char, 256> t{};
  for (int c = 179; c <= 218; ++c) t[static_cast<size_t>(c)] = lines[c - 179];
  t[176] = t[177] = t[178] = 'a';  // shades: the checker board
  t[219] = '0';                    // full block
  return t;
}();

}  // namespace

NarrowGlyph NarrowGlyphFor(uint8_t c) {
  if (kAcs[c] != 0) return {kAcs[c], true};
  return {Cp437ToAscii(c), false};
}

GlyphTable GlyphsFor(const Capabilities& caps) {
  // acsc pairs a letter with the character the terminal draws it from.
  std::array<char, 128> drawn{};
  const std::string& acsc = caps.LineDrawing;
  for (size_t i = 0; i + 1 < acsc.size(); i += 2)
    if (const auto letter = static_cast<unsigned char>(acsc[i]); letter < 128) drawn[letter] = acsc[i + 1];
  GlyphTable t;
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    Glyph& g = t[code];
    if (caps.Utf8) {
      g = {Cp437ToUnicode(code), false, true};
      continue;
    }
    const NarrowGlyph n = NarrowGlyphFor(code);
    const char terminal = n.Acs ? drawn[static_cast<unsigned char>(n.Ch)] : 0;
    if (terminal != 0)
      g = {static_cast<unsigned char>(terminal), true};
    else
      g = {static_cast<unsigned char>(Cp437ToAscii(code)), false};
  }
  return t;
}

}  // namespace kit
