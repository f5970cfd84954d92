// How each code page 437 character is drawn on a terminal: the Unicode
// character in a UTF-8 locale; elsewhere the terminal's line-drawing set for
// lines, corners and blocks where it has them, and the closest ASCII
// character for the rest.
#pragma once

#include <array>
#include <cstdint>

#include "kit/capabilities.h"

namespace kit {

// A character outside a UTF-8 locale, before the terminal is asked: a
// letter of the line-drawing set (acsc's letters, 'l' upper left corner ...)
// for lines and blocks, else the closest ASCII character.
struct NarrowGlyph {
  char Ch;
  bool Acs;
  friend bool operator==(const NarrowGlyph&, const NarrowGlyph&) = default;
};
NarrowGlyph NarrowGlyphFor(uint8_t c);

// What is sent for a character: Ch, in the line-drawing set when
// AltCharset. In a UTF-8 locale Ch is a Unicode character, sent as UTF-8;
// elsewhere it is the terminal's own byte (an 8-bit terminal's line-drawing
// set has bytes from 128 up), sent as it is.
struct Glyph {
  char32_t Ch = ' ';
  bool AltCharset = false;
  bool Utf8 = false;
  friend bool operator==(const Glyph&, const Glyph&) = default;
};
using GlyphTable = std::array<Glyph, 256>;

GlyphTable GlyphsFor(const Capabilities& caps);

}  // namespace kit
