// Mode requests that terminfo has no name for.
#pragma once

namespace kit {

// Any-motion mouse tracking: the PC's driver reported where the pointer was
// whether or not a button was down.
inline constexpr const char* MotionOn = "\033[?1003h";
inline constexpr const char* MotionOff = "\033[?1003l";

// Bracketed paste, without h or l: what is pasted comes between the two
// markers, so that it can be told from typing.
inline constexpr const char* PasteMode = "\033[?2004";
inline constexpr const char* PasteStart = "\033[200~";
inline constexpr const char* PasteEnd = "\033[201~";

}  // namespace kit
