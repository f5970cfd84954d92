// The real terminal: shows a Screen through ncursesw and turns what the
// terminal sends into key codes. The only place that drives the terminal.
#pragma once

#include <memory>
#include <string>

#include "kit/exit_report.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "kit/terminal_probe.h"

namespace kit {

// The terminal cannot be taken over, or cannot show the screen. Report: the
// exit report's line for it, or empty where the program's own words for
// no terminal serve; Reason: why, in words that say what to do.
struct TerminalRefused {
  std::string Report;
  std::string Reason;
};

class Terminal : public Keyboard {
 public:
  // `utf8`: whether the locale's character set is UTF-8, as the program
  // read it once at start.
  Terminal(Screen& screen, bool utf8);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Takes the terminal over, once; Present and key reads do it too. Each
  // throws TerminalRefused when it cannot be, the same each time.
  void Start();
  // After Start: whether the terminal shows no colours (or NO_COLOR is set).
  bool Monochrome() const;
  // Sends the cells that changed since the last call. Takes the terminal
  // over on first use.
  void Present();
  // Gives the terminal back as it was (idempotent, safe on every path).
  void Restore();

  struct Impl;

 protected:
  // Presents the screen, then waits for a key, a mouse action or a signal.
  uint8_t NextCode() override;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace kit
