// Writing the record back where it came from, once the store has made sure
// that the place is still the one read.
#include <csignal>

#include "driver/setup.h"
#include "kit/signals.h"

namespace driver {

void SaveRecord(Setup& setup) {
  // A signal that arrived before the save ends the program with nothing
  // written; once writing has begun it runs to its end.
  CheckSignals();
  setup.SetupStatus = 1;
  // A signal that would end the program at once waits while the file is
  // being written: between the write and the date put back it would leave
  // the record with today's date. It waits through the checks and the wait
  // for the lock as well, as a TERM does, so that whatever it is the save
  // goes on once the lock comes, and the report says what was written.
  kit::HoldSignals(true);
  const store::Error e = store::Save(setup.Loaded, setup.WorkingRecord, kit::HoldSignals);
  kit::HoldSignals(false);
  if (e) {
    // A TERM, a hangup or an interrupt that came while the save waited for
    // another session's lock ends the program as before the save: nothing
    // was written. Any other ends it through the refusal's report.
    const int sig = kit::PendingSignal();
    if (e.What == store::Failure::Busy && (sig == SIGTERM || sig == SIGHUP || sig == SIGINT)) CheckSignals();
    EndWithError(e, setup.InMemoryMode ? ShownImagePath(setup) : ShownFileName(setup));
  }
}

}  // namespace driver
