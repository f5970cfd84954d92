// What the presenter sends of a frame, decided without a terminal: which
// cells of a row changed, and the blank that most of the screen is made of
// (the terminal erases to it, so those cells cost no bytes).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>

#include "kit/screen.h"

namespace kit {

// Inclusive columns, counted from 0.
struct Span {
  int From = 0;
  int To = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

// From the first changed cell of a row to the last, or nothing when the
// row is as shown. Both rows have the same length. Inline: it runs for
// every row of every frame.
inline std::optional<Span> ChangedSpan(std::span<const Cell> now, std::span<const Cell> shown) {
  // Most rows are unchanged: one comparison of the whole row settles them
  // (an empty row too).
  static_assert(std::has_unique_object_representations_v<Cell>);
  const size_t n = std::min(now.size(), shown.size());
  if (std::memcmp(now.data(), shown.data(), n * sizeof(Cell)) == 0) return std::nullopt;
  size_t from = 0, to = n - 1;
  while (now[from] == shown[from]) ++from;
  while (now[to] == shown[to]) --to;
  return Span{static_cast<int>(from), static_cast<int>(to)};
}

// The attribute of the most blank cells; of equals, the lowest.
uint8_t CommonBlank(std::span<const Cell> cells);

}  // namespace kit
