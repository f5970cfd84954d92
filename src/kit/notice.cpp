#include "kit/notice.h"

#include <algorithm>
#include <string_view>

namespace kit {
namespace {

// Glues a size together so that the wrap treats it as one word.
constexpr char Glue = '\x01';

std::string Size(int columns, int rows) { return std::to_string(columns) + Glue + 'x' + Glue + std::to_string(rows); }

// Wraps one paragraph at blanks into lines of at most width characters;
// false when a word is wider than that.
bool Wrap(std::string_view text, int width, std::vector<std::string>& out) {
  const auto w = static_cast<size_t>(width);
  std::string line;
  while (!text.empty()) {
    const size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (word.size() > w) return false;
    if (!line.empty() && line.size() + 1 + word.size() > w) {
      out.push_back(line);
      line.clear();
    }
    if (!line.empty()) line.push_back(' ');
    line.append(word);
  }
  if (!line.empty()) out.push_back(line);
  return true;
}

}  // namespace

std::vector<NoticeLine> TooSmallNotice(int width, int height) {
  const int columns = width, rows = height;
  const std::string now = Size(columns, rows), needed = Size(NeededColumns, NeededRows);
  // From the whole wording to the bare minimum: what is needed matters more
  // than what there is.
  const std::vector<std::vector<std::string>> wordings = {
      {"The terminal is " + now + ".", "Please make it at least " + needed + "."},
      {"Terminal " + now + ".", "Needs " + needed + "."},
      {"Needs " + needed + "."},
      {std::to_string(NeededColumns) + 'x' + std::to_string(NeededRows)},
  };
  for (const auto& paragraphs : wordings) {
    std::vector<std::string> lines;
    bool fits = true;
    for (const std::string& p : paragraphs) fits = fits && Wrap(p, columns, lines);
    if (!fits || static_cast<int>(lines.size()) > rows) continue;
    std::vector<NoticeLine> notice;
    const int top = (rows - static_cast<int>(lines.size())) / 2;
    for (std::string& text : lines) {
      std::replace(text.begin(), text.end(), Glue, ' ');
      const int column = (columns - static_cast<int>(text.size())) / 2;
      notice.push_back({top + static_cast<int>(notice.size()), column, std::move(text)});
    }
    return notice;
  }
  return {};
}

}  // namespace kit
