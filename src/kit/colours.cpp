/*
 * Translates PC text attributes into colours and styles that a terminal can show. ChooseColourMode
 * picks a mode from the number of colours; StyleFor then splits an attribute byte and has
 * TerminalColour translate foreground and background for that mode. The 256-colour matches for the
 * sixteen PC colours are worked out at compile time, so drawing only looks them up.
 */
#include "kit/colours.h"

#include <algorithm>
#include <array>

namespace kit {
namespace {

// Indexed by PC colour number, where bit 0 is blue and bit 2 red. Entry 6 is brown, with half the
// green of a dark yellow.
constexpr std::array<uint32_t, 16> kVga = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

constexpr int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// The squared distance is enough for comparing, and its maximum, 3 * 255 * 255 = 195075, stays
// below the starting value in NearestEntry.
constexpr int Distance(uint32_t a, int r, int g, int b) {
  const int dr = Channel(a, 16) - r, dg = Channel(a, 8) - g, db = Channel(a, 0) - b;
  return dr * dr + dg * dg + db * db;
}

// Entries 0 to 15 are left out because terminals let users redefine them. Blue 0x0000AA has 170,
// nearest to level 175 at index 3, giving 16 + 3 = 19.
constexpr int NearestEntry(uint32_t rgb) {
  constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
  int best = 16, bestDistance = 1 << 30;
  for (int i = 0; i < 216; ++i) {
    const int d = Distance(rgb, levels[i / 36], levels[i / 6 % 6], levels[i % 6]);
    if (d < bestDistance) best = 16 + i, bestDistance = d;
  }
  for (int i = 0; i < 24; ++i) {
    const int v = 8 + 10 * i;
    const int d = Distance(rgb, v, v, v);
    // A grey must be strictly closer to replace a cube entry. For 0x555555 (85) the cube offers 95
    // and the grey ramp 88 at i = 8, so the result is 232 + 8 = 240.
    if (d < bestDistance) best = 232 + i, bestDistance = d;
  }
  return best;
}

constexpr std::array<int, 16> kNearest = [] {
  std::array<int, 16> t{};
  for (int i = 0; i < 16; ++i) t[static_cast<size_t>(i)] = NearestEntry(kVga[static_cast<size_t>(i)]);
  return t;
}();

}  // namespace

ColourMode ChooseColourMode(int colours, bool noColour) {
  // A negative count, as terminfo gives for a terminal without colours, also ends up here.
  if (noColour || colours < 8) return ColourMode::Monochrome;
  if (colours > 256) return ColourMode::Direct;
  if (colours == 256) return ColourMode::Palette256;
  if (colours >= 16) return ColourMode::Sixteen;
  return ColourMode::Eight;
}

bool NoColourRequested(const char* value) { return value != nullptr && value[0] != '\0'; }

uint32_t VgaRgb(int pc) { return kVga[static_cast<size_t>(pc & 15)]; }

int Nearest256(uint32_t rgb) { return NearestEntry(rgb); }

int TerminalColour(int pc, ColourMode mode) {
  pc &= 15;
  switch (mode) {
    case ColourMode::Monochrome: return -1;
    // The brightness bit is dropped here; StyleFor expresses it as bold for the foreground.
    case ColourMode::Eight: return AnsiColour(pc & 7);
    case ColourMode::Sixteen: return AnsiColour(pc);
    case ColourMode::Palette256: return kNearest[static_cast<size_t>(pc)];
    case ColourMode::Direct:
      // Direct-colour terminals read values below 8 as the themed ANSI
      // colours; 0x000008 is black to the eye and stays black.
      return static_cast<int>(std::max<uint32_t>(kVga[static_cast<size_t>(pc)], 8));
  }
  return -1;
}

// Bit 7 means blink, or a bright background where blink is not available. In the sixteen-colour
// mode, 0x9E is colour 14 blinking on 1, or without blink, 14 on 9.
CellStyle StyleFor(uint8_t attr, ColourMode mode, bool blinkAvailable) {
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  const bool blinkBit = (attr & 0x80) != 0;
  CellStyle s;
  s.Blink = blinkBit && blinkAvailable;
  switch (mode) {
    case ColourMode::Monochrome:
      // As on a monochrome adapter: a light background is reverse video,
      // black (or dark grey) on black shows nothing.
      s.Bold = (fg & 8) != 0;
      s.Reverse = bg != 0;
      s.Invisible = bg == 0 && (fg & 7) == 0;
      // Bold or blink could make the hidden text visible again, so both are dropped.
      if (s.Invisible) s.Bold = s.Blink = false;
      break;
    case ColourMode::Eight:
      s.Fg = TerminalColour(fg, mode);
      s.Bg = TerminalColour(bg, mode);
      s.Bold = (fg & 8) != 0;
      break;
    default:
      s.Fg = TerminalColour(fg, mode);
      s.Bg = TerminalColour(blinkBit && !blinkAvailable ? bg | 8 : bg, mode);
      break;
  }
  return s;
}

}  // namespace kit
