// From what ncurses hands over (a KEY_* number, a wide character, a mouse
// event) to the PC's key codes. Pure: ncurses is needed only for its numbers.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <array>
#include <string>

#include "kit/cp437.h"
#include "kit/keys.h"
#include "kit/terminal_keys.h"

namespace kit {
namespace {

constexpr int Scan(int s) { return ScanKeyBase + s; }

// Function keys past F12 as xterm numbers them: 13-24 with Shift, 25-36
// with Ctrl, 49-60 with Alt. Each gives the PC scan code of that
// combination; F1-F10 and F11-F12 have separate runs of scan codes.
int FunctionKeyCode(int n) {
  struct Run {
    int first;  // first xterm number of the modifier's twelve
    int f1;     // scan code of F1 with the modifier
    int f11;    // scan code of F11 with the modifier
  };
  static constexpr Run runs[] = {{1, 59, 133}, {13, 84, 135}, {25, 94, 137}, {49, 104, 139}};
  for (const Run& r : runs) {
    const int k = n - r.first;  // 0 for F1
    if (k < 0 || k >= 12) continue;
    return ExtendedKeyCode(k < 10 ? r.f1 + k : r.f11 + (k - 10));
  }
  return NoKey;
}

// The PC's scan codes for the Alt combinations that reach us as Escape and
// a character.
using namespace std::string_view_literals;
constexpr std::string_view kAltLetters = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm"sv;  // from scan 16
constexpr std::string_view kAltDigits = "1234567890-="sv;                                   // from scan 120
static_assert(kAltLetters.size() == 50 - 16 + 1);

std::vector<ExtraSequence> BuildExtraSequences() {
  // clang-format off
  std::vector<ExtraSequence> t = {
      // Home and End: xterm in either cursor-key mode, the VT220 family
      // (tmux, screen, the Linux console) and rxvt.
      {"\033[H", KEY_HOME}, {"\033OH", KEY_HOME}, {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME},
      {"\033[F", KEY_END}, {"\033OF", KEY_END}, {"\033[4~", KEY_END}, {"\033[8~", KEY_END},
      // Cursor keys in both modes: not every terminal honours keypad mode.
      {"\033[A", KEY_UP}, {"\033OA", KEY_UP}, {"\033[B", KEY_DOWN}, {"\033OB", KEY_DOWN},
      {"\033[C", KEY_RIGHT}, {"\033OC", KEY_RIGHT}, {"\033[D", KEY_LEFT}, {"\033OD", KEY_LEFT},
      {"\033[2~", KEY_IC}, {"\033[3~", KEY_DC}, {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
      {"\033[Z", KEY_BTAB}, {"\033OM", KEY_ENTER},
      // F1-F4: SS3 form, the VT220 form, the Linux console's.
      {"\033OP", KEY_F(1)}, {"\033OQ", KEY_F(2)}, {"\033OR", KEY_F(3)}, {"\033OS", KEY_F(4)},
      {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)}, {"\033[14~", KEY_F(4)},
      {"\033[[A", KEY_F(1)}, {"\033[[B", KEY_F(2)}, {"\033[[C", KEY_F(3)}, {"\033[[D", KEY_F(4)},
      {"\033[[E", KEY_F(5)},
  };
  // clang-format on
  static std::array<std::string, 2 * 26 + 12> alt;  // the bytes live as long as the table
  size_t n = 0;
  for (size_t i = 0; i < kAltLetters.size(); ++i) {
    const char c = kAltLetters[i];
    if (c == '\0') continue;
    const int key = Scan(16 + static_cast<int>(i));
    alt[n] = std::string("\033") + c;
    t.push_back({alt[n++], key});
    alt[n] = std::string("\033") + static_cast<char>(c - 'a' + 'A');
    t.push_back({alt[n++], key});
  }
  for (size_t i = 0; i < kAltDigits.size(); ++i) {
    alt[n] = std::string("\033") + kAltDigits[i];
    t.push_back({alt[n++], Scan(120 + static_cast<int>(i))});
  }
  return t;
}

}  // namespace

int KeyCodeForChar(char32_t wc) {
  switch (wc) {
    case 0: return NoKey;  // 0 announces an extended key on the PC, never a key of its own
    case 3: return BreakKey;
    case '\n':
    case '\r': return key::Enter;
    case 8:
    case 127: return key::Backspace;
    default: break;
  }
  if (wc < 128) return static_cast<int>(wc);
  const int c = UnicodeToCp437(wc);
  return c > 0 ? c : NoKey;
}

int KeyCodeForKey(int k) {
  if (k >= ScanKeyBase && k < ScanKeyBase + 256) return ExtendedKeyCode(k - ScanKeyBase);
  if (k >= KEY_F(1) && k <= KEY_F(63)) return FunctionKeyCode(k - KEY_F0);
  switch (k) {
    case KEY_ENTER: return key::Enter;
    case KEY_BACKSPACE: return key::Backspace;
    case KEY_BTAB: return key::ShiftTab;
    // Shifted grey keys give the same scan codes as plain ones.
    // clang-format off
    case KEY_HOME: case KEY_A1: case KEY_SHOME: return key::Home;
    case KEY_UP: case KEY_SR: return key::Up;
    case KEY_PPAGE: case KEY_A3: case KEY_SPREVIOUS: return key::PgUp;
    case KEY_LEFT: case KEY_SLEFT: return key::Left;
    case KEY_RIGHT: case KEY_SRIGHT: return key::Right;
    case KEY_END: case KEY_C1: case KEY_SEND: return key::End;
    case KEY_DOWN: case KEY_SF: return key::Down;
    case KEY_NPAGE: case KEY_C3: case KEY_SNEXT: return key::PgDn;
    case KEY_IC: case KEY_SIC: return key::Insert;
    case KEY_DC: case KEY_SDC: return key::Delete;
    // clang-format on
    default: return NoKey;
  }
}

int KeyCodeForKeyName(std::string_view name) {
  // Modifier digits as xterm numbers them: none or 2 Shift, 3 Alt, 4
  // Shift-Alt, 5 Ctrl, 6 Shift-Ctrl, 7 Alt-Ctrl, 8 all three.
  int modifier = 2;
  if (!name.empty() && name.back() >= '2' && name.back() <= '8') {
    modifier = name.back() - '0';
    name.remove_suffix(1);
  }
  struct Grey {
    std::string_view name;
    int plain;  // its code alone or with Shift
    int ctrl;   // its code with Ctrl (-1: the PC's scan code gives none)
  };
  static constexpr Grey greys[] = {
      {"kHOM", key::Home, 119 + 128},  {"kEND", key::End, 117 + 128},  {"kLFT", key::Left, 115 + 128},
      {"kRIT", key::Right, 116 + 128}, {"kUP", key::Up, -1},           {"kDN", key::Down, -1},
      {"kPRV", key::PgUp, 132 + 6},    {"kNXT", key::PgDn, 118 + 128}, {"kIC", key::Insert, -1},
      {"kDC", key::Delete, -1},
  };
  for (const Grey& g : greys) {
    if (g.name != name) continue;
    if (modifier == 2) return g.plain;
    if (modifier == 5 || modifier == 6) return g.ctrl < 0 ? NoKey : g.ctrl;
    return NoKey;  // Alt with a grey key has a scan code past the table
  }
  return NoKey;
}

std::span<const ExtraSequence> ExtraSequences() {
  static const std::vector<ExtraSequence> table = BuildExtraSequences();
  return table;
}

std::vector<MouseReport> MouseReportsFor(uint64_t bstate, int x, int y) {
  using Kind = MouseReport::Kind;
  std::vector<MouseReport> out;
  const auto has = [bstate](mmask_t bits) { return (bstate & bits) != 0; };
  // A click (press and release reported as one) is both, in that order.
  const struct {
    mmask_t press, release;
    int button;
  } buttons[] = {{BUTTON1_PRESSED | BUTTON1_CLICKED, BUTTON1_RELEASED | BUTTON1_CLICKED, 1},
                 {BUTTON3_PRESSED | BUTTON3_CLICKED, BUTTON3_RELEASED | BUTTON3_CLICKED, 3}};
  for (const auto& b : buttons) {
    if (has(b.press)) out.push_back({Kind::Press, b.button, x, y});
    if (has(b.release)) out.push_back({Kind::Release, b.button, x, y});
  }
  if (has(BUTTON4_PRESSED)) out.push_back({Kind::WheelUp, 4, x, y});
  if (has(BUTTON5_PRESSED)) out.push_back({Kind::WheelDown, 5, x, y});
  if (out.empty() && has(REPORT_MOUSE_POSITION)) out.push_back({Kind::Move, 0, x, y});
  return out;
}

std::vector<MouseReport> X10MouseReports(int button, int column, int row) {
  using Kind = MouseReport::Kind;
  const int b = button - 32, x = column - 33, y = row - 33;
  if (b < 0 || x < 0 || y < 0) return {};
  if (b & 64) {  // the wheel: no release follows
    if ((b & 3) == 0) return {{Kind::WheelUp, 4, x, y}};
    if ((b & 3) == 1) return {{Kind::WheelDown, 5, x, y}};
    return {};
  }
  if (b & 32) return {{Kind::Move, 0, x, y}};
  // A release does not say which button: every one is up.
  if ((b & 3) == 3) return {{Kind::Release, 1, x, y}, {Kind::Release, 3, x, y}};
  return {{Kind::Press, (b & 3) + 1, x, y}};
}

}  // namespace kit
