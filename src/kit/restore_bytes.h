// The bytes that give the terminal back without curses, for a fatal signal,
// a stop or std::terminate: any-motion and mouse reports off, keypad off,
// plain video, a normal cursor, the normal screen.
#pragma once

#include <string>

#include "kit/capabilities.h"

namespace kit {

// motion: whether any-motion reports were asked for.
std::string EmergencyRestoreBytes(const Capabilities& caps, bool motion);

// A terminfo string as sent: its padding ("$<5>", "$<2*/>") dropped, as
// nobody waits in a signal handler.
std::string WithoutPadding(const std::string& cap);

}  // namespace kit
