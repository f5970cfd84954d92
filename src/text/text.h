// Text for people: names from outside shown on a terminal, the editor's
// address, the locale's character set. No files, no terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// Whether a codeset name (as nl_langinfo(CODESET) gives it) is UTF-8,
// however it is spelled.
bool Utf8Codeset(const char* codeset);
// Whether the locale's character set is UTF-8; after setlocale(LC_CTYPE, "").
bool Utf8Locale();

// The name with every control character (below 32, 127, and in UTF-8 the C1
// controls and bytes of invalid sequences) as '?'.
std::string PrintableName(std::string_view name, bool utf8);

// At most `maxBytes` bytes of the name; in UTF-8 never half a sequence.
std::string CutName(std::string_view name, size_t maxBytes, bool utf8);

// A memory address as the editor gives it: an optional sign, then decimal
// digits or "$" and hexadecimal digits; anything malformed or beyond 32 bits
// is 0.
int32_t ConvertAddress(std::string_view text);

}  // namespace text
