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

// A [table] line whose name does not start as one, which the parser must
// not be given (a build with its assertions ends there), and the objects of
// jq -s in a list: where, and why; Line 0 when there is none.
struct HeaderFault {
  size_t Line = 0, Column = 0;
  std::string Why;
};
HeaderFault FaultOfHeaders(std::string_view ascii);

// What is wrong at `line`:`column` of a TOML text, from the parser's
// `description`: `text` as given, `ascii` as the parser read it (each byte
// beyond ASCII a '?').
std::string TomlFault(std::string_view description, std::string_view text, std::string_view ascii, size_t line,
                      size_t column);

}  // namespace vokconf
