// A settings text read from a named file or standard input ("-").
#pragma once

#include <string>

#include "report.h"
#include "settings_text.h"

namespace vokconf {

// The settings of `source`, or false with its fault reported (65).
bool ReadSettings(const std::string& source, Streams io, Assignments& out, Report& report);

}  // namespace vokconf
