// How a PC text attribute is shown on a terminal: the colour mode the
// terminal allows and the style of each attribute. Pure.
#pragma once

#include <cstdint>

namespace kit {

enum class ColourMode {
  Monochrome,  // plain, bold and reverse only
  Eight,       // ANSI 0-7; bright foregrounds as bold
  Sixteen,     // ANSI 0-15
  Palette256,  // the xterm palette entries nearest the VGA colours
  Direct,      // colour numbers are 24-bit RGB values
};

// From the terminfo colour count and whether NO_COLOR asks for none.
ColourMode ChooseColourMode(int colours, bool noColour);

// NO_COLOR counts when it is set to anything but the empty text.
bool NoColourRequested(const char* value);

// The terminal colour for a PC colour number (0 to 15) in a colour mode.
int TerminalColour(int pcColour, ColourMode mode);

// The PC colour number in ANSI order: red and blue trade places.
constexpr int AnsiColour(int pc) { return (pc & 0x0A) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

// The VGA palette as 0xRRGGBB.
uint32_t VgaRgb(int pcColour);

// The entry of the 256-colour palette (16 to 255; 0 to 15 follow the
// terminal's theme) nearest an RGB colour.
int Nearest256(uint32_t rgb);

// How one attribute byte is shown. Fg and Bg are terminal colour numbers,
// -1 in monochrome (the terminal's own colours).
struct CellStyle {
  int Fg = -1;
  int Bg = -1;
  bool Bold = false;
  bool Blink = false;
  bool Reverse = false;
  bool Invisible = false;  // shown as a blank
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The blink bit (attribute bit 7, a background of 8 to 15) blinks where the
// terminal can blink, as on the PC's default video setting; elsewhere it
// brightens the background where there are bright colours to show it with.
CellStyle StyleFor(uint8_t attr, ColourMode mode, bool blinkAvailable);

}  // namespace kit
