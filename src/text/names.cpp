// Names from outside (a file name, an image's path) shown on a terminal:
// never as control sequences, never cut inside a character.
#include <cstdint>
#include <string>
#include <string_view>

#include "text/text.h"

namespace text {
namespace {

bool Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at `at`, or 0; `code` gets
// its code point.
size_t SequenceAt(std::string_view s, size_t at, uint32_t& code) {
  const auto b0 = static_cast<unsigned char>(s[at]);
  if (b0 < 0x80) {
    code = b0;
    return 1;
  }
  size_t length;
  uint32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF)
    length = 2, min = 0x80, code = b0 & 0x1Fu;
  else if (b0 >= 0xE0 && b0 <= 0xEF)
    length = 3, min = 0x800, code = b0 & 0x0Fu;
  else if (b0 >= 0xF0 && b0 <= 0xF4)
    length = 4, min = 0x10000, code = b0 & 0x07u;
  else
    return 0;
  if (at + length > s.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[at + i]);
    if (!Continuation(b)) return 0;
    code = (code << 6) | (b & 0x3Fu);
  }
  // Overlong forms, surrogates and values beyond Unicode are not characters.
  if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

}  // namespace

std::string PrintableName(std::string_view name, bool utf8) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (!utf8) {
      // Bytes 128 to 159 are the 8-bit controls of many terminals, whatever
      // the locale says.
      out.push_back(b < 32 || (b >= 127 && b < 160) ? '?' : name[i]);
      ++i;
      continue;
    }
    uint32_t code = 0;
    const size_t length = SequenceAt(name, i, code);
    if (length == 0) {
      out.push_back('?');
      ++i;
    } else {
      if (code < 32 || (code >= 127 && code < 160))
        out.push_back('?');
      else
        out.append(name.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string CutName(std::string_view name, size_t maxBytes, bool utf8) {
  if (name.size() <= maxBytes) return std::string(name);
  size_t cut = maxBytes;
  if (utf8) {
    // Step back to the start of a well-formed sequence that the cut would
    // split; a stray byte is no character and may be cut anywhere.
    for (size_t back = 1; back <= 3 && back <= cut; ++back) {
      const size_t start = cut - back;
      uint32_t code = 0;
      const size_t length = SequenceAt(name, start, code);
      if (length > back) {
        cut = start;
        break;
      }
      if (!Continuation(static_cast<unsigned char>(name[start]))) break;
    }
  }
  return std::string(name.substr(0, cut));
}

}  // namespace text
