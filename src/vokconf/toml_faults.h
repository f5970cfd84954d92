// The TOML parser's faults said in the program's words, with what to write
// instead for the slips a person makes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vokconf {

// The line (from 1) of the byte at `at`, and the text of a line.
size_t LineAt(std::string_view text, size_t at);
std::string_view LineText(std::string_view text, size_t line);

// `key = word` with a bare word where TOML wants a value: what to write;
// empty for any other line.
std::string BareWordHint(std::string_view line);

// The parser's reason `d` for its fault at `column` of `line`.
std::string TomlWhy(std::string_view d, std::string_view line, size_t column);

}  // namespace vokconf
