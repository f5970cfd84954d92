#include "suggest.h"

#include <algorithm>
#include <cctype>

namespace vokconf {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Edits (insert, delete, replace, swap of neighbours) from a to b.
size_t Distance(const std::string& a, const std::string& b) {
  const size_t n = a.size(), m = b.size();
  std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
  for (size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= m; ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[n][m];
}

}  // namespace

std::string DidYouMean(std::string_view typed, const std::vector<std::string_view>& candidates) {
  // A long word is no typing slip, and comparing it would cost its square;
  // a word of two letters is near everything.
  if (typed.size() < 3 || typed.size() > 64) return "";
  const std::string t = Lower(typed);
  const size_t allowed = std::clamp<size_t>(t.size() / 3, 1, 3);
  size_t best = allowed + 1;
  std::vector<std::string_view> nearest;
  for (std::string_view c : candidates) {
    const size_t d = Distance(t, Lower(c));
    if (d < best) {
      best = d;
      nearest.clear();
    }
    if (d == best && d <= allowed && std::find(nearest.begin(), nearest.end(), c) == nearest.end())
      nearest.push_back(c);
  }
  if (nearest.empty() || nearest.size() > 3) return "";
  std::string out = " (did you mean ";
  for (size_t i = 0; i < nearest.size(); ++i) {
    if (i > 0) out += i + 1 == nearest.size() ? " or " : ", ";
    out += nearest[i];
  }
  return out + "?)";
}

}  // namespace vokconf
