// Writing the record back where it came from, once the store has made sure
// that the place is still the one read.
#include "driver/setup.h"

namespace driver {

void SaveRecord(Setup& setup) {
  // A signal that arrived before the save ends the program with nothing
  // written; once writing has begun it runs to its end.
  CheckSignals();
  setup.SetupStatus = 1;
  if (const store::Error e = store::Save(setup.Loaded, setup.WorkingRecord)) {
    // One that came while the save waited for another session's lock ends
    // the program as before the save: nothing was written.
    if (e.What == store::Failure::Busy) CheckSignals();
    EndWithError(e, setup.InMemoryMode ? ShownImagePath(setup) : ShownFileName(setup));
  }
}

}  // namespace driver
