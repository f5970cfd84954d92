// The bytes that give the terminal back without curses, for a fatal signal,
// a stop or std::terminate: any-motion and mouse reports off, bracketed
// paste off, keypad off, plain video, a normal cursor, the normal screen.
#pragma once

#include <string>

#include "kit/capabilities.h"

namespace kit {

// motion: whether any-motion reports were asked for.
std::string EmergencyRestoreBytes(const Capabilities& caps, bool motion);

// The same without a description, for a caller whose child was killed
// with the terminal: what xterm and the terminals that copy it take back,
// as private modes that the other ANSI terminals ignore; then a new line
// with everything below it cleared, so that the caller's report stands
// apart from what a terminal without a second screen still shows.
std::string AnsiRestoreBytes();

// Mouse reports on or off: the description's XM, else xterm's request where
// the reports come as xterm's; empty where the terminal has none.
std::string MouseRequest(const Capabilities& caps, bool on);

// Bracketed paste on or off: the description's BE or BD, else the private
// mode where the terminal takes xterm's mouse requests (and so parses the
// private modes, ignoring one it does not know); empty elsewhere.
std::string PasteRequest(const Capabilities& caps, bool on);

// A terminfo string as sent: its padding ("$<5>", "$<2*/>") dropped, as
// nobody waits in a signal handler.
std::string WithoutPadding(const std::string& cap);

}  // namespace kit
