// A text read from a named file or standard input ("-"): a settings text,
// a list of files.
#pragma once

#include <iosfwd>
#include <string>

#include "report.h"
#include "settings_text.h"

namespace vokconf {

// The whole of a named file, or of standard input for "-", stopping once
// beyond `most` bytes; false when it cannot be read, with errno's value in
// `err` (0 for standard input).
bool ReadInput(const std::string& source, std::istream& in, size_t most, std::string& text, int& err);

// The settings of `source`, or false with its fault reported (65).
bool ReadSettings(const std::string& source, Streams io, Assignments& out, Report& report);

}  // namespace vokconf
