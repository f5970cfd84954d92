#include "kit/signals.h"

namespace kit {

void InstallSignalHandlers() {}
int PendingSignal() { return 0; }
int SignalWakeFd() { return -1; }
bool TakeResize() { return false; }
void SetEmergencyRestore(const char*, int) {}

}  // namespace kit
