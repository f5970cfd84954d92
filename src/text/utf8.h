// UTF-8, decoded and encoded in one place: every program and tool that
// checks or writes it uses these.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// The length (1 to 4) of the well-formed UTF-8 sequence at `at`, its code
// point in `code`; 0 for a byte that begins none: an overlong form, a
// surrogate, a value past U+10FFFF, a sequence cut short.
size_t Utf8SequenceAt(std::string_view s, size_t at, char32_t& code);

// Where the first byte that is not part of well-formed UTF-8 stands, or npos.
size_t FirstNonUtf8(std::string_view s);

// The bytes of a code point (below U+110000) in `out`; their number.
size_t EncodeUtf8(char32_t code, char out[4]);
void AppendUtf8(std::string& out, char32_t code);

}  // namespace text
