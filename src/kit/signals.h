// Signals: SIGINT, SIGTERM and SIGHUP only set a flag (and wake the key
// wait), so that the program ends through its normal path at a safe point;
// SIGWINCH marks a resize; fatal signals give the terminal back, then
// re-raise.
#pragma once

namespace kit {

void InstallSignalHandlers();

// The first terminating signal that arrived, or 0.
int PendingSignal();

// Readable whenever a signal has arrived; for the key wait's poll.
int SignalWakeFd();

// True once after each resize.
bool TakeResize();

// Bytes written by the fatal-signal handler to give the terminal back
// (set by the presenter while it holds the terminal; empty otherwise).
void SetEmergencyRestore(const char* bytes, int length);

}  // namespace kit
