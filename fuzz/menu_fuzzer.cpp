// The menu engine on records with every field at any value its type allows,
// any screen height, any first Pick and any keys.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/scripted_keys.h"
#include "menu/menu_record.h"

namespace {

// Runs the engine twice on one random record: first LayOutMenu and the drawing calls by
// themselves, then ShowMenu with scripted keys and a move hook. The laid-out copy from the first
// part supplies the item count that the second part's picks are checked against. Results are
// judged by rules that hold for any input, such as ranges, hook calls and the restored screen, not
// by an expected picture.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

menu::MenuRecord AnyRecord(FuzzedDataProvider& in) {
  menu::MenuRecord m;
  m.Title = in.ConsumeRandomLengthString(48);
  m.Subtitle = in.ConsumeRandomLengthString(48);
  for (auto& item : m.Items) item = in.ConsumeRandomLengthString(48);
  m.ItemCount = in.ConsumeIntegral<int16_t>();
  // Half the runs narrow the count to 0..31, one past the limit of 30, since a random 16-bit count
  // would rarely land near it.
  if (in.ConsumeBool()) m.ItemCount = in.ConsumeIntegralInRange<int16_t>(0, 31);
  m.ItemsPerRow = in.ConsumeIntegral<uint8_t>();
  m.PrefixStyle = in.ConsumeIntegral<uint8_t>();
  m.Left = in.ConsumeIntegral<uint8_t>();
  m.Top = in.ConsumeIntegral<uint8_t>();
  m.FrameStyle = in.ConsumeIntegral<uint8_t>();
  m.SelectedFg = in.ConsumeIntegral<uint8_t>();
  m.SelectedBg = in.ConsumeIntegral<uint8_t>();
  m.NormalFg = in.ConsumeIntegral<uint8_t>();
  m.NormalBg = in.ConsumeIntegral<uint8_t>();
  m.FrameFg = in.ConsumeIntegral<uint8_t>();
  m.Margin = in.ConsumeIntegral<uint8_t>();
  m.EscAllowed = in.ConsumeBool();
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const menu::MenuRecord record = AnyRecord(in);
  const int rows = 25 + in.ConsumeIntegralInRange<int>(0, 25);
  int16_t pick = in.ConsumeIntegral<int16_t>();
  const bool windowed = in.ConsumeBool();
  const int16_t storedCode = in.ConsumeIntegral<int16_t>();
  // The number of the hook call, from 0, that stores a code; a menu that ends sooner never stores
  // it.
  const size_t storeAt = in.ConsumeIntegralInRange<size_t>(0, 8);
  const int16_t drawIndex = in.ConsumeIntegral<int16_t>();

  // Layout corrects the record it is given, so it works on a copy and ShowMenu later gets the
  // uncorrected values.
  menu::MenuRecord laid = record;
  menu::MenuLayout layout;
  menu::LayOutMenu(laid, rows, layout);
  Check(laid.ItemCount >= 0 && laid.ItemCount <= menu::MaxItems, "the item count is held to 0..30");
  Check(layout.Right <= kit::ScreenColumns && layout.Bottom <= rows && laid.Left >= 1 && laid.Top >= 1,
        "the box lies on the screen");

  kit::Screen screen(rows);
  // Neither the pick nor the index below is brought into range first; drawing has to cope with any
  // 16-bit value.
  menu::DrawMenu(screen, laid, layout, pick, false);
  menu::DrawItem(screen, laid, layout, drawIndex, true);

  // The keys: whatever the input holds, then Escape and Enter, which end any
  // menu (Escape may only move the highlight).
  std::vector<uint8_t> codes = in.ConsumeRemainingBytes<uint8_t>();
  codes.push_back(kit::key::Escape);
  codes.push_back(kit::key::Enter);
  kit::ScriptedKeys keys(codes);

  size_t hookCalls = 0;
  menu::MenuRecord shown = record;
  shown.MoveHook = [&](uint8_t&, int16_t hookPick, int16_t& returnCode) {
    if (laid.ItemCount > 0) Check(hookPick >= 1 && hookPick <= laid.ItemCount, "the hook sees a valid Pick");
    if (hookCalls++ == storeAt) returnCode = storedCode;
  };
  kit::Screen fresh(rows);
  // Character and colours vary with the position, so cells put back in the wrong place are likely
  // to differ.
  for (int y = 1; y <= rows; ++y)
    for (int x = 1; x <= kit::ScreenColumns; ++x)
      fresh.PutChar(x, y, (x + y) & 15, y & 7, static_cast<uint8_t>('A' + (x * y) % 26));
  const std::vector<kit::Cell> before = fresh.Cells();
  // A start value outside 0 and 1, so that a ShowMenu that never sets it is noticed.
  int16_t escaped = -12345;
  try {
    menu::ShowMenu(fresh, keys, shown, windowed, pick, escaped);
  } catch (const kit::ScriptExhausted&) {
    Check(false, "Enter ends every menu");
  }
  Check(hookCalls == keys.Read(), "the hook runs once after every key");
  if (laid.ItemCount == 0)
    Check(pick == 0, "a menu without items returns Pick 0");
  else
    Check(pick >= 1 && pick <= laid.ItemCount, "Pick comes back in range");
  // The hook's code counts only once call storeAt has happened: with storeAt 2, at least three
  // calls are needed.
  Check(escaped == 0 || escaped == 1 || (hookCalls > storeAt && escaped == storedCode),
        "Escaped is 0, 1 or the hook's code");
  // The depth is checked too, as equal cells alone would not show a window left open.
  if (windowed) Check(fresh.Cells() == before && fresh.WindowDepth() == 0, "a windowed menu puts the screen back");
  return 0;
}
