// The nearest of a few known words to one that was mistyped, for messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vokconf {

// " (did you mean X?)", " (did you mean X or Y?)", or "" when no candidate
// is near enough; case does not count.
std::string DidYouMean(std::string_view typed, const std::vector<std::string_view>& candidates);

}  // namespace vokconf
