#include "kit/screen_diff.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

namespace kit {

std::optional<Span> ChangedSpan(std::span<const Cell> now, std::span<const Cell> shown) {
  const auto n = static_cast<int>(std::min(now.size(), shown.size()));
  // Most rows are unchanged: one comparison of the whole row settles them.
  static_assert(std::has_unique_object_representations_v<Cell>);
  if (n == 0 || std::memcmp(now.data(), shown.data(), sizeof(Cell) * static_cast<size_t>(n)) == 0) return std::nullopt;
  int from = 0, to = n - 1;
  const auto at = [](std::span<const Cell> row, int i) { return row[static_cast<size_t>(i)]; };
  while (at(now, from) == at(shown, from)) ++from;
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
