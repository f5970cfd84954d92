// Signals, without curses. SIGINT, SIGTERM and SIGHUP only record themselves
// (and wake the key wait), so that the program ends through its normal path
// at a safe point; SIGWINCH marks a resize; every other signal whose default
// ends the process (the real-time ones too) gives the terminal back, then
// ends it as that signal would have; each handler runs with every other
// signal blocked. SIGPIPE and SIGXFSZ are ignored: the write that caused them
// fails and is handled. SIGTSTP gives the terminal back, stops, and on
// continuing marks the screen for a repaint. An uncaught exception gives the
// terminal back too.
#pragma once

#include <termios.h>

#include <cstddef>
#include <span>
#include <string_view>

namespace kit {

// The signals that end the program at once, after the terminal is given back.
std::span<const int> FatalSignals();

// Safe to call more than once. Must run before the terminal is taken over,
// so that ncurses finds handlers in place and installs none of its own.
void InstallSignalHandlers();

// The first terminating signal that arrived, or 0.
int PendingSignal();

// Readable whenever a signal has arrived; for the key wait's poll.
int SignalWakeFd();
// Empties the wake-up pipe once its news has been taken.
void DrainSignalWake();

// True once after each resize.
bool TakeResize();

// True once after the program was stopped while it held the terminal and
// has been continued: the terminal is the shell's and must be taken again.
bool TakeContinued();

// What a fatal signal or std::terminate writes to standard output, and the
// terminal mode it puts back, to give the terminal back without curses
// (set by the presenter while it holds the terminal). Null mode: none.
void SetEmergencyRestore(std::string_view bytes, const termios* mode);
void ClearEmergencyRestore();

// Runs the emergency restore now, at most once per SetEmergencyRestore;
// async-signal-safe. The bytes wait at most RestoreWaitMs for a terminal
// that does not read; the modes are put back in any case.
void EmergencyRestore();

// How long giving the terminal back waits for a terminal that has stopped
// reading, before it gives up on the bytes that did not get through.
inline constexpr int RestoreWaitMs = 400;

// Where the terminal's bytes go: standard output until the terminal is
// taken over, then a description of the terminal of the program's own that
// does not block, so that a terminal that stops reading cannot hold the
// program (the shell's own stays as it was).
void SetTerminalOutput(int fd);

// Writes to the terminal output; gives up on the rest after waitMs for room
// (-1: no limit), or, with stopOnSignal, once a terminating signal has come
// (PendingSignal). True when all of it was written. Async-signal-safe.
bool WriteToTerminal(const char* data, size_t size, int waitMs, bool stopOnSignal);

// Whether the last write to the terminal stopped part-way, maybe inside a
// sequence that what comes next must end first.
bool OutputCutShort();

// Ends the process as sig does by default, for a program that has cleaned
// up after the signal that asked it to end: no handler, sig let through;
// should sig's default not end it, with 128 + sig.
[[noreturn]] void EndBySignal(int sig);

// With true, every signal waits; with false, the mask is as before and
// what came meanwhile acts: for a write that must not be cut short (the
// store's save window). With the handlers installed, a signal that would
// have ended the program at once is recorded instead, as SIGTERM is
// (PendingSignal), so that the program reports what it wrote before it
// ends. Nests: only the last release lets signals through; a release
// without a hold does nothing.
void HoldSignals(bool hold);

}  // namespace kit
