#include <algorithm>

#include "menu/menu_record.h"

namespace menu {
namespace {

namespace key = kit::key;

// ReturnCode before the hook first stores one: a key code 0 that no hook
// prepared reads as an escape, the choice that changes nothing.
constexpr int16_t UnsetReturnCode = 1;

// The item Down leads to. In a single row shorter than ItemsPerRow the top
// of the next column may not exist; after the last item comes item 1.
int16_t Below(int16_t pick, int16_t n, int16_t p) {
  if (pick + p <= n) return static_cast<int16_t>(pick + p);
  const auto next = static_cast<int16_t>(pick % p + 1);
  return next <= n ? next : int16_t{1};
}

// The item Up leads to; in such a short row, before item 1 comes item N.
int16_t Above(int16_t pick, int16_t n, int16_t p) {
  if (pick - p >= 1) return static_cast<int16_t>(pick - p);
  auto up = static_cast<int16_t>((n / p - 1) * p + pick - 1);
  if (up + p <= n) up = static_cast<int16_t>(up + p);
  return up >= 1 ? up : n;
}

class KeyLoop {
 public:
  KeyLoop(kit::Screen& screen, const MenuRecord& menu, const MenuLayout& layout, int16_t& pick, int16_t& escaped)
      : screen_(screen),
        menu_(menu),
        layout_(layout),
        pick_(pick),
        escaped_(escaped),
        n_(std::clamp<int16_t>(menu.ItemCount, 0, MaxItems)),
        p_(menu.ItemsPerRow == 0 ? int16_t{1} : int16_t{menu.ItemsPerRow}) {}

  // Acts on one key; true when it ends the menu.
  bool Act(uint8_t code) {
    if (code >= 'a' && code <= 'z') code = static_cast<uint8_t>(code - 'a' + 'A');
    switch (code) {
      case key::Enter:
      case key::LeftButton: return End(0);
      case key::Escape:
      case key::RightButton:
        if (menu_.EscAllowed) return End(1);
        MoveTo(n_);
        return false;
      case key::HookEnd: return End(returnCode_);
      default: break;
    }
    if (n_ < 1) return false;  // nothing to move to or pick
    const int16_t pick = pick_;
    switch (code) {
      case key::Space:
      case key::Right: MoveTo(pick < n_ ? static_cast<int16_t>(pick + 1) : int16_t{1}); return false;
      case key::Left: MoveTo(pick > 1 ? static_cast<int16_t>(pick - 1) : n_); return false;
      case key::Down: MoveTo(Below(pick, n_, p_)); return false;
      case key::Up: MoveTo(Above(pick, n_, p_)); return false;
      case key::Home: MoveTo(1); return false;
      case key::End: MoveTo(n_); return false;
      case key::MouseUp:
        if (pick - p_ >= 1) MoveTo(static_cast<int16_t>(pick - p_));
        return false;
      case key::MouseDown:
        if (pick + p_ <= n_) MoveTo(static_cast<int16_t>(pick + p_));
        return false;
      case key::MouseLeft:
        if (pick > 1 && pick % p_ != 1) MoveTo(static_cast<int16_t>(pick - 1));
        return false;
      case key::MouseRight:
        if (pick < n_ && pick % p_ != 0) MoveTo(static_cast<int16_t>(pick + 1));
        return false;
      default: break;
    }
    if (code >= key::F1 && code <= key::F10) return menu_.PrefixStyle == 3 && PickItem(code - key::F1 + 1);
    if (code >= '0' && code <= '9') return (menu_.PrefixStyle == 1 || menu_.PrefixStyle == 3) && PickItem(code - '0');
    if (code >= 'A' && code <= 'Z') {
      if (menu_.PrefixStyle == 2) return PickItem(code - 'A' + 1);
      if (menu_.PrefixStyle == 4) return HotKey(static_cast<char>(code));
    }
    return false;
  }

  int16_t& ReturnCode() { return returnCode_; }

 private:
  void MoveTo(int16_t target) {
    DrawItem(screen_, menu_, layout_, pick_, false);
    pick_ = target;
    DrawItem(screen_, menu_, layout_, pick_, true);
  }

  bool End(int16_t escaped) {
    escaped_ = escaped;
    return true;
  }

  bool PickItem(int item) {
    if (item < 1 || item > n_) return false;
    MoveTo(static_cast<int16_t>(item));
    return End(0);
  }

  // From the highlighted item on, round to the one before it.
  bool HotKey(char letter) {
    for (int16_t k = 0; k < n_; ++k) {
      const auto item = static_cast<int16_t>((pick_ - 1 + k) % n_ + 1);
      if (FirstCapital(menu_.Item(item)) == letter) return PickItem(item);
    }
    return false;
  }

  kit::Screen& screen_;
  const MenuRecord& menu_;
  const MenuLayout& layout_;
  int16_t& pick_;
  int16_t& escaped_;
  const int16_t n_;
  const int16_t p_;
  int16_t returnCode_ = UnsetReturnCode;
};

// Gives the cursor shape back on every way out, an interrupt included.
class CursorShapeKeeper {
 public:
  explicit CursorShapeKeeper(kit::Screen& screen) : screen_(screen) {
    int x = 0, y = 0;
    screen_.ReadCursor(x, y, start_, end_);
  }
  ~CursorShapeKeeper() { screen_.SetCursorShape(start_, end_); }
  CursorShapeKeeper(const CursorShapeKeeper&) = delete;
  CursorShapeKeeper& operator=(const CursorShapeKeeper&) = delete;

 private:
  kit::Screen& screen_;
  int start_ = 0, end_ = 0;
};

// Undoes the box when the menu ends: closes the window it opened, or puts
// back the area it saved when the window stack was full.
class BoxKeeper {
 public:
  BoxKeeper(kit::Screen& screen, bool windowed) : screen_(screen), windowed_(windowed) {
    fallback_ = windowed && screen.WindowDepth() >= kit::Screen::MaxWindows;
  }
  bool DrawsInPlace() const { return !windowed_ || fallback_; }
  void SaveUnder(int x1, int y1, int x2, int y2) {
    if (!fallback_) return;
    x1_ = x1, y1_ = y1, x2_ = x2, y2_ = y2;
    screen_.SaveArea(x1, y1, x2, y2, under_);
  }
  ~BoxKeeper() {
    if (fallback_)
      screen_.RestoreArea(x1_, y1_, x2_, y2_, under_);
    else if (windowed_)
      screen_.CloseWindow();
  }
  BoxKeeper(const BoxKeeper&) = delete;
  BoxKeeper& operator=(const BoxKeeper&) = delete;

 private:
  kit::Screen& screen_;
  bool windowed_;
  bool fallback_ = false;
  int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  kit::AreaBuffer under_;
};

// The menu's pointer threshold while it runs; the caller's after, an
// interrupt included.
class MouseThresholdKeeper {
 public:
  MouseThresholdKeeper(kit::Keyboard& keys, int threshold) : keys_(keys), before_(keys.MouseThreshold) {
    keys_.MouseThreshold = threshold;
  }
  ~MouseThresholdKeeper() { keys_.MouseThreshold = before_; }
  MouseThresholdKeeper(const MouseThresholdKeeper&) = delete;
  MouseThresholdKeeper& operator=(const MouseThresholdKeeper&) = delete;

 private:
  kit::Keyboard& keys_;
  int before_;
};

int16_t InRange(int16_t pick, int16_t count) {
  return count < 1 ? int16_t{0} : std::clamp<int16_t>(pick, 1, std::min<int16_t>(count, MaxItems));
}

}  // namespace

void MenuKeyLoop(kit::Screen& screen, kit::Keyboard& keys, const MenuRecord& Menu, const MenuLayout& Layout,
                 int16_t& Pick, int16_t& Escaped) {
  const CursorShapeKeeper cursor(screen);
  screen.HideCursor();
  Pick = InRange(Pick, Menu.ItemCount);
  KeyLoop loop(screen, Menu, Layout, Pick, Escaped);
  bool ended = false;
  while (!ended) {
    uint8_t code = keys.ReadKeyCode();
    ended = loop.Act(code);
    if (Menu.MoveHook) Menu.MoveHook(code, Pick, loop.ReturnCode());
  }
}

void ShowMenu(kit::Screen& screen, kit::Keyboard& keys, MenuRecord Menu, bool Windowed, int16_t& Pick,
              int16_t& Escaped) {
  MenuLayout layout;
  LayOutMenu(Menu, screen.ScreenRows(), layout);
  Pick = InRange(Pick, Menu.ItemCount);

  BoxKeeper box(screen, Windowed);
  box.SaveUnder(Menu.Left - 1, Menu.Top, layout.Right, layout.Bottom + 1);
  DrawMenu(screen, Menu, layout, Pick, !box.DrawsInPlace());
  const MouseThresholdKeeper threshold(keys, MenuMouseThreshold);
  MenuKeyLoop(screen, keys, Menu, layout, Pick, Escaped);
}

}  // namespace menu
