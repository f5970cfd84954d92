/*
 * Counts blanks by attribute and picks the largest count; without a single blank the answer is 0.
 */
#include "kit/screen_diff.h"

#include <algorithm>
#include <array>

namespace kit {

uint8_t CommonBlank(std::span<const Cell> cells) {
  std::array<int, 256> count{};
  for (const Cell& c : cells)
    if (c.Ch == ' ') ++count[c.Attr];
  return static_cast<uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
}

}  // namespace kit
