// What can be told of the terminal without taking it over.
#pragma once

#include "kit/capabilities.h"

namespace kit {

// True when standard input and standard output are both terminals.
bool TerminalAvailable();

// The terminal's height now, or 25 when it cannot be told.
int TerminalRows();

// The capabilities of terminal type `name` (null: TERM) from terminfo;
// Known false when there is no description. Utf8 is left false: the
// program reads the locale once and tells the terminal.
Capabilities ReadCapabilities(const char* name);

// The capabilities of the description ncurses has loaded (the current
// terminal), read for terminal type `name` into `c`, as constructed; Known
// false when none is loaded. Filled in place: a move of so many strings is
// a large piece of code.
void LoadedCapabilities(const char* name, Capabilities& c);

// Whether NO_COLOR asks for no colours.
bool NoColourSet();

}  // namespace kit
