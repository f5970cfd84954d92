// A Context as start-up builds it, on a 25-row screen with a key script, and
// the state of screen and record before every key the script hands out.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "kit/cp437.h"
#include "kit/screen.h"
#include "kit/scripted_keys.h"
#include "screen_text.h"
#include "screens/screens.h"
#include "testdata.h"

namespace screens_test {

using kit::key::Down;
using kit::key::Enter;
using kit::key::Escape;

struct Moment {
  kit::Screen Screen;
  config::ConfigRecord Record;
};

using screentext::Text;

// Every cell different from its neighbours, so that a cell restored from the
// wrong place shows.
inline void FillWithPattern(kit::Screen& s) {
  for (int y = 1; y <= s.ScreenRows(); ++y)
    for (int x = 1; x <= kit::ScreenColumns; ++x)
      s.PutChar(x, y, (x * 7 + y) % 16, (x + y * 3) % 8, static_cast<uint8_t>('!' + (x * 3 + y * 5) % 90));
}

class ScreensTest : public ::testing::Test {
 protected:
  ScreensTest() {
    screens::SetAllMenuDefaults(ctx);
    screens::PrepareMenus(ctx);
    keys.BeforeKey = [this](size_t) { moments.push_back({screen, working}); };
  }

  void Press(std::initializer_list<uint8_t> codes) {
    for (uint8_t c : codes) keys.Add(c);
  }

  kit::Screen screen{25};
  kit::ScriptedKeys keys;
  config::ConfigRecord working = testdata::DistinctRecord();
  config::ConfigRecord factory = config::CompiledInRecord();
  screens::SetupMenus menus;
  screens::Context ctx{screen, keys, working, factory, menus};
  std::vector<Moment> moments;  // moments[i]: just before key i was read
};

}  // namespace screens_test
