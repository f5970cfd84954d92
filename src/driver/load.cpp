// Finding the record: in the tail of the editor's program file, or at an
// address of the editor's memory image.
#include <cstdlib>

#include "driver/setup.h"

namespace driver {
namespace {

// The 137 bytes are read from, and later written to, a file that the calling
// editor shares with us (VOK_MEMORY), at the address's low 20 bits.
void LoadFromMemory(Setup& setup, const std::string& addressText) {
  setup.RecordAddress = store::ImageOffset(addressText);
  const char* image = std::getenv("VOK_MEMORY");
  if (image == nullptr || *image == '\0') EndProgram(code::NoMemoryImage);
  setup.MemoryImagePath = image;
  if (const store::Error e =
          store::LoadMemoryImage(setup.MemoryImagePath, setup.RecordAddress, setup.Loaded, setup.Files))
    EndWithError(e, ShownImagePath(setup));
}

void LoadFromFile(Setup& setup) {
  if (const store::Error e = store::LoadEditorFile(setup.EditorFileName, setup.Loaded, setup.Files))
    EndWithError(e, ShownFileName(setup));
}

}  // namespace

void LoadRecord(Setup& setup, const std::vector<std::string>& args) {
  if (setup.InMemoryMode)
    LoadFromMemory(setup, args.at(1));
  else
    LoadFromFile(setup);
  setup.SetupStatus = 0;
  setup.WorkingRecord = setup.Loaded.Record();
}

bool RecordChanged(const Setup& setup) { return setup.Loaded.Differs(setup.WorkingRecord); }

}  // namespace driver
