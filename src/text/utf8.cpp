#include "text/utf8.h"

namespace text {

size_t Utf8SequenceAt(std::string_view s, size_t at, char32_t& code) {
  const auto b0 = static_cast<unsigned char>(s[at]);
  if (b0 < 0x80) {
    code = b0;
    return 1;
  }
  size_t length = 0;
  char32_t least = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, least = 0x80, code = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, least = 0x800, code = b0 & 0x0Fu;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, least = 0x10000, code = b0 & 0x07u;
  } else {
    return 0;
  }
  if (at + length > s.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[at + i]);
    if ((b & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b & 0x3Fu);
  }
  // Overlong forms, surrogates and values beyond Unicode are not characters.
  if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

size_t FirstNonUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    // ASCII needs no decoding: most text is nothing else.
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t code = 0;
    const size_t n = Utf8SequenceAt(s, i, code);
    if (n == 0) return i;
    i += n;
  }
  return std::string_view::npos;
}

size_t EncodeUtf8(char32_t code, char out[4]) {
  // A lead byte saying how many follow, then six bits a byte.
  static constexpr unsigned Lead[] = {0x00, 0xC0, 0xE0, 0xF0};
  const unsigned following = code < 0x80 ? 0 : code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
  out[0] = static_cast<char>(Lead[following] | (code >> (6 * following)));
  for (unsigned k = 1; k <= following; ++k) out[k] = static_cast<char>(0x80 | ((code >> (6 * (following - k))) & 0x3F));
  return following + 1;
}

void AppendUtf8(std::string& out, char32_t code) {
  char bytes[4];
  out.append(bytes, EncodeUtf8(code, bytes));
}

}  // namespace text
