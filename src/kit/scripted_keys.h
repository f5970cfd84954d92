// A Keyboard that plays back a fixed list of key codes, for headless runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

#include "kit/keys.h"

namespace kit {

// Thrown when a script has no key left: a test that waits for more keys than
// it gave is a broken test, not a hang.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

class ScriptedKeys : public Keyboard {
 public:
  ScriptedKeys() = default;
  ScriptedKeys(std::initializer_list<uint8_t> codes) : codes_(codes) {}
  explicit ScriptedKeys(std::vector<uint8_t> codes) : codes_(std::move(codes)) {}

  void Add(uint8_t code) { codes_.push_back(code); }
  template <typename... T>
  void Add(uint8_t code, T... more) {
    Add(code);
    Add(more...);
  }
  size_t Remaining() const { return codes_.size() - next_; }
  size_t Read() const { return next_; }

  // Called before each key is handed out, e.g. to capture the screen.
  std::function<void(size_t index)> BeforeKey;

 protected:
  uint8_t NextCode() override {
    if (next_ >= codes_.size()) throw ScriptExhausted();
    if (BeforeKey) BeforeKey(next_);
    return codes_[next_++];
  }

 private:
  std::vector<uint8_t> codes_;
  size_t next_ = 0;
};

}  // namespace kit
