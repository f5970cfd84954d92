// The command line through CLI11, and every way in which vokconf reads it
// otherwise than CLI11 would, in one place.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "command_table.h"

namespace CLI {
class App;
}

namespace vokconf {

// The program, its commands from the table and their options.
void DeclareProgram(CLI::App& app, Options& o);

// Reads the command line into `o`; `command` is then the one named. An exit
// code when the run ends here: help or the version printed, or a fault of
// the command line.
std::optional<int> ParseCommandLine(CLI::App& app, const std::vector<std::string>& args, Options& o, Streams io,
                                    const Command*& command);

}  // namespace vokconf
