/*
 * Reads an optional sign, then an optional "$", then digits summed in 64 bits, and narrows to 32
 * bits only at the end.
 */
#include <cstdint>
#include <string_view>

#include "text/text.h"

namespace text {

int32_t ConvertAddress(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const bool hex = !text.empty() && text[0] == '$';
  if (hex) text.remove_prefix(1);
  if (text.empty()) return 0;
  // Hexadecimal may fill all 32 bits; decimal stops at the signed range.
  const uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
  uint64_t value = 0;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return 0;
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Checked after each digit, so value stays far below 64 bits and cannot wrap, however long the
    // text.
    if (value > limit) return 0;
  }
  // Negated unsigned, then reinterpreted: "-$1" becomes 0xFFFFFFFF, returned as -1, just like
  // "$FFFFFFFF".
  const auto bits = static_cast<uint32_t>(negative ? (~value + 1) : value);
  return static_cast<int32_t>(bits);
}

}  // namespace text
