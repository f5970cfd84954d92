// One-byte key codes: a character key gives its code page 437 code, an
// extended key its scan code + 128, a mouse action one of the codes below.
#pragma once

#include <cstdint>
#include <functional>

namespace kit {

namespace key {
inline constexpr uint8_t HookEnd = 0;  // made only by a KeyHook
inline constexpr uint8_t Backspace = 8;
inline constexpr uint8_t Tab = 9;
inline constexpr uint8_t Enter = 13;
inline constexpr uint8_t Escape = 27;
inline constexpr uint8_t Space = 32;
inline constexpr uint8_t MouseUp = 128;
inline constexpr uint8_t MouseDown = 129;
inline constexpr uint8_t MouseLeft = 130;
inline constexpr uint8_t MouseRight = 131;
inline constexpr uint8_t RightButton = 132;
inline constexpr uint8_t LeftButton = 133;
inline constexpr uint8_t F11 = 133 + 6;  // scan code 133
inline constexpr uint8_t F12 = 134 + 6;  // scan code 134
inline constexpr uint8_t ShiftTab = 143;
inline constexpr uint8_t F1 = 187;
inline constexpr uint8_t F10 = 196;
inline constexpr uint8_t Home = 199;
inline constexpr uint8_t Up = 200;
inline constexpr uint8_t PgUp = 201;
inline constexpr uint8_t Left = 203;
inline constexpr uint8_t Right = 205;
inline constexpr uint8_t End = 207;
inline constexpr uint8_t Down = 208;
inline constexpr uint8_t PgDn = 209;
inline constexpr uint8_t Insert = 210;
inline constexpr uint8_t Delete = 211;
}  // namespace key

// What a decoder gives besides key codes.
inline constexpr int NoKey = -1;     // gives no code; the next key is awaited
inline constexpr int BreakKey = -2;  // Ctrl-C: the program ends

// The code an extended key (scan code s) gives, or -1 when it gives none.
constexpr int ExtendedKeyCode(int s) {
  if ((s >= 15 && s <= 25) || (s >= 30 && s <= 38) || (s >= 44 && s <= 50) || (s >= 59 && s <= 68) ||
      (s >= 71 && s <= 73) || s == 75 || s == 77 || (s >= 79 && s <= 127))
    return s + 128;
  if (s >= 128 && s <= 140) return s + 6;
  return -1;
}

// The program ends at once: the break key (Ctrl-C, Signal is SIGINT) or a
// terminating signal that arrived while a key was awaited.
struct Interrupt {
  int Signal;
};

// Where key codes come from: the terminal in the program, a script in tests.
class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // Waits for one key or mouse action; runs KeyHook on the code.
  // Throws Interrupt for the break key.
  uint8_t ReadKeyCode() {
    uint8_t code = NextCode();
    if (KeyHook) KeyHook(code);
    return code;
  }

  int MouseThreshold = 1;
  std::function<void(uint8_t&)> KeyHook;  // may change the code

 protected:
  virtual uint8_t NextCode() = 0;
};

}  // namespace kit
