// The notice shown instead of the menus while the terminal is smaller than
// the screen: where each of its lines goes, for any size. Pure, so that it
// can be checked for every size without a terminal.
#pragma once

#include <string>
#include <vector>

namespace kit {

inline constexpr int NeededColumns = 80;
inline constexpr int NeededRows = 24;

constexpr bool TerminalTooSmall(int width, int height) { return width < NeededColumns || height < NeededRows; }

struct NoticeLine {
  int Row = 0;     // counted from 0
  int Column = 0;  // counted from 0
  std::string Text;
  friend bool operator==(const NoticeLine&, const NoticeLine&) = default;
};

// The notice for a terminal of that size, centred: the full wording where it
// fits, wrapped between words; a shorter one where it does not; nothing at
// all where not even the shortest fits. A size ("20 x 10") is never split
// across lines and no word is ever cut.
std::vector<NoticeLine> TooSmallNotice(int width, int height);

}  // namespace kit
