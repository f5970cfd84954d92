// Writing the record back where it came from, once the store has made sure
// that the place is still the one read.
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
  // the record with today's date.
  if (const store::Error e = store::Save(setup.Loaded, setup.WorkingRecord, kit::HoldSignals)) {
    // One that came while the save waited for another session's lock ends
    // the program as before the save: nothing was written.
    if (e.What == store::Failure::Busy) CheckSignals();
    EndWithError(e, setup.InMemoryMode ? ShownImagePath(setup) : ShownFileName(setup));
  }
}

}  // namespace driver
