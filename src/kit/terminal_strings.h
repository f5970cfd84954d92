// The terminal's strings as the presenter sends them: read from the
// description once, their padding dropped, their parameters worked out
// ahead, so that a frame formats nothing but a few decimal numbers.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "kit/capabilities.h"
#include "kit/colours.h"

namespace kit {

// A parameterised string whose parameters are decimal numbers between fixed
// text, such as "\033[" row ";" column "H": most terminals' moves. Learnt
// from the description's string formatted for sample values.
struct NumberTemplate {
  bool Usable = false;
  int Params = 0;  // 1 or 2
  int Offset = 0;  // added to each value (terminfo's %i)
  std::array<std::string, 3> Text;

  void AppendTo(std::string& out, int a, int b = 0) const;
  size_t Cost(int a, int b = 0) const;
};

// Formats a terminfo string for up to two parameters (tiparm on the real
// terminal); padding is dropped afterwards.
using CapFormatter = std::string (*)(const std::string& cap, int a, int b);

// Learns a template from `cap` formatted by `format`; not usable when the
// string is empty or its numbers are not plain decimals in order.
NumberTemplate LearnTemplate(const std::string& cap, int params, CapFormatter format);

// rep (a character and a count) as what follows the character, for the
// count: usable where the terminal repeats whatever it drew last.
NumberTemplate LearnRepeat(const std::string& cap, CapFormatter format);

struct TerminalStrings {
  NumberTemplate Cup, Hpa, Vpa, Cuf, Cub, Cuu, Cud, Ech, Rep, Ich;
  // For a cursor address the template cannot express: formatted per move.
  std::string CupRaw;
  CapFormatter Format = nullptr;
  std::string Cuf1, Cub1, Cuu1, Cr, Home, Clear, El;
  std::string Sgr0, Bold, Blink, Reverse, Smacs, Rmacs, Enacs;
  std::string Smir, Rmir, Ich1;
  bool Sgr0EndsAcs = false;  // sgr0 holds rmacs
  // cud1 is a newline, and the tty sends it as a return and a newline: one
  // byte to the start of the next row. Set by whoever sets the tty's modes.
  bool NewlineReturns = false;
  bool Cud1IsNewline = false;
  bool Bce = false, AutoMargin = false, EatNewline = false;
  int NoColourVideo = 0;  // ncv: attributes not shown together with colours
  // The colour strings for each PC colour (0 to 15) in the colour mode.
  std::array<std::string, 16> Fg, Bg;
  std::string Smcup, Rmcup, Civis, Cnorm, Cvvis, Smkx, Rmkx, MouseOn, PasteOn;

  // cup for row y, column x (from 0), by the template where it serves;
  // nothing without a formatter.
  void AppendCursorAddress(std::string& out, int y, int x) const;
};

// ncv's bits for the attributes the presenter uses.
inline constexpr int NcvReverse = 4, NcvBlink = 8, NcvBold = 32;

// Fills `s`, a TerminalStrings as constructed: the program's one set is
// filled in place, since moving or copying so many strings is a large
// piece of code.
void PrepareStrings(const Capabilities& caps, ColourMode mode, CapFormatter format, TerminalStrings& s);

inline TerminalStrings PrepareStrings(const Capabilities& caps, ColourMode mode, CapFormatter format) {
  TerminalStrings s;
  PrepareStrings(caps, mode, format, s);
  return s;
}

}  // namespace kit
