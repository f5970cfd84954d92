/*
 * Runs menu::ShowMenu against an in-memory screen with a scripted list of keys and checks the item
 * picked and the way the menu was left. A table of cases covers what single keys do to the pick.
 * The tests after it watch the run from inside, through the menu's MoveHook and the key source's
 * BeforeKey and KeyHook, to check call order, redrawn cells and what is given back at the end.
 * Each call starts with escaped at -1, a value ShowMenu is not expected to store, so a result that
 * was never written shows up.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kit/screen.h"
#include "kit/scripted_keys.h"
#include "menu/menu_record.h"
#include "menu_fixture.h"
#include "screen_dump.h"

namespace {

namespace k = kit::key;
// Relies on the codes of F1 to F6 being consecutive.
constexpr uint8_t F6 = k::F1 + 5;

// One row of the key table: the shape of the menu, the item it opens on, the keys sent, and the
// pick and escaped values expected at the end.
struct NavCase {
  const char* name;
  // Becomes ItemCount whatever the number of texts, so 0 gives a menu without items although texts
  // are present.
  int16_t count;
  // The prefix style decides which keys pick directly. In the cases below digits pick under style
  // 1, letters pick by position under style 2 and by an item's first capital under style 4. F1
  // does nothing under style 1, yet F10 picks item 10 there.
  uint8_t perRow, prefix;
  bool escAllowed;
  int16_t start;
  std::vector<uint8_t> keys;  // the last one must end the menu
  // Escaped is 1 after a permitted Escape or right button and 0 after a choice; pick keeps the
  // highlighted item in both.
  int16_t pick, escaped;
  std::vector<std::string> items = {};  // default: "item 1" ... (no capitals)
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const NavCase& c, std::ostream* os) { *os << c.name; }

// Items 2, 3 and 5 share the hot key B, which makes the search order visible: B from item 1 gives
// 2, from item 3 gives 3 itself, and from item 4 gives 5. Item 4 answers to D, its first capital,
// and not to its small initial c.
const std::vector<std::string> HotItems = {"Alpha", "Bravo", "Beta", "charlie Delta", "Bye"};

// P = 3, N = 8 unless the case says otherwise: items 1-3, 4-6, 7-8 on three rows.
// clang-format off
const NavCase NavCases[] = {
    {"DownFrom7To2", 8, 3, 0, true, 7, {k::Down, k::Enter}, 2, 0},
    {"DownFrom8To3", 8, 3, 0, true, 8, {k::Down, k::Enter}, 3, 0},
    {"DownFrom6ToItem1AfterTheLastColumn", 8, 3, 0, true, 6, {k::Down, k::Enter}, 1, 0},
    {"DownFrom1To4", 8, 3, 0, true, 1, {k::Down, k::Enter}, 4, 0},
    {"UpFrom1To6", 8, 3, 0, true, 1, {k::Up, k::Enter}, 6, 0},
    {"UpFrom2To7", 8, 3, 0, true, 2, {k::Up, k::Enter}, 7, 0},
    {"UpFrom3To8", 8, 3, 0, true, 3, {k::Up, k::Enter}, 8, 0},
    {"UpFrom5To2", 8, 3, 0, true, 5, {k::Up, k::Enter}, 2, 0},
    {"UpFrom1OfFullRowsToTheLastItem", 6, 3, 0, true, 1, {k::Up, k::Enter}, 6, 0},
    {"OneColumnDownWrapsTo1", 5, 1, 0, true, 5, {k::Down, k::Enter}, 1, 0},
    {"OneColumnUpWrapsToN", 5, 1, 0, true, 1, {k::Up, k::Enter}, 5, 0},
    {"RightWrapsAfterN", 8, 3, 0, true, 8, {k::Right, k::Enter}, 1, 0},
    {"RightCrossesRows", 8, 3, 0, true, 3, {k::Right, k::Enter}, 4, 0},
    {"SpaceActsAsRight", 8, 3, 0, true, 8, {k::Space, k::Space, k::Enter}, 2, 0},
    {"LeftWrapsBefore1", 8, 3, 0, true, 1, {k::Left, k::Enter}, 8, 0},
    {"Home", 8, 3, 0, true, 5, {k::Home, k::Enter}, 1, 0},
    {"End", 8, 3, 0, true, 2, {k::End, k::Enter}, 8, 0},
    {"MouseUpMovesARowUp", 8, 3, 0, true, 5, {k::MouseUp, k::Enter}, 2, 0},
    {"MouseUpOnTheTopRowStays", 8, 3, 0, true, 2, {k::MouseUp, k::Enter}, 2, 0},
    {"MouseDownMovesARowDown", 8, 3, 0, true, 5, {k::MouseDown, k::Enter}, 8, 0},
    {"MouseDownAboveAGapStays", 8, 3, 0, true, 6, {k::MouseDown, k::Enter}, 6, 0},
    {"MouseLeftMovesLeft", 8, 3, 0, true, 5, {k::MouseLeft, k::Enter}, 4, 0},
    {"MouseLeftInTheFirstColumnStays", 8, 3, 0, true, 4, {k::MouseLeft, k::Enter}, 4, 0},
    {"MouseRightMovesRight", 8, 3, 0, true, 7, {k::MouseRight, k::Enter}, 8, 0},
    {"MouseRightInTheLastColumnStays", 8, 3, 0, true, 3, {k::MouseRight, k::Enter}, 3, 0},
    {"MouseRightOnItemNStays", 8, 3, 0, true, 8, {k::MouseRight, k::Enter}, 8, 0},
    {"OneColumnMouseLeftMovesUp", 5, 1, 0, true, 3, {k::MouseLeft, k::Enter}, 2, 0},
    {"OneColumnMouseLeftOnItem1Stays", 5, 1, 0, true, 1, {k::MouseLeft, k::Enter}, 1, 0},
    {"OneColumnMouseRightNeverMoves", 5, 1, 0, true, 3, {k::MouseRight, k::Enter}, 3, 0},
    {"EnterKeepsPick", 8, 3, 0, true, 4, {k::Enter}, 4, 0},
    {"LeftButtonChooses", 8, 3, 0, true, 4, {k::LeftButton}, 4, 0},
    {"EscapeKeepsPick", 8, 3, 0, true, 4, {k::Escape}, 4, 1},
    {"RightButtonEscapes", 8, 3, 0, true, 4, {k::RightButton}, 4, 1},
    {"EscapeNotAllowedMovesToNThenStays", 8, 3, 0, false, 3, {k::Escape, k::Escape, k::Enter}, 8, 0},
    {"RightButtonNotAllowedMovesToN", 8, 3, 0, false, 3, {k::RightButton, k::Enter}, 8, 0},
    {"F10PicksItem10OfTenNumberedItems", 10, 1, 1, true, 1, {k::F10}, 10, 0},
    {"DigitPicksWithFunctionKeyPrefixes", 10, 1, 1, true, 1, {'9'}, 9, 0},
    {"Digit0DoesNothing", 10, 1, 1, true, 1, {'0', k::Enter}, 1, 0},
    {"FunctionKeyOverNDoesNothing", 5, 1, 3, true, 2, {F6, k::Enter}, 2, 0},
    {"FunctionKeyNeedsStyle3", 5, 1, 1, true, 2, {k::F1, k::Enter}, 2, 0},
    {"DigitPicksWithNumberPrefixes", 5, 1, 1, true, 1, {'3'}, 3, 0},
    {"DigitOverNDoesNothing", 5, 1, 1, true, 1, {'6', k::Enter}, 1, 0},
    {"DigitNeedsStyle1Or3", 5, 1, 2, true, 1, {'2', k::Enter}, 1, 0},
    {"LowerCaseLetterPicks", 5, 1, 2, true, 3, {'a'}, 1, 0},
    {"UpperCaseLetterPicks", 5, 1, 2, true, 3, {'A'}, 1, 0},
    {"LowerCaseZPicksItem26", 26, 2, 2, true, 1, {'z'}, 26, 0},
    {"LetterPastNDoesNothing", 5, 1, 2, true, 2, {'F', 'f', k::Enter}, 2, 0},
    {"LetterNeedsStyle2Or4", 5, 1, 1, true, 2, {'A', k::Enter}, 2, 0},
    {"HotKeyOfTheHighlightedItemPicksIt", 5, 1, 4, true, 3, {'b'}, 3, 0, HotItems},
    {"HotKeySearchStartsAtTheHighlight", 5, 1, 4, true, 1, {'B'}, 2, 0, HotItems},
    {"HotKeySearchGoesOnAfterTheHighlight", 5, 1, 4, true, 4, {'b'}, 5, 0, HotItems},
    {"HotKeySearchWrapsPastN", 5, 1, 4, true, 4, {'a'}, 1, 0, HotItems},
    {"HotKeyIsTheFirstCapital", 5, 1, 4, true, 1, {'d'}, 4, 0, HotItems},
    {"LowerCaseInitialIsNoHotKey", 5, 1, 4, true, 2, {'c', k::Enter}, 2, 0, HotItems},
    {"NoHotKeysPast26Items", 27, 1, 4, true, 2, {'G', k::Enter}, 2, 0, std::vector<std::string>(27, "Go")},
    {"Code205ActsAsRight", 8, 3, 0, true, 3, {205, k::Enter}, 4, 0},
    {"F11AndShiftTabDoNothing", 10, 1, 3, true, 2, {k::F11, k::ShiftTab, k::Enter}, 2, 0},
    {"ShortRowDownFromNGoesTo1", 3, 5, 0, true, 3, {k::Down, k::Enter}, 1, 0},
    {"ShortRowDownMovesToTheNextColumn", 3, 5, 0, true, 1, {k::Down, k::Enter}, 2, 0},
    {"ShortRowUpFrom1GoesToN", 3, 5, 0, true, 1, {k::Up, k::Enter}, 3, 0},
    {"ShortRowUpMovesToThePreviousColumn", 3, 5, 0, true, 3, {k::Up, k::Enter}, 2, 0},
    {"PickOverNStartsOnN", 8, 3, 0, true, 99, {k::Enter}, 8, 0},
    {"PickBelow1StartsOn1", 8, 3, 0, true, -4, {k::Down, k::Enter}, 4, 0},
    {"NoItemsIgnoresMovesAndPicks", 0, 1, 1, true, 3,
     {k::Down, k::Up, k::Right, k::Left, k::Home, k::End, k::MouseDown, '1', k::Enter}, 0, 0},
    {"NoItemsEscapes", 0, 1, 1, true, 3, {k::Escape}, 0, 1},
    {"NoItemsEscapeNotAllowedStays", 0, 1, 1, false, 3, {k::Escape, k::LeftButton}, 0, 0},
};
// clang-format on

class KeyTable : public testing::TestWithParam<NavCase> {};

// Plays one row of the table from the first draw to the key that ends the menu.
TEST_P(KeyTable, Acts) {
  const NavCase& c = GetParam();
  kit::Screen screen;
  menu::MenuRecord m = menutest::MenuOf(screen, c.items.empty() ? menutest::NumberedItems(30) : c.items);
  // Must follow MenuOf, which has set ItemCount to the number of texts. With a count of 8, texts 9
  // to 30 stay in the record but are not part of the menu.
  m.ItemCount = c.count;
  m.ItemsPerRow = c.perRow;
  m.PrefixStyle = c.prefix;
  m.EscAllowed = c.escAllowed;
  kit::ScriptedKeys keys(c.keys);
  // The start may be out of range on purpose: 99 of 8 items opens on 8, and -4 opens on 1, from
  // where Down with three per row reaches 4.
  int16_t pick = c.start, escaped = -1;
  menu::ShowMenu(screen, keys, m, false, pick, escaped);
  EXPECT_EQ(pick, c.pick);
  EXPECT_EQ(escaped, c.escaped);
  // Needed because the pick alone can hide an early end. If MouseRight on item 3 closed the menu,
  // pick would still be 3 and only the unread Enter would tell.
  EXPECT_EQ(keys.Remaining(), 0u) << "the menu ended before its last key";
}

// The case name becomes part of the test name, so names must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Menu, KeyTable, testing::ValuesIn(NavCases),
                         [](const testing::TestParamInfo<NavCase>& c) { return c.param.name; });

// What one hook call was given, copied on entry, before the hook changes the key or the return
// code.
struct HookCall {
  uint8_t key;
  int16_t pick;
  int16_t returnCode;
  // Comparing whole vectors of calls with EXPECT_EQ needs this operator.
  friend bool operator==(const HookCall&, const HookCall&) = default;
};

// The key is widened to int because a uint8_t would be streamed as a character.
void PrintTo(const HookCall& c, std::ostream* os) {
  *os << "{key " << int(c.key) << ", pick " << c.pick << ", rc " << c.returnCode << "}";
}

TEST(MoveHook, FollowsEveryKeyIncludingTheLastWithTheKeyAsRead) {
  kit::Screen screen;
  menu::MenuRecord m = menutest::MenuOf(screen, menutest::NumberedItems(5));
  m.PrefixStyle = 2;
  std::vector<HookCall> calls;
  m.MoveHook = [&](uint8_t& key, int16_t pick, int16_t& rc) { calls.push_back({key, pick, rc}); };
  kit::ScriptedKeys keys{'x', k::Down, 'c'};
  // Before key i is read, exactly i calls must have been made, so the hook runs once per key and
  // before the next read.
  keys.BeforeKey = [&](size_t i) { EXPECT_EQ(calls.size(), i) << "hook calls before key " << i; };
  int16_t pick = 1, escaped = -1;
  menu::ShowMenu(screen, keys, m, false, pick, escaped);
  // 'x' lies past the five lettered items and moves nothing, Down goes to 2, and 'c' picks 3 and
  // ends the menu but still reaches the hook. The return code is 1 throughout, its starting value.
  const std::vector<HookCall> expected = {{'x', 1, 1}, {k::Down, 2, 1}, {'c', 3, 1}};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(pick, 3);
  EXPECT_EQ(escaped, 0);
}

// ReturnCode lives for the whole call; it is read when key code 0 arrives,
// before the hook of that key runs. What a hook stores ends nothing.
TEST(MoveHook, ReturnCodeBecomesEscapedOnKeyCode0) {
  kit::Screen screen;
  menu::MenuRecord m = menutest::MenuOf(screen, menutest::NumberedItems(5));
  std::vector<HookCall> calls;
  m.MoveHook = [&](uint8_t& key, int16_t pick, int16_t& rc) {
    calls.push_back({key, pick, rc});
    // Neither change ends the menu: the Enter written to key is not acted on, and the 7 is only
    // kept for later.
    if (calls.size() == 1) rc = 7, key = k::Enter;
    // Comes too late to count, since escaped has to be 7 and not 9.
    if (key == 0) rc = 9;
  };
  kit::ScriptedKeys keys{k::Down, 'y', 'z'};
  // Turns 'z' into HookEnd, which the menu's own hook then sees as key code 0.
  keys.KeyHook = [](uint8_t& code) {
    if (code == 'z') code = k::HookEnd;
  };
  int16_t pick = 1, escaped = -1;
  menu::ShowMenu(screen, keys, m, false, pick, escaped);
  // The calls show the 7 stored in the first one arriving in the second and third, while the pick
  // stays on 2 after Down.
  const std::vector<HookCall> expected = {{k::Down, 2, 1}, {'y', 2, 7}, {0, 2, 7}};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(escaped, 7);
  EXPECT_EQ(pick, 2);
}

// With nothing stored, the return code still holds its starting 1, the same result as Escape.
TEST(MoveHook, KeyCode0WithNoReturnCodeStoredIsAnEscape) {
  kit::Screen screen;
  menu::MenuRecord m = menutest::MenuOf(screen, menutest::NumberedItems(3));
  m.MoveHook = nullptr;  // an empty hook is skipped, not called
  kit::ScriptedKeys keys{k::Down, 'q'};
  keys.KeyHook = [](uint8_t& code) {
    if (code == 'q') code = k::HookEnd;
  };
  int16_t pick = 1, escaped = -1;
  menu::ShowMenu(screen, keys, m, false, pick, escaped);
  EXPECT_EQ(escaped, 1);
  EXPECT_EQ(pick, 2);
}

// Marks put on the menu before the first key survive: nothing but the two
// items of a move is drawn again.
TEST(MenuKeyLoop, AMoveRedrawsOnlyTheTwoItems) {
  kit::Screen screen;
  // All lie outside the items that move. The mark at 35,12 stands on item 4, which is never
  // highlighted here, and the one at 24,10 is left of item 2's cells.
  const std::vector<std::pair<int, int>> marks = {{25, 5}, {30, 6}, {40, 8}, {35, 12}, {24, 10}, {30, 16}};
  std::vector<kit::Screen> shots;
  kit::ScriptedKeys keys{k::Down, 'x', k::MouseLeft, k::End, k::Enter};
  keys.BeforeKey = [&](size_t i) {
    if (i == 0)
      for (auto [x, y] : marks) screen.PutChar(x, y, 0, 7, '#');
    // Copies the whole screen, so shot i is the state before key i. The first is taken after the
    // marks are drawn and includes them.
    shots.push_back(screen);
  };
  int16_t pick = 1, escaped = -1;
  menu::ShowMenu(screen, keys, menutest::MainMenu(screen), false, pick, escaped);
  // Gives the last key, Enter, a shot to compare with: five keys make six shots.
  shots.push_back(screen);

  // Moves 1 to 2, none, 2 to 1, 1 to 5, none; items stand on rows 9 to 13.
  const std::vector<std::vector<int>> movedRows = {{9, 10}, {}, {10, 9}, {9, 13}, {}};
  for (size_t i = 0; i + 1 < shots.size(); ++i) {
    SCOPED_TRACE("key " + std::to_string(i));
    // An item covers 25 cells, columns 28 to 52, and each must change when the highlight comes or
    // goes. A move thus changes 2 x 25 = 50 cells, and a key without a move changes 0.
    EXPECT_EQ(menutest::ChangedCells(shots[i], shots[i + 1]), 25 * static_cast<int>(movedRows[i].size()));
    // The count cannot tell where the changes are, so every changed cell is also checked against
    // the rows of the two items.
    for (int y = 1; y <= screen.ScreenRows(); ++y)
      for (int x = 1; x <= kit::ScreenColumns; ++x) {
        if (shots[i].At(x, y) == shots[i + 1].At(x, y)) continue;
        const bool inMovedItem =
            x >= 28 && x <= 52 && std::find(movedRows[i].begin(), movedRows[i].end(), y) != movedRows[i].end();
        EXPECT_TRUE(inMovedItem) << "cell " << x << "," << y << " changed";
      }
  }
  for (auto [x, y] : marks) EXPECT_EQ(screen.At(x, y).Ch, '#') << "mark at " << x << "," << y;
  EXPECT_EQ(pick, 5);
}

TEST(ShowMenu, HidesTheCursorWhileRunningAndGivesItsShapeBack) {
  kit::Screen screen;
  screen.SetCursor(7, 8);
  screen.SetCursorShape(3, 9);
  kit::ScriptedKeys keys{k::Down, k::Enter};
  // Differs from the 2 expected while the menu runs, so both the change and the return to the
  // caller's value can be seen.
  keys.MouseThreshold = 1;
  std::vector<std::pair<bool, int>> seen;  // cursor shown, mouse threshold
  keys.BeforeKey = [&](size_t) { seen.emplace_back(screen.CursorVisible(), keys.MouseThreshold); };
  int16_t pick = 1, escaped = -1;
  menu::ShowMenu(screen, keys, menutest::MainMenu(screen), false, pick, escaped);
  // One entry for each of the two keys: the cursor is hidden and the threshold is 2 at both reads.
  EXPECT_EQ(seen, (std::vector<std::pair<bool, int>>{{false, 2}, {false, 2}}));
  int x, y, start, end;
  screen.ReadCursor(x, y, start, end);
  EXPECT_EQ((std::vector<int>{x, y, start, end}), (std::vector<int>{7, 8, 3, 9}));
  EXPECT_EQ(keys.MouseThreshold, 1) << "the caller's threshold is not given back";
}

// The exception leaves ShowMenu from within a key read, after Down has already moved the
// highlight, so clean-up must not depend on the menu ending normally.
TEST(ShowMenu, AnInterruptStillGivesTheCursorAndTheWindowBack) {
  kit::Screen screen;
  screen.SetCursorShape(3, 9);
  // Taken before the menu is drawn, as the reference for the cells that closing the window must
  // restore.
  const kit::Screen before = screen;
  kit::ScriptedKeys keys{k::Down, 'c'};
  keys.MouseThreshold = 1;
  keys.KeyHook = [](uint8_t& code) {
    if (code == 'c') throw kit::Interrupt{2};
  };
  int16_t pick = 1, escaped = -1;
  // With true the menu opens in a window, which must be closed again and its cells put back during
  // unwinding.
  EXPECT_THROW(menu::ShowMenu(screen, keys, menutest::MainMenu(screen), true, pick, escaped), kit::Interrupt);
  EXPECT_EQ(screen.WindowDepth(), 0u);
  EXPECT_EQ(screen.Cells(), before.Cells());
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(escaped, -1) << "Escaped is written only when the menu ends";
  EXPECT_EQ(keys.MouseThreshold, 1);
}

}  // namespace
