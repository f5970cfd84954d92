// The files of a command given in a list, --files-from (a name a line) or
// --files0-from (names ending in NUL), "-" for standard input: as many as
// a script has, past what one command line holds.
#pragma once

#include <optional>

#include "command_table.h"

namespace vokconf {

// Reads the whole list into o.Files (o.Listed) before any file is touched;
// an exit code (64) when the command line or the list is at fault.
std::optional<int> TakeFileList(Options& o, const Command& command, Streams io);

}  // namespace vokconf
