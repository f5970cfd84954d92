// The words of a command line that the commands read alike.
#pragma once

#include <string>
#include <vector>

#include "commands.h"
#include "config/config_record.h"

namespace vokconf {

// A first word that names a setting and no file is a file forgotten.
bool NoSuchName(const std::string& word);

// The keys named on the command line; the error names the first unknown one.
bool KeysNamed(const std::vector<std::string>& words, std::vector<const config::Setting*>& keys, Streams io);

}  // namespace vokconf
