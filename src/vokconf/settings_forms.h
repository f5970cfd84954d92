// What the writers and the readers of the settings text share.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include <toml++/toml.h>

#include "config/config_record.h"

namespace vokconf {

// Case, blanks, dashes and underscores do not count: "light-gray" is "Light Gray".
std::string Folded(std::string_view text);

// A word, key or value in a message: a long one is cut, so that a message
// of a megabyte's value is still a line to read.
inline constexpr size_t MostShown = 64;
std::string Cut(std::string_view text);

// A value as the TOML library writes it.
std::string Formatted(const toml::node& n);

// The colour names a setting of this kind takes, in number order (none for
// an option), and the highest number it takes: for a colour any byte, as
// show prints one beyond the names.
std::span<const std::string_view> NamesOf(config::Kind k);
unsigned HighestNumber(config::Kind k);
// "0 to 255"
std::string NumberRange(config::Kind k);

// What a typed key likely meant, as " (...)", or empty: the setting under a
// table named alone, a part of a setting that has none, a slip.
std::string NearKeys(std::string_view key);

// What a bad value likely meant, as " (...)", or empty.
std::string ValueHint(const config::Setting& s, std::string_view value);

}  // namespace vokconf
