// Code page 437 <-> Unicode, and the ASCII stand-ins used where a terminal
// can show neither.
#pragma once

#include <cstdint>

namespace kit {

// The Unicode character that code page 437 code c stands for (the glyphs of
// 1 to 31 and 127 included; 0 shows as a blank).
char32_t Cp437ToUnicode(uint8_t c);

// The code page 437 code of a Unicode character, or -1 when it has none.
int UnicodeToCp437(char32_t u);

// The closest printable ASCII character to code page 437 code c.
char Cp437ToAscii(uint8_t c);

}  // namespace kit
