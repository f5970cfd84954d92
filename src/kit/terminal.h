// The real terminal: shows a Screen through ncursesw and turns what the
// terminal sends into key codes. The only place that knows the terminal.
#pragma once

#include <memory>
#include <string_view>

#include "kit/keys.h"
#include "kit/screen.h"

namespace kit {

// True when standard input and standard output are both terminals.
bool TerminalAvailable();

// The terminal's height now, or 25 when it cannot be told.
int TerminalRows();

// Whether the screen is to be treated as monochrome: no terminal, a terminal
// without colours, or NO_COLOR set. Decided from terminfo, without taking the
// terminal over.
bool MonochromeTerminal();

class Terminal : public Keyboard {
 public:
  explicit Terminal(Screen& screen);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Takes the terminal over (once; Present and key reads do it too).
  // Returns false when the terminal cannot be driven at all.
  bool Start();
  // After Start: whether the terminal shows no colours (or NO_COLOR is set).
  bool Monochrome() const;
  // Sends the cells that changed since the last call. Takes the terminal
  // over on first use.
  void Present();
  // Gives the terminal back as it was (idempotent, safe on every path).
  void Restore();

 protected:
  // Presents the screen, then waits for a key, a mouse action or a signal.
  uint8_t NextCode() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Writes the exit report: on a terminal, the screen cleared in its default
// colours, an empty first row and the line on the second; elsewhere an empty
// line and the line, with no control sequences.
void WriteExitReport(std::string_view line);

}  // namespace kit
