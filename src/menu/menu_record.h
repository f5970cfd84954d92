// The definition of one pick menu, and the engine's entry points. ShowMenu
// works on a private copy, so showing a menu never changes the stored record.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "kit/keys.h"
#include "kit/screen.h"

namespace menu {

// A text of at most N characters (code page 437 bytes); a longer text is cut
// when assigned.
template <size_t N>
class FixedText {
 public:
  FixedText() = default;
  FixedText(std::string_view s) { Assign(s); }  // NOLINT: texts are assigned from literals
  FixedText& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  void Assign(std::string_view s) {
    len_ = static_cast<uint8_t>(s.size() < N ? s.size() : N);
    for (size_t i = 0; i < len_; ++i) chars_[i] = s[i];
  }
  std::string_view View() const { return {chars_.data(), len_}; }
  operator std::string_view() const { return View(); }  // NOLINT
  size_t size() const { return len_; }
  bool empty() const { return len_ == 0; }
  static constexpr size_t Capacity = N;
  friend bool operator==(const FixedText& a, const FixedText& b) { return a.View() == b.View(); }

 private:
  uint8_t len_ = 0;
  std::array<char, N> chars_{};
};

using MenuText = FixedText<40>;
inline constexpr int MaxItems = 30;

// Called after every key: the key just handled (by reference; a value stored
// there is not acted upon), the item highlighted after it, and the call's
// return code (1 until a hook stores one), read when a key code 0 ends the menu.
using MoveHookProc = std::function<void(uint8_t& KeyCode, int16_t Pick, int16_t& ReturnCode)>;
void NoMoveHook(uint8_t& KeyCode, int16_t Pick, int16_t& ReturnCode);

// A new record holds the engine's defaults for a colour screen.
struct MenuRecord {
  MenuText Title;
  MenuText Subtitle;
  std::array<MenuText, MaxItems> Items;  // Items[0] is item 1
  int16_t ItemCount = 0;
  uint8_t ItemsPerRow = 1, PrefixStyle = 1, Left = 0, Top = 0, FrameStyle = 5;
  // The colours of a colour screen (SetMenuDefaults holds the monochrome set).
  uint8_t SelectedFg = 15, SelectedBg = 4, NormalFg = 7, NormalBg = 1, FrameFg = 12;
  uint8_t Margin = 5;
  bool EscAllowed = true;
  MoveHookProc MoveHook = NoMoveHook;

  MenuText& Item(int n) { return Items[static_cast<size_t>(n - 1)]; }
  const MenuText& Item(int n) const { return Items[static_cast<size_t>(n - 1)]; }
};

// The colour set on a colour screen (VideoSegment 0xB800), else the
// monochrome set.
void SetMenuDefaults(MenuRecord& Menu, const kit::Screen& screen);

// What LayOutMenu leaves for drawing and navigation.
struct MenuLayout {
  uint8_t ItemWidth = 0;
  int16_t Right = 0;
  int16_t Bottom = 0;
  int16_t HeadingRows = 1;
};

// Brings the settings of a private copy into range, prefixes and evens out
// the items, and places the box. Any field value is accepted: ItemCount is
// held to 0..30 and Margin lowered until the items have room for at least two
// columns, so a nonsense record gives a small menu, never a read outside it.
void LayOutMenu(MenuRecord& Menu, int ScreenRows, MenuLayout& Layout);

// Whether a laid-out menu drawn in place casts the engine's shadow: a column
// left of the box and a row below it.
bool CastsShadow(const MenuRecord& Menu);

// The cells a menu drawn in place covers, its shadow included.
struct Area {
  int Left, Top, Right, Bottom;
};
Area CoveredArea(const MenuRecord& Menu, int ScreenRows);

// Windowed opens a kit window for the box; otherwise the box is drawn in
// place with the engine's own shadow. A Pick outside 1..ItemCount highlights
// nothing.
void DrawMenu(kit::Screen& screen, const MenuRecord& Menu, const MenuLayout& Layout, int16_t Pick, bool Windowed);
// Draws one item in its place; an Index outside 1..ItemCount draws nothing.
void DrawItem(kit::Screen& screen, const MenuRecord& Menu, const MenuLayout& Layout, int16_t Index, bool Highlighted);

// Position (from 1) of the first of the capitals A to Z in Text, 0 if none.
uint8_t FirstCapitalPosition(std::string_view Text);
// That capital, or the character of code 0.
char FirstCapital(std::string_view Text);

// Reads keys and moves the highlight of a laid-out, drawn menu until a key
// ends it. Pick is brought into 1..ItemCount first (0 without items).
void MenuKeyLoop(kit::Screen& screen, kit::Keyboard& keys, const MenuRecord& Menu, const MenuLayout& Layout,
                 int16_t& Pick, int16_t& Escaped);

// Columns the pointer must move to move a menu's highlight; the keyboard's
// own threshold is given back when the menu ends.
inline constexpr int MenuMouseThreshold = 2;

// Shows the menu until the user chooses (Escaped 0) or escapes (Escaped 1,
// or the hook's ReturnCode after a key code 0). Pick is the item highlighted
// first and, on return, the one highlighted last; one outside 1..ItemCount is
// moved to the nearer end. A menu without items returns Pick 0 and ends only
// on Enter, the left button, key code 0, or an allowed Escape. Windowed with
// a full window stack, the menu is drawn in place and the area put back.
void ShowMenu(kit::Screen& screen, kit::Keyboard& keys, MenuRecord Menu, bool Windowed, int16_t& Pick,
              int16_t& Escaped);

}  // namespace menu
