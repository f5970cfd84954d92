#include "kit/mouse.h"

#include "kit/keys.h"

namespace kit {

void MouseTracker::BeginRead() {
  refX_ = x_;
  refY_ = y_;
}

int MouseTracker::ButtonCode() const {
  if (left_ == right_) return NoKey;  // none, or both together
  return left_ ? key::LeftButton : key::RightButton;
}

int MouseTracker::MoveCode(int threshold) const {
  // The parked pointer reads column 39, row 12; the tests are made against
  // the screen's centre, column 40, row 13.
  const int row = 12 + (y_ - refY_), column = 39 + (x_ - refX_);
  if (row - 13 > 1) return key::MouseDown;
  if (13 - row > 1) return key::MouseUp;
  if (column - 40 > threshold) return key::MouseRight;
  if (40 - column > threshold) return key::MouseLeft;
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
    case Kind::WheelUp: return key::MouseUp;
    case Kind::WheelDown: return key::MouseDown;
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
