#include "kit/size_notice.h"

#include <algorithm>

namespace kit {

std::vector<NoticeLine> SizeNotice(int cols, int lines) {
  const std::string size = "The terminal is " + std::to_string(cols) + " x " + std::to_string(lines) + ".";
  const std::string ask =
      "Please make it at least " + std::to_string(MinColumns) + " x " + std::to_string(MinRows) + ".";
  std::vector<NoticeLine> out;
  const int top = std::max(0, lines / 2 - 1);
  for (const auto& [row, text] : {std::pair{top, size}, std::pair{top + 1, ask}}) {
    if (row >= lines || cols <= 0) break;
    const int x = std::max(0, (cols - static_cast<int>(text.size())) / 2);
    out.push_back({row, x, text.substr(0, static_cast<size_t>(cols - x))});
  }
  return out;
}

}  // namespace kit
