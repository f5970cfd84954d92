// What the presenter sends of a frame, decided without a terminal: which
// cells of a row changed, and the blank that most of the screen is made of
// (the terminal erases to it, so those cells cost no bytes).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "kit/screen.h"

namespace kit {

// Inclusive columns, counted from 0.
struct Span {
  int From = 0;
  int To = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

// From the first changed cell of a row to the last, or nothing when the
// row is as shown. Both rows have the same length.
std::optional<Span> ChangedSpan(std::span<const Cell> now, std::span<const Cell> shown);

// The attribute of the most blank cells; of equals, the lowest.
uint8_t CommonBlank(std::span<const Cell> cells);

}  // namespace kit
