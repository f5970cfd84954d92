// From what ncurses hands over (a KEY_* number, a wide character, a mouse
// event's bits) to the PC's key codes. Needs ncurses only for its numbers.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kit/mouse.h"

namespace kit {

// Key numbers of our own, bound with define_key for what terminfo does not
// name: ScanKeyBase + s stands for the PC's extended key with scan code s.
inline constexpr int ScanKeyBase = 0x7000;
// And for what is no key: the markers around a paste, and the start of a
// mouse report in xterm's first form where the description names the SGR
// form (a terminal may answer the request with either).
inline constexpr int PasteStartKey = ScanKeyBase + 256;
inline constexpr int PasteEndKey = ScanKeyBase + 257;
inline constexpr int X10MouseKey = ScanKeyBase + 258;
inline constexpr const char* X10MouseStart = "\033[M";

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

// What a mouse report in xterm's first form stands for ("ESC [ M" and three
// bytes: the button, the column and the row, each with 32 added, the cells
// counted from 1), from those three bytes as they came.
std::vector<MouseReport> X10MouseReports(int button, int column, int row);

// What one ncurses mouse event (its bstate bits and cell) stands for, in
// order; empty for buttons the program does not use.
std::vector<MouseReport> MouseReportsFor(uint64_t bstate, int x, int y);

}  // namespace kit
