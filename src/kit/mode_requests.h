// Mode requests that terminfo has no name for.
#pragma once

namespace kit {

// Any-motion mouse tracking: the PC's driver reported where the pointer was
// whether or not a button was down.
inline constexpr const char* MotionOn = "\033[?1003h";
inline constexpr const char* MotionOff = "\033[?1003l";

}  // namespace kit
