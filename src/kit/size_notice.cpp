/*
 * Words the current and the required size as two sentences and places each by plain arithmetic,
 * cutting or dropping what does not fit.
 */
#include "kit/size_notice.h"

#include <algorithm>

namespace kit {

std::vector<NoticeLine> SizeNotice(int width, int height) {
  const std::string size = "The terminal is " + std::to_string(width) + " x " + std::to_string(height) + ".";
  const std::string ask =
      "Please make it at least " + std::to_string(MinColumns) + " x " + std::to_string(MinRows) + ".";
  std::vector<NoticeLine> out;
  // At height 24 the rows are 11 and 12; at height 1, top is 0 and the second line is dropped.
  const int top = std::max(0, height / 2 - 1);
  for (const auto& [row, text] : {std::pair{top, size}, std::pair{top + 1, ask}}) {
    if (row >= height || width <= 0) break;
    const int x = std::max(0, (width - static_cast<int>(text.size())) / 2);
    out.push_back({row, x, text.substr(0, static_cast<size_t>(width - x))});
  }
  return out;
}

}  // namespace kit
