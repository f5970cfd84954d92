// Mouse reports and the tracker that turns them into the PC's mouse key
// codes. Pure: the reports come in as values.
#pragma once

#include <chrono>
#include <optional>

#include "kit/keys.h"

namespace kit {

struct MouseReport {
  enum class Kind { Move, Press, Release, WheelUp, WheelDown };
  Kind What = Kind::Move;
  int Button = 0;  // 1 left, 2 middle, 3 right
  int X = 0;       // cell, counted from 0
  int Y = 0;
  friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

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
