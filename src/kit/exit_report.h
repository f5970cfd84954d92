#pragma once

#include <string_view>

namespace kit {

// Writes the exit report: on a terminal, the screen cleared in its default
// colours, an empty first row and the line on the second; elsewhere an empty
// line and the line, with no control sequences. A standard output that has
// gone loses the report and nothing else.
void WriteExitReport(std::string_view line);

}  // namespace kit
