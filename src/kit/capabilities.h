// What the terminal can do, as a plain value: read once from its terminfo
// description (terminal_probe.cpp), then handed to the pure functions that
// decide from it (the glyph table, the emergency restore, the refusal).
#pragma once

#include <string>

namespace kit {

struct Capabilities {
  bool Known = false;  // the description was found
  std::string Name;    // the terminal type it was read for
  int Colours = 0;
  bool Utf8 = false;              // the locale's character set, as the program read it
  bool Blink = false;             // blink
  bool CursorAddressing = false;  // cup
  std::string MouseKey;           // kmous: how mouse reports begin
  std::string MouseOff;           // XM with 0, ready to send; empty without XM
  std::string LineDrawing;        // acsc: line letter, the terminal's character, ...
  std::string MouseOn;            // XM with 1, ready to send; empty without XM
  std::string PasteOn, PasteOff;  // BE, BD: bracketed paste on and off
  // What gives the terminal back, as terminfo has them (padding and all).
  std::string KeypadOff;     // rmkx
  std::string PlainVideo;    // sgr0
  std::string NormalCursor;  // cnorm
  std::string NormalScreen;  // rmcup
  // What the presenter draws with, as terminfo has them.
  std::string CursorAddress, ColumnAddress, RowAddress;  // cup, hpa, vpa
  std::string Right, Left, Up, Down;                     // cuf, cub, cuu, cud
  std::string Right1, Left1, Up1, CarriageReturn, Home;  // cuf1, cub1, cuu1, cr, home
  std::string Down1;                                     // cud1
  std::string ClearScreen, ClearToEnd, EraseChars;       // clear, el, ech
  std::string Repeat;                                    // rep
  std::string InsertOn, InsertOff, Insert1, Insert;      // smir, rmir, ich1, ich
  std::string Foreground, Background;                    // setaf, setab
  std::string BoldOn, BlinkOn, ReverseOn;                // bold, blink, rev
  std::string AcsOn, AcsOff, AcsEnable;                  // smacs, rmacs, enacs
  std::string AltScreen, KeypadOn;                       // smcup, smkx
  std::string CursorHidden, CursorVeryVisible;           // civis, cvvis
  bool BackgroundErase = false;                          // bce
  bool AutoMargin = false, EatNewline = false;           // am, xenl
  int NoColourVideo = 0;                                 // ncv
};

// Whether mouse reports come as xterm's (normal or SGR): the only ones that
// any-motion tracking can be asked of.
bool XtermMouse(const Capabilities& caps);

// Why the program cannot show its screen on this terminal, as the exit
// report's line; empty when it can. A terminal without cursor addressing is
// refused; an unknown one is not (the presenter falls back to ANSI).
std::string TerminalRefusal(const Capabilities& caps);

}  // namespace kit
