// The pure half of the presenter's decisions that needs nothing of curses:
// colours, characters without UTF-8, and the mouse tracker.
#include "kit/terminal_map.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "kit/cp437.h"

namespace kit {
namespace {

constexpr std::array<uint32_t, 16> kVga = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

constexpr int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

constexpr int Distance(uint32_t a, int r, int g, int b) {
  const int dr = Channel(a, 16) - r, dg = Channel(a, 8) - g, db = Channel(a, 0) - b;
  return dr * dr + dg * dg + db * db;
}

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
    if (d < bestDistance) best = 232 + i, bestDistance = d;
  }
  return best;
}

constexpr std::array<int, 16> kNearest = [] {
  std::array<int, 16> t{};
  for (int i = 0; i < 16; ++i) t[static_cast<size_t>(i)] = NearestEntry(kVga[static_cast<size_t>(i)]);
  return t;
}();

// Code page 437 lines, corners and shades as alternate-character-set
// letters; doubled lines have no such letter and fall back to single ones.
constexpr std::array<char, 256> kAcs = [] {
  constexpr char lines[] = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";  // 179 to 218
  static_assert(sizeof lines == 218 - 179 + 2);
  std::array<char, 256> t{};
  for (int c = 179; c <= 218; ++c) t[static_cast<size_t>(c)] = lines[c - 179];
  t[176] = t[177] = t[178] = 'a';  // shades: the checker board
  t[219] = '0';                    // full block
  return t;
}();

}  // namespace

ColourMode ChooseColourMode(int colours, bool noColour) {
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

bool Utf8Codeset(const char* codeset) {
  if (codeset == nullptr) return false;
  std::string s;
  for (const char* p = codeset; *p; ++p)
    if (*p != '-' && *p != '_') s.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
  return s == "utf8";
}

NarrowGlyph NarrowGlyphFor(uint8_t c) {
  if (kAcs[c] != 0) return {kAcs[c], true};
  return {Cp437ToAscii(c), false};
}

// ---- Mouse ----

void MouseTracker::BeginRead() {
  refX_ = x_;
  refY_ = y_;
}

int MouseTracker::ButtonCode() const {
  if (left_ == right_) return NoKey;  // none, or both together
  return left_ ? 133 : 132;
}

int MouseTracker::MoveCode(int threshold) const {
  // The parked pointer reads column 39, row 12; the tests are made against
  // the screen's centre, column 40, row 13.
  const int row = 12 + (y_ - refY_), column = 39 + (x_ - refX_);
  if (row - 13 > 1) return 129;
  if (13 - row > 1) return 128;
  if (column - 40 > threshold) return 131;
  if (40 - column > threshold) return 130;
  return NoKey;
}

int MouseTracker::Feed(const MouseReport& r, int threshold, Clock::time_point now) {
  x_ = r.X;
  y_ = r.Y;
  if (!known_) {
    known_ = true;
    refX_ = x_;
    refY_ = y_;
  }
  using Kind = MouseReport::Kind;
  switch (r.What) {
    case Kind::Move: return MoveCode(threshold);
    case Kind::WheelUp: return 128;
    case Kind::WheelDown: return 129;
    case Kind::Press:
    case Kind::Release: {
      const bool down = r.What == Kind::Press;
      if (r.Button == 1) left_ = down;
      if (r.Button == 3) right_ = down;
      if (r.Button != 1 && r.Button != 3) return NoKey;
      const int code = ButtonCode();
      if (code == NoKey) return NoKey;
      // Presses within the debounce time of the same code are swallowed,
      // as the driver's press count was drained after each button code.
      if (code == lastCode_ && now - lastAt_ < RepeatDelay) return NoKey;
      lastCode_ = code;
      lastAt_ = now;
      return code;
    }
  }
  return NoKey;
}

std::optional<MouseTracker::Clock::time_point> MouseTracker::RepeatAt() const {
  if (ButtonCode() == NoKey) return std::nullopt;
  if (ButtonCode() != lastCode_) return lastAt_;  // due at once
  return lastAt_ + RepeatDelay;
}

int MouseTracker::Repeat(Clock::time_point now) {
  const auto at = RepeatAt();
  if (!at || now < *at) return NoKey;
  lastCode_ = ButtonCode();
  lastAt_ = now;
  return lastCode_;
}

}  // namespace kit
