/*
 * Checks how a redraw is kept small: one test compares two screens of cells and expects the single
 * span that covers their differences, the other expects the attribute found on the largest number
 * of blank cells.
 */
#include "kit/screen_diff.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kit {
namespace {

TEST(ChangedSpan, FromTheFirstChangedCellToTheLast) {
  const std::vector<Cell> shown(ScreenColumns);
  struct Case {
    std::vector<std::pair<int, Cell>> changes;
    std::optional<Span> want;
  };
  const Cell x{'x', 0x07}, colour{' ', 0x17};
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {{{0, x}}, Span{0, 0}},
      {{{79, x}}, Span{79, 79}},
      {{{3, x}, {70, colour}}, Span{3, 70}},  // the cells between go too
      {{{40, colour}}, Span{40, 40}},         // an attribute alone is a change
      {{{5, Cell{}}}, std::nullopt},          // written, yet the same
  };
  for (const Case& c : cases) {
    std::vector<Cell> now = shown;
    for (auto [at, cell] : c.changes) now[static_cast<size_t>(at)] = cell;
    EXPECT_EQ(ChangedSpan(now, shown), c.want) << "changes: " << c.changes.size();
  }
}

TEST(CommonBlank, TheAttributeOfMostBlanksOnlyBlanksCount) {
  std::vector<Cell> cells(10, Cell{'#', 0x1E});  // many cells, none blank
  cells[0] = cells[1] = Cell{' ', 0x70};
  cells[2] = Cell{' ', 0x07};
  // Two blanks of 0x70 beat one of 0x07, and the seven '#' cells in 0x1E are left out of the
  // count.
  EXPECT_EQ(CommonBlank(cells), 0x70);
  cells[3] = Cell{' ', 0x07};
  EXPECT_EQ(CommonBlank(cells), 0x07) << "of equals, the lowest";
  // Without blanks there is nothing to count and 0x00 is the answer.
  EXPECT_EQ(CommonBlank(std::vector<Cell>(4, Cell{'#', 0x1E})), 0x00);
}

}  // namespace
}  // namespace kit
