// What the presenter decides, as pure functions: how an attribute and a
// character are shown, and which key code a key, a character or a mouse
// report gives. The terminal's capabilities come in as arguments, so every
// choice can be tested without a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kit {

// ---- Colours ----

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

// ---- Characters ----

// Whether the locale's codeset (nl_langinfo(CODESET)) is UTF-8.
bool Utf8Codeset(const char* codeset);

// A code page 437 character outside a UTF-8 locale: a letter of the terminal's
// alternate character set (its acsc letters, 'l' upper left corner ...) for
// lines and blocks, else the closest ASCII character.
struct NarrowGlyph {
  char Ch;
  bool Acs;
  friend bool operator==(const NarrowGlyph&, const NarrowGlyph&) = default;
};
NarrowGlyph NarrowGlyphFor(uint8_t c);

// ---- Keys ----

inline constexpr int NoKey = -1;     // gives no code; the next key is awaited
inline constexpr int BreakKey = -2;  // Ctrl-C: the program ends

// Key numbers of our own, bound with define_key for what terminfo does not
// name: ScanKeyBase + s stands for the PC's extended key with scan code s.
inline constexpr int ScanKeyBase = 0x7000;

// A character that ncurses handed over (a wide character).
int KeyCodeForChar(char32_t wc);

// A key number that ncurses handed over: KEY_* or ScanKeyBase + s.
int KeyCodeForKey(int key);

// A key that ncurses knows only by its terminfo name (the modified keys it
// numbers at run time): "kHOM5" is Ctrl-Home.
int KeyCodeForKeyName(std::string_view name);

// Sequences that terminals send and terminfo often does not list: the
// Home/End variants of xterm, tmux, screen and the Linux console, both
// cursor-key modes, Alt with a letter or digit. Bound only where the
// terminal's own description has nothing for them.
struct ExtraSequence {
  std::string_view Bytes;
  int Key;  // a KEY_* number or ScanKeyBase + s
};
std::span<const ExtraSequence> ExtraSequences();

// ---- Mouse ----

struct MouseReport {
  enum class Kind { Move, Press, Release, WheelUp, WheelDown };
  Kind What = Kind::Move;
  int Button = 0;  // 1 left, 2 middle, 3 right
  int X = 0;       // cell, counted from 0
  int Y = 0;
  friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

// What one ncurses mouse event (its bstate bits and cell) stands for, in
// order; empty for buttons the program does not use.
std::vector<MouseReport> MouseReportsFor(uint64_t bstate, int x, int y);

// Turns mouse reports into key codes the way the PC's mouse driver was
// polled: the pointer's cell at the start of a read stands for the parked
// pointer (column 39, row 12), a move far enough from it gives a direction,
// a button alone gives its code, and a held button gives its code again
// once the debounce time has passed.
class MouseTracker {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration RepeatDelay = std::chrono::milliseconds(200);

  // A read begins: the pointer is parked where it is.
  void BeginRead();
  // The key code a report gives, or NoKey.
  int Feed(const MouseReport& report, int threshold, Clock::time_point now);
  // When a held button is due to give its code again, if one is held alone.
  std::optional<Clock::time_point> RepeatAt() const;
  // The held button's code when it is due at now, else NoKey.
  int Repeat(Clock::time_point now);

 private:
  int ButtonCode() const;  // the code of the one button held, or NoKey
  int MoveCode(int threshold) const;

  bool known_ = false;
  int x_ = 0, y_ = 0;        // the pointer now
  int refX_ = 0, refY_ = 0;  // the parked pointer
  bool left_ = false, right_ = false;
  int lastCode_ = NoKey;  // the last button code given, and when
  Clock::time_point lastAt_{};
};

}  // namespace kit
