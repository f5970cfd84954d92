#include "kit/screen_diff.h"

#include <algorithm>
#include <array>

namespace kit {

std::optional<Span> ChangedSpan(std::span<const Cell> now, std::span<const Cell> shown) {
  const auto n = static_cast<int>(std::min(now.size(), shown.size()));
  int from = 0, to = n - 1;
  const auto at = [](std::span<const Cell> row, int i) { return row[static_cast<size_t>(i)]; };
  while (from < n && at(now, from) == at(shown, from)) ++from;
  if (from == n) return std::nullopt;
  while (at(now, to) == at(shown, to)) --to;
  return Span{from, to};
}

uint8_t CommonBlank(std::span<const Cell> cells) {
  std::array<int, 256> count{};
  for (const Cell& c : cells)
    if (c.Ch == ' ') ++count[c.Attr];
  return static_cast<uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
}

}  // namespace kit
