// Every screen gives back the screen it found, and leaves the record alone
// unless the user chose something that changes it.
#include <functional>
#include <vector>

#include "fixture.h"

namespace screens_test {
namespace {

struct ScreenRun {
  const char* Name;
  std::function<void(screens::Context&)> Screen;
  std::vector<uint8_t> Keys;
  bool Changes;
};

TEST_F(ScreensTest, ScreensRestoreWhatLayBeneathThem) {
  const ScreenRun runs[] = {
      {"colours, escape", screens::ColourSelections, {Escape}, false},
      {"overall background, escape", screens::ColourSelections, {'A', Escape, Escape}, false},
      {"nested, escape at each level", screens::ColourSelections, {'C', 'A', Down, Escape, Escape, Escape}, false},
      {"same colour chosen again", screens::ColourSelections, {'C', 'A', Enter, 'B', Enter, Escape, Escape}, false},
      {"colours changed", screens::ColourSelections, {'E', 'A', 'P', 'B', 'A', Escape, 'A', 'D', Escape}, true},
      {"options, escape", screens::OperatingSelections, {Escape}, false},
      {"options switched twice", screens::OperatingSelections, {'D', Enter, Escape}, false},
      {"options changed", screens::OperatingSelections, {'A', 'I', Escape}, true},
      {"factory, escape", screens::FactoryRestore, {Escape}, false},
      {"factory, no change by letter", screens::FactoryRestore, {'A'}, false},
      {"factory, first item by Enter", screens::FactoryRestore, {Enter}, false},
      {"factory restored", screens::FactoryRestore, {'B'}, true},
  };
  for (const ScreenRun& run : runs) {
    SCOPED_TRACE(run.Name);
    working = testdata::DistinctRecord();
    FillWithPattern(screen);
    const kit::Screen before = screen;
    for (uint8_t k : run.Keys) keys.Add(k);

    run.Screen(ctx);

    EXPECT_EQ(keys.Remaining(), 0u);
    EXPECT_TRUE(screen.Cells() == before.Cells());
    EXPECT_EQ(working == testdata::DistinctRecord(), !run.Changes);
  }
}

}  // namespace
}  // namespace screens_test
