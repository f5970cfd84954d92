#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "kit/capabilities.h"
#include "kit/colours.h"
#include "kit/cp437.h"
#include "kit/glyphs.h"
#include "kit/mouse.h"
#include "kit/restore_bytes.h"
#include "kit/screen.h"
#include "kit/signals.h"
#include "kit/terminal.h"
#include "kit/terminal_keys.h"

// Only for the numbers ncurses hands over (KEY_*, BUTTON*).
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace kit {
namespace {

using namespace std::chrono_literals;
using Kind = MouseReport::Kind;

// ---- Capabilities, from the real terminfo entries ----

struct TerminalCase {
  const char* Name;
  int Colours;
  bool Motion;            // any-motion reports can be asked for
  const char* Emergency;  // what gives it back, motion and bracketed paste included
  bool BlockDrawn;        // the full block comes from its line-drawing set
};

const TerminalCase kTerminals[] = {
    {"xterm-256color", 256, true,
     "\033[?1003l\033[?1006;1000l\033[?2004l\033[?1l\033>\033(B\033[m\033[?12l\033[?25h\033[?1049l\033[23;0;0t", false},
    {"xterm", 8, true,
     "\033[?1003l\033[?1006;1000l\033[?2004l\033[?1l\033>\033(B\033[m\033[?12l\033[?25h\033[?1049l\033[23;0;0t", false},
    {"screen", 8, true, "\033[?1003l\033[?1000l\033[?2004l\033[?1l\033>\033[m\017\033[34h\033[?25h\033[?1049l", true},
    {"tmux-256color", 256, true, "\033[?1003l\033[?1000l\033[?2004l\033[?1l\033>\033[m\017\033[34h\033[?25h\033[?1049l",
     true},
    {"linux", 8, true, "\033[?1003l\033[?1000l\033[?2004l\033[m\017\033[?25h\033[?0c", true},
    // No mouse, no cursor visibility, no alternate screen; padding dropped.
    {"vt100", -1, false, "\033[?1l\033>\033[m\017", false},
};

class TerminalEntry : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalEntry, GlyphsAndRestore) {
  const TerminalCase& t = GetParam();
  Capabilities caps = ReadCapabilities(t.Name);
  ASSERT_TRUE(caps.Known) << "no terminfo entry for " << t.Name;
  EXPECT_EQ(caps.Colours, t.Colours);
  EXPECT_TRUE(caps.CursorAddressing);
  EXPECT_EQ(TerminalRefusal(caps), "");
  EXPECT_EQ(XtermMouse(caps), t.Motion);
  EXPECT_EQ(EmergencyRestoreBytes(caps, XtermMouse(caps)), t.Emergency);

  caps.Utf8 = false;
  const GlyphTable narrow = GlyphsFor(caps);
  for (int style = 1; style <= 4; ++style)
    for (uint8_t c : FrameChars(style)) {
      EXPECT_TRUE(narrow[c].AltCharset) << "style " << style << " code " << int(c);
      EXPECT_EQ(narrow[c].Ch, static_cast<char32_t>(NarrowGlyphFor(c).Ch));
    }
  EXPECT_EQ(narrow[219].AltCharset, t.BlockDrawn);
  EXPECT_EQ(narrow[219].Ch, t.BlockDrawn ? U'0' : static_cast<char32_t>(Cp437ToAscii(219)));
  EXPECT_EQ(narrow['A'], (Glyph{U'A', false}));
  EXPECT_EQ(narrow[130], (Glyph{U'e', false}));

  caps.Utf8 = true;
  const GlyphTable wide = GlyphsFor(caps);
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(wide[static_cast<size_t>(c)], (Glyph{Cp437ToUnicode(uint8_t(c)), false, true}));
}

INSTANTIATE_TEST_SUITE_P(Real, TerminalEntry, ::testing::ValuesIn(kTerminals),
                         [](const ::testing::TestParamInfo<TerminalCase>& p) {
                           std::string name = p.param.Name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(TerminalRefusal, OnlyATerminalThatCannotMoveItsCursor) {
  const Capabilities dumb = ReadCapabilities("dumb");
  ASSERT_TRUE(dumb.Known);
  EXPECT_EQ(TerminalRefusal(dumb), "TERM=dumb cannot move the cursor: voksetup needs a terminal type that can.");
  // Unknown: the presenter falls back to ANSI.
  EXPECT_EQ(TerminalRefusal(ReadCapabilities("no-such-terminal-type")), "");
  // The type comes from outside: never shown with control characters.
  Capabilities hostile = dumb;
  // Printed raw, this would be carried out by the terminal as a command; the ESC must go while the
  // rest of the message stays.
  hostile.Name = "\033]0;owned\007";
  EXPECT_EQ(TerminalRefusal(hostile).find('\033'), std::string::npos);
  EXPECT_NE(TerminalRefusal(hostile).find("TERM="), std::string::npos);
}

TEST(EmergencyRestore, PaddingIsDropped) {
  EXPECT_EQ(WithoutPadding("\033[m$<2>"), "\033[m");
  EXPECT_EQ(WithoutPadding("a$<5*/>b$<1>"), "ab");
  // A $ without < and a $< that is never closed are not padding and stay as they are.
  EXPECT_EQ(WithoutPadding("cost $5 $<"), "cost $5 $<");
}

// A caller whose child was killed gives back what the child took, bracketed
// paste included, and ends with its own line.
TEST(EmergencyRestore, WithoutADescriptionAsXtermTakesItBack) {
  EXPECT_EQ(AnsiRestoreBytes(),
            "\033[?1003l\033[?1006;1000l\033[?2004l\033[?1l\033>\033[m\033[?25h\033[?1049l\r\n\033[J");
}

// ---- Code page 437 ----

TEST(Cp437, EveryCodeRoundTripsThroughUnicode) {
  std::set<char32_t> seen;
  // Starts at 1: code 0 shows as a blank, as 32 does, and a character can lead back to one code
  // alone.
  for (int c = 1; c < 256; ++c) {
    const char32_t u = Cp437ToUnicode(static_cast<uint8_t>(c));
    EXPECT_EQ(UnicodeToCp437(u), c) << "code " << c;
    EXPECT_TRUE(seen.insert(u).second) << "code " << c << " shares its character";
  }
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // the euro sign came after the code page
}

TEST(Cp437, GlyphsOfControlCodesLinesAndLetters) {
  // Fixed pairs are needed besides the round trip, which would still pass if two codes had swapped
  // characters.
  const std::map<int, char32_t> known = {
      {1, U'\u263A'},   {7, U'\u2022'},   {13, U'\u266A'},  {24, U'\u2191'},  {31, U'\u25BC'},  {127, U'\u2302'},
      {128, U'\u00C7'}, {130, U'\u00E9'}, {158, U'\u20A7'}, {176, U'\u2591'}, {179, U'\u2502'}, {186, U'\u2551'},
      {196, U'\u2500'}, {201, U'\u2554'}, {205, U'\u2550'}, {218, U'\u250C'}, {219, U'\u2588'}, {224, U'\u03B1'},
      {225, U'\u00DF'}, {230, U'\u00B5'}, {249, U'\u2219'}, {250, U'\u00B7'}, {254, U'\u25A0'}, {255, U'\u00A0'},
  };
  for (const auto& [c, u] : known) EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(c)), u) << "code " << c;
}

TEST(Cp437, AsciiStandInsArePrintable) {
  for (int c = 0; c < 256; ++c) {
    const char a = Cp437ToAscii(static_cast<uint8_t>(c));
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "code " << c;
  }
  EXPECT_EQ(Cp437ToAscii(130), 'e');
  EXPECT_EQ(Cp437ToAscii(196), '-');
  EXPECT_EQ(Cp437ToAscii(186), '|');
  EXPECT_EQ(Cp437ToAscii(201), '+');
}

// The alternate set has one kind of line, so double pieces share the letters of single ones: 201
// and 218 both give l, 205 and 196 both give q.
TEST(NarrowGlyph, LinesUseTheAlternateSetAndTheRestAscii) {
  // clang-format off
  const std::map<int, NarrowGlyph> expected = {
      {218, {'l', true}}, {191, {'k', true}}, {192, {'m', true}}, {217, {'j', true}}, {196, {'q', true}},
      {179, {'x', true}}, {201, {'l', true}}, {187, {'k', true}}, {200, {'m', true}}, {188, {'j', true}},
      {205, {'q', true}}, {186, {'x', true}}, {197, {'n', true}}, {195, {'t', true}}, {180, {'u', true}},
      {194, {'w', true}}, {193, {'v', true}}, {206, {'n', true}}, {219, {'0', true}}, {177, {'a', true}},
      {'A', {'A', false}}, {130, {'e', false}}, {254, {'#', false}}, {32, {' ', false}},
  };
  // clang-format on
  for (const auto& [c, g] : expected) EXPECT_EQ(NarrowGlyphFor(static_cast<uint8_t>(c)), g) << "code " << c;
}

TEST(NarrowGlyph, FrameCharactersComeFromTheAlternateSet) {
  for (int style = 1; style <= 4; ++style)
    for (uint8_t c : FrameChars(style)) EXPECT_TRUE(NarrowGlyphFor(c).Acs) << "style " << style << " code " << int(c);
}

// ---- Colours ----

TEST(Colours, PcOrderBecomesAnsiOrder) {
  // PC colours have blue in bit 0 and red in bit 2, ANSI the reverse, so those bits change places
  // while green and bright stay: 3 (cyan) becomes 6, 9 (light blue) becomes 12.
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiColour(pc), ansi[pc]) << "colour " << pc;
}

// A count between two modes takes the lower one, so 88 colours are used as 16 and 2 as none. A
// request for no colour wins over the count.
TEST(Colours, ModeFollowsColourCountAndNoColor) {
  // clang-format off
  struct Case {
    int colours;
    bool noColour;
    ColourMode mode;
  } cases[] = {
      {-1, false, ColourMode::Monochrome},  {0, false, ColourMode::Monochrome}, {2, false, ColourMode::Monochrome},
      {8, false, ColourMode::Eight},        {16, false, ColourMode::Sixteen},   {88, false, ColourMode::Sixteen},
      {256, false, ColourMode::Palette256}, {0x1000000, false, ColourMode::Direct},
      {256, true, ColourMode::Monochrome},  {8, true, ColourMode::Monochrome},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(ChooseColourMode(c.colours, c.noColour), c.mode) << c.colours;
  EXPECT_FALSE(NoColourRequested(nullptr));
  EXPECT_FALSE(NoColourRequested(""));
  EXPECT_TRUE(NoColourRequested("1"));
}

// The answers start at 16, since the first sixteen entries are often themed by the user. Blue
// 0000AA has 170, nearest to the cube's 175 at level 3, so 16 + 3 = 19; light grey is nearer to
// 168 on the grey ramp, entry 248, than to the cube's 175.
TEST(Colours, PaletteEntriesNearestTheVgaColours) {
  // Worked out against the xterm cube and grey ramp by hand.
  const int nearest[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(TerminalColour(pc, ColourMode::Palette256), nearest[pc]) << "colour " << pc;
    EXPECT_EQ(Nearest256(VgaRgb(pc)), nearest[pc]);
  }
  EXPECT_EQ(VgaRgb(6), 0xAA5500u);  // brown, not dark yellow
  EXPECT_EQ(TerminalColour(1, ColourMode::Direct), 0x0000AA);
  // With direct colour, terminfo still takes the lowest numbers as ANSI colours, so black becomes
  // 0x000008, a blue too dark to tell from it.
  EXPECT_EQ(TerminalColour(0, ColourMode::Direct), 8);  // off the themed ANSI numbers
}

TEST(Colours, AttributeStyles) {
  struct Case {
    uint8_t attr;
    ColourMode mode;
    // Decides what bit 7 means. For 0x9E, true gives background 1 (ANSI 4) and blinking text;
    // false gives background 9 (ANSI 12), which with eight colours falls back to 4.
    bool blink;
    // In order: foreground, background, bold, blink, reverse and a sixth flag for text that must
    // not show. Monochrome names no colours, hence -1; with eight, bold stands in for a bright
    // foreground, so 15 becomes 7 with bold.
    CellStyle style;
  } cases[] = {
      // White on blue.
      {0x1F, ColourMode::Eight, true, {7, 4, true, false, false}},
      {0x1F, ColourMode::Sixteen, true, {15, 4, false, false, false}},
      {0x1F, ColourMode::Palette256, true, {231, 19, false, false, false}},
      {0x1F, ColourMode::Monochrome, true, {-1, -1, true, false, true}},
      // Monochrome: plain, bold, reverse for black on light grey.
      {0x07, ColourMode::Monochrome, true, {-1, -1, false, false, false}},
      {0x0F, ColourMode::Monochrome, true, {-1, -1, true, false, false}},
      {0x70, ColourMode::Monochrome, true, {-1, -1, false, false, true}},
      // Yellow on light blue: the blink bit with blue behind it.
      {0x9E, ColourMode::Sixteen, true, {11, 4, false, true, false}},
      {0x9E, ColourMode::Sixteen, false, {11, 12, false, false, false}},
      {0x9E, ColourMode::Palette256, false, {227, 63, false, false, false}},
      {0x9E, ColourMode::Eight, false, {3, 4, true, false, false}},
      {0x8F, ColourMode::Monochrome, true, {-1, -1, true, true, false}},
      // Monochrome: dark grey on black (the shadow) shows nothing.
      {0x08, ColourMode::Monochrome, true, {-1, -1, false, false, false, true}},
      {0x88, ColourMode::Monochrome, true, {-1, -1, false, false, false, true}},
      {0x08, ColourMode::Eight, true, {0, 0, true, false, false}},
      // Brown stays the VGA's brown.
      {0x06, ColourMode::Palette256, true, {130, 16, false, false, false}},
      {0x06, ColourMode::Eight, true, {3, 0, false, false, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StyleFor(c.attr, c.mode, c.blink), c.style)
        << "attribute " << std::hex << int(c.attr) << " mode " << int(c.mode) << " blink " << c.blink;
}

// ---- Keys ----

TEST(Keys, CursesKeyNumbers) {
  // clang-format off
  const std::pair<int, int> cases[] = {
      {KEY_HOME, 199},      {KEY_END, 207},       {KEY_UP, 200},        {KEY_DOWN, 208},     {KEY_LEFT, 203},
      {KEY_RIGHT, 205},     {KEY_PPAGE, 201},     {KEY_NPAGE, 209},     {KEY_IC, 210},       {KEY_DC, 211},
      {KEY_BTAB, 143},      {KEY_ENTER, 13},      {KEY_BACKSPACE, 8},   {KEY_A1, 199},       {KEY_C1, 207},
      {KEY_A3, 201},        {KEY_C3, 209},        {KEY_B2, NoKey},      {KEY_SHOME, 199},    {KEY_SR, 200},
      {KEY_SLEFT, 203},     {KEY_F(1), 187},      {KEY_F(10), 196},     {KEY_F(11), 139},    {KEY_F(12), 140},
      {KEY_F(13), 212},     {KEY_F(22), 221},     {KEY_F(23), 141},     {KEY_F(24), 142},    {KEY_F(25), 222},
      {KEY_F(36), 144},     {KEY_F(37), NoKey},   {KEY_F(49), 232},     {KEY_F(60), 146},    {KEY_MOUSE, NoKey},
      {KEY_RESIZE, NoKey},  {ScanKeyBase + 16, 144}, {ScanKeyBase + 50, 178}, {ScanKeyBase + 137, 143},
      {ScanKeyBase + 76, NoKey}, {ScanKeyBase + 14, NoKey},
  };
  // clang-format on
  for (const auto& [key, code] : cases) EXPECT_EQ(KeyCodeForKey(key), code) << keyname(key);
}

// curses has no fixed numbers for the modified keys, so they are told by terminfo name. The digit
// is the modifier: 5 is Control, 6 Control with Shift, 3 Alt. Control-Left gives 243 with or
// without Shift, while a name with no PC code gives NoKey.
TEST(Keys, ModifiedGreyKeysByName) {
  const std::pair<const char*, int> cases[] = {
      {"kHOM5", 247},   {"kEND5", 245},  {"kLFT5", 243},  {"kRIT5", 244}, {"kPRV5", 138},
      {"kNXT5", 246},   {"kLFT6", 243},  {"kUP5", NoKey}, {"kUP", 200},   {"kDN", 208},
      {"kHOM3", NoKey}, {"kxIN", NoKey}, {"", NoKey},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(KeyCodeForKeyName(name), code) << name;
}

// Both line ends give Enter's 13, and 127, which many terminals send for Backspace, gives 8. A
// character outside ASCII arrives as its code page 437 code, U+00E9 as 130, and one the code page
// lacks, such as the euro sign, is no key.
TEST(Keys, Characters) {
  const std::pair<char32_t, int> cases[] = {
      {U'a', 97},       {U'A', 65},       {U'1', 49},       {U' ', 32},       {U'\r', 13},
      {U'\n', 13},      {127, 8},         {8, 8},           {U'\t', 9},       {27, 27},
      {1, 1},           {3, BreakKey},    {0, NoKey},       {U'\u00E9', 130}, {U'\u00FC', 129},
      {U'\u00F1', 164}, {U'\u2591', 176}, {U'\u25A0', 254}, {U'\u00A0', 255}, {U'\u20AC', NoKey},
  };
  for (const auto& [wc, code] : cases) EXPECT_EQ(KeyCodeForChar(wc), code) << "U+" << std::hex << int(wc);
}

TEST(Keys, ExtraSequences) {
  // Filled with emplace, which refuses a sequence already there, so the same bytes cannot be given
  // to two keys unnoticed.
  std::map<std::string, int> bound;
  for (const ExtraSequence& e : ExtraSequences())
    EXPECT_TRUE(bound.emplace(std::string(e.Bytes), e.Key).second) << "bound twice: " << e.Bytes.substr(1);
  const auto code = [&](const std::string& bytes) {
    const auto it = bound.find(bytes);
    return it == bound.end() ? NoKey : KeyCodeForKey(it->second);
  };
  for (const char* home : {"\033[H", "\033OH", "\033[1~", "\033[7~"}) EXPECT_EQ(code(home), 199) << home + 1;
  for (const char* end : {"\033[F", "\033OF", "\033[4~", "\033[8~"}) EXPECT_EQ(code(end), 207) << end + 1;
  EXPECT_EQ(code("\033[Z"), 143);
  EXPECT_EQ(code("\033OP"), 187);
  // Alt with a letter: the PC's scan code + 128, for either case.
  const std::string letters = "QWERTYUIOPASDFGHJKLZXCVBNM";
  const int scans[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                       33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  // Q has scan code 16, so ESC Q and ESC q both give 144. ESC O is Alt-O and also the start of ESC
  // O H; the map compares whole sequences, so both can be bound.
  for (size_t i = 0; i < letters.size(); ++i) {
    const char upper = letters[i], lower = static_cast<char>(upper - 'A' + 'a');
    EXPECT_EQ(code(std::string("\033") + upper), scans[i] + 128) << upper;
    EXPECT_EQ(code(std::string("\033") + lower), scans[i] + 128) << lower;
  }
  EXPECT_EQ(code("\0331"), 248);  // Alt-1, scan 120
  // 129 + 128 would be 257, more than a byte holds, so this key has a code outside the rule.
  EXPECT_EQ(code("\0330"), 135);  // Alt-0, scan 129
}

// ---- Mouse ----

TEST(Mouse, CursesEventsBecomeReports) {
  const auto reports = [](mmask_t bstate) { return MouseReportsFor(bstate, 5, 7); };
  EXPECT_EQ(reports(BUTTON1_PRESSED), (std::vector<MouseReport>{{Kind::Press, 1, 5, 7}}));
  EXPECT_EQ(reports(BUTTON1_RELEASED), (std::vector<MouseReport>{{Kind::Release, 1, 5, 7}}));
  EXPECT_EQ(reports(BUTTON3_PRESSED), (std::vector<MouseReport>{{Kind::Press, 3, 5, 7}}));
  // curses may fold a quick press and release into one click event; it is unfolded in that order,
  // as the tracker follows which buttons are down.
  EXPECT_EQ(reports(BUTTON1_CLICKED), (std::vector<MouseReport>{{Kind::Press, 1, 5, 7}, {Kind::Release, 1, 5, 7}}));
  EXPECT_EQ(reports(BUTTON4_PRESSED), (std::vector<MouseReport>{{Kind::WheelUp, 4, 5, 7}}));
  EXPECT_EQ(reports(BUTTON5_PRESSED), (std::vector<MouseReport>{{Kind::WheelDown, 5, 5, 7}}));
  EXPECT_EQ(reports(REPORT_MOUSE_POSITION), (std::vector<MouseReport>{{Kind::Move, 0, 5, 7}}));
  EXPECT_TRUE(reports(BUTTON2_PRESSED).empty());
}

// xterm's first form: button, column and row bytes, each with 32 added and
// the cells counted from 1; motion adds 32 to the button, the wheel 64.
TEST(Mouse, FirstFormReportsFromTheirBytes) {
  using R = std::vector<MouseReport>;
  EXPECT_EQ(X10MouseReports(32, 38, 40), (R{{Kind::Press, 1, 5, 7}}));
  EXPECT_EQ(X10MouseReports(34, 38, 40), (R{{Kind::Press, 3, 5, 7}}));
  EXPECT_EQ(X10MouseReports(33, 38, 40), (R{{Kind::Press, 2, 5, 7}}));  // the middle one, which does nothing
  EXPECT_EQ(X10MouseReports(35, 38, 40), (R{{Kind::Release, 1, 5, 7}, {Kind::Release, 3, 5, 7}}));
  EXPECT_EQ(X10MouseReports(64, 38, 40), (R{{Kind::Move, 0, 5, 7}}));
  EXPECT_EQ(X10MouseReports(67, 38, 40), (R{{Kind::Move, 0, 5, 7}}));  // moved with no button down
  EXPECT_EQ(X10MouseReports(96, 38, 40), (R{{Kind::WheelUp, 4, 5, 7}}));
  EXPECT_EQ(X10MouseReports(97, 38, 40), (R{{Kind::WheelDown, 5, 5, 7}}));
  EXPECT_EQ(X10MouseReports(32 + 16, 38, 40), (R{{Kind::Press, 1, 5, 7}}));  // with Ctrl
  // Far columns: single bytes from 0x80 up, never UTF-8.
  EXPECT_EQ(X10MouseReports(32, 0xC3, 0xA9), (R{{Kind::Press, 1, 0xC3 - 33, 0xA9 - 33}}));
  EXPECT_TRUE(X10MouseReports(32, 32, 40).empty());  // no cell: nothing
}

// Each test gets a fresh tracker. A read measures movement from where the pointer stood when it
// began, so the start position must be fed before BeginRead.
class MouseFixture : public ::testing::Test {
 protected:
  // The pointer starts at (30, 10) and a read begins there.
  void SetUp() override {
    Move(30, 10);
    tracker.BeginRead();
  }
  int Move(int x, int y, int threshold = 2) { return tracker.Feed({Kind::Move, 0, x, y}, threshold, t0); }
  int Button(Kind what, int button, std::chrono::milliseconds at = 0ms) {
    return tracker.Feed({what, button, 30, 10}, 2, t0 + at);
  }

  MouseTracker tracker;
  // Invented time: the tracker is handed a time point with its events, so no test has to sleep.
  const MouseTracker::Clock::time_point t0 = MouseTracker::Clock::time_point{} + 1h;
};

TEST_F(MouseFixture, MovesFromTheParkedPointer) {
  // With threshold 2, up needs 1 cell, down 3, left 2 and right 4; with threshold 1, left needs 1
  // and right 3. Vertical movement is judged first, so (4, -1) is up although it would do for
  // right.
  struct Case {
    int dx, dy, threshold, code;
  } cases[] = {
      {0, -1, 2, 128}, {0, 1, 2, NoKey}, {0, 2, 2, NoKey}, {0, 3, 2, 129},   {-1, 0, 2, NoKey},
      {-2, 0, 2, 130}, {3, 0, 2, NoKey}, {4, 0, 2, 131},   {4, -1, 2, 128},  {-5, 3, 2, 129},
      {-1, 0, 1, 130}, {2, 0, 1, NoKey}, {3, 0, 1, 131},   {0, 0, 2, NoKey},
  };
  for (const Case& c : cases) {
    MouseTracker t;
    t.Feed({Kind::Move, 0, 30, 10}, c.threshold, t0);
    t.BeginRead();
    EXPECT_EQ(t.Feed({Kind::Move, 0, 30 + c.dx, 10 + c.dy}, c.threshold, t0), c.code)
        << "move " << c.dx << "," << c.dy << " threshold " << c.threshold;
  }
}

// Single steps count from the start of the read: 31 to 33 are short of the 4 columns needed, 34 is
// enough. The next read starts from 34, so 35 is one column, and one row up decides.
TEST_F(MouseFixture, MovesAddUpInOneReadAndStartAfreshNext) {
  EXPECT_EQ(Move(31, 10), NoKey);
  EXPECT_EQ(Move(32, 10), NoKey);
  EXPECT_EQ(Move(33, 10), NoKey);
  EXPECT_EQ(Move(34, 10), 131);
  tracker.BeginRead();
  EXPECT_EQ(Move(35, 10), NoKey);
  EXPECT_EQ(Move(35, 9), 128);
}

// The repeat too stops while both are down. The code for the right button, 132, then comes from
// the release of the left, which makes it the one button held.
TEST_F(MouseFixture, ButtonsAloneGiveCodesTogetherNothing) {
  EXPECT_EQ(Button(Kind::Press, 1), 133);
  EXPECT_EQ(Button(Kind::Press, 3, 10ms), NoKey);  // both down
  EXPECT_FALSE(tracker.RepeatAt());
  EXPECT_EQ(Button(Kind::Release, 1, 20ms), 132);  // the right one is now alone
  EXPECT_EQ(Button(Kind::Release, 3, 30ms), NoKey);
  EXPECT_EQ(tracker.Feed({Kind::WheelUp, 4, 30, 10}, 2, t0), 128);
  EXPECT_EQ(tracker.Feed({Kind::WheelDown, 5, 30, 10}, 2, t0), 129);
}

TEST_F(MouseFixture, HeldButtonRepeatsAfterTheDebounceTime) {
  EXPECT_EQ(Button(Kind::Press, 1), 133);
  ASSERT_TRUE(tracker.RepeatAt());
  EXPECT_EQ(*tracker.RepeatAt(), t0 + MouseTracker::RepeatDelay);
  EXPECT_EQ(tracker.Repeat(t0 + 199ms), NoKey);
  EXPECT_EQ(tracker.Repeat(t0 + 200ms), 133);
  // The next repeat is set 200 ms after the last; the release at 300 ms cancels it, so even a late
  // call gives nothing.
  EXPECT_EQ(*tracker.RepeatAt(), t0 + 400ms);
  EXPECT_EQ(Button(Kind::Release, 1, 300ms), NoKey);
  EXPECT_FALSE(tracker.RepeatAt());
  EXPECT_EQ(tracker.Repeat(t0 + 1s), NoKey);
}

// The press at 100 ms is too close to the code given at 0 to count, yet the button is held, so the
// repeat due at 200 ms fires. At 500 ms the last code is 300 ms old and a press counts again.
TEST_F(MouseFixture, QuickSecondPressSwallowedButStillHeld) {
  EXPECT_EQ(Button(Kind::Press, 1), 133);
  EXPECT_EQ(Button(Kind::Release, 1, 50ms), NoKey);
  EXPECT_EQ(Button(Kind::Press, 1, 100ms), NoKey);
  EXPECT_EQ(tracker.Repeat(t0 + 200ms), 133);
  EXPECT_EQ(Button(Kind::Release, 1, 250ms), NoKey);
  EXPECT_EQ(Button(Kind::Press, 1, 500ms), 133);
}

// ---- Signals and the exit report ----

using testsupport::InChild;

// In a child, as every test of the handlers: what a signal records lasts as
// long as the process.
TEST(Signals, RecordedFirstOneWinsAndWakeTheWait) {
  const auto [out, status] = InChild([] {
    InstallSignalHandlers();
    InstallSignalHandlers();  // a second call changes nothing
    DrainSignalWake();
    // raise returns after the handler has run, so the results need no waiting: TERM is recorded
    // first and INT does not replace it.
    raise(SIGTERM);
    raise(SIGINT);
    char b;
    const ssize_t woken = read(SignalWakeFd(), &b, 1);
    DrainSignalWake();
    const ssize_t drained = read(SignalWakeFd(), &b, 1);  // drained and non-blocking
    // TakeResize clears what it reports: 0 before the signal, 1 after it, 0 when asked again.
    const bool before = TakeResize();
    raise(SIGWINCH);
    const bool resized = TakeResize(), again = TakeResize();
    std::printf("%d %zd %zd %d %d %d", PendingSignal(), woken, drained, before, resized, again);
    std::fflush(stdout);
  });
  EXPECT_EQ(out, std::to_string(SIGTERM) + " 1 -1 0 1 0");
  EXPECT_EQ(status, 0);
}

TEST(Signals, FatalSignalGivesTheTerminalBackThenDies) {
  const auto [out, status] = InChild([] {
    InstallSignalHandlers();
    SetEmergencyRestore("<restored>", nullptr);
    // The handler writes the restore, and the process must still die of SIGSEGV, so that whoever
    // waits for it learns the real cause.
    raise(SIGSEGV);
  });
  EXPECT_EQ(out, "<restored>");
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
}

TEST(Signals, UncaughtExceptionGivesTheTerminalBackOnce) {
  const auto [out, status] = InChild([] {
    InstallSignalHandlers();
    SetEmergencyRestore("<restored>", nullptr);
    // Out of the test framework's reach; terminate, then abort: two chances,
    // one restore.
    std::thread([] { throw std::runtime_error("uncaught"); }).join();
  });
  EXPECT_EQ(out, "<restored>");
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
}

// The runtime's "terminate called" line lands on the shell's screen, not on
// the program's, which would wipe it.
TEST(Signals, TerminateGivesTheTerminalBackBeforeTheRuntimeSpeaks) {
  const auto [out, status] = InChild(
      [] {
        InstallSignalHandlers();
        SetEmergencyRestore("<restored>", nullptr);
        std::terminate();
      },
      true);
  // The runtime writes to stderr, so the order can be seen because both streams land in the one
  // output here. abort raises SIGABRT afterwards, and the restore must not come a second time.
  const size_t restored = out.find("<restored>"), words = out.find("terminate called");
  ASSERT_NE(restored, std::string::npos) << out;
  ASSERT_NE(words, std::string::npos) << out;
  EXPECT_LT(restored, words) << out;
  EXPECT_EQ(out.find("<restored>", restored + 1), std::string::npos) << out;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
}

// Whether pid is asleep inside the handler of sig, which blocks sig while it
// runs; polled, as the child gives no sign of its own from there.
bool AsleepInHandler(pid_t pid, int sig) {
  for (int i = 0; i < 1000; ++i) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line, state;
    unsigned long long blocked = 0;
    while (std::getline(status, line)) {
      if (line.starts_with("State:")) state = line.substr(6);
      if (line.starts_with("SigBlk:")) blocked = std::stoull(line.substr(7), nullptr, 16);
    }
    // Both are needed: asleep alone may be before the handler, blocked alone may be before the
    // write stalls. Signal n is bit n - 1 of the hexadecimal mask, so SIGUSR1, number 10 on common
    // Linux machines, is bit 9.
    if (state.find('S') != std::string::npos && (blocked >> (sig - 1) & 1)) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// A second signal while the restore is being written waits for it: the
// write is held up by a full pipe, and the second signal comes meanwhile.
TEST(Signals, SecondSignalCannotCutTheRestoreShort) {
  static const std::string restore(400, 'R');
  const auto [got, status] = InChild(
      [] {
        InstallSignalHandlers();
        SetEmergencyRestore(restore, nullptr);
        // Non-blocking while filling, so the loop ends with an error once the pipe is full;
        // blocking again afterwards, so the restore sleeps in its write instead of failing.
        fcntl(STDOUT_FILENO, F_SETFL, O_NONBLOCK);
        const std::string filler(4096, 'f');
        while (write(STDOUT_FILENO, filler.data(), filler.size()) > 0) {
        }
        fcntl(STDOUT_FILENO, F_SETFL, 0);
        raise(SIGUSR1);
      },
      false,
      [](pid_t pid) {
        // Relies on the pipe not being emptied before this has run, for a drained pipe would let
        // the write finish and the second signal come too late.
        EXPECT_TRUE(AsleepInHandler(pid, SIGUSR1)) << "the child never blocked in its restore";
        kill(pid, SIGUSR2);
      });
  // The filler comes first, so just the end is compared; the 400 bytes must be whole, and the
  // first signal, not the second, must be the cause of death.
  EXPECT_TRUE(got.ends_with(restore)) << "restore cut short";
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGUSR1);
}

// How sig ends a child that has done nothing about it: 0 when it does not.
int DefaultEnd(int sig) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Many children die here of signals that may dump core; a limit of 0 keeps core files from
    // being left behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    EndBySignal(sig);
  }
  int status = 0;
  // Without WUNTRACED a child stopped by SIGTSTP or its like would not be reported and the wait
  // would hang. It cannot be left stopped either, so it is killed and waited for once more.
  waitpid(pid, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return 0;
  }
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Every signal that ends a process by default and that a handler can be
// installed for (all but KILL and the C library's own) is found by trying
// each number, not from a list: the terminal is given back before it ends
// the program, or it is recorded for the normal end, or (PIPE, XFSZ) it is
// ignored and the failing write reports.
TEST(Signals, EverySignalThatWouldEndTheProgramGivesTheTerminalBackFirst) {
  static int raised;
  int tried = 0;
  for (raised = 1; raised <= SIGRTMAX; ++raised) {
    struct sigaction current {};
    if (raised == SIGKILL || sigaction(raised, nullptr, &current) != 0) continue;
    // Leaves out signals that are ignored by default or stop the process, such as SIGCHLD and
    // SIGTSTP.
    if (DefaultEnd(raised) != raised) continue;
    ++tried;
    const auto [out, status] = InChild([] {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      InstallSignalHandlers();
      SetEmergencyRestore("<restored>", nullptr);
      raise(raised);
      std::printf("went on, %d pending", PendingSignal());
      std::fflush(stdout);
    });
    const std::string name = sigabbrev_np(raised) ? sigabbrev_np(raised) : "RTMIN+" + std::to_string(raised - SIGRTMIN);
    if (raised == SIGINT || raised == SIGTERM || raised == SIGHUP) {
      EXPECT_EQ(out, "went on, " + std::to_string(raised) + " pending") << name;
    } else if (raised == SIGPIPE || raised == SIGXFSZ) {
      EXPECT_EQ(out, "went on, 0 pending") << name;
    } else {
      EXPECT_EQ(out, "<restored>") << name;
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == raised) << name << ": " << status;
    }
  }
  // Guards against a search that finds nothing and so passes: with real-time signals 34 to 64, at
  // least 50 must have been tried.
  EXPECT_GE(tried, 20 + SIGRTMAX - SIGRTMIN) << "too few signals found: the search sees nothing";
}

// A signal that comes while a write is held does not end the program when
// the hold ends, but waits for it to report, as SIGTERM does.
TEST(Signals, SignalsHeldOverAWriteAreRecordedNotFatal) {
  for (const int sig : {SIGUSR1, SIGQUIT, SIGRTMIN + 5, SIGALRM, SIGTERM}) {
    static int raised;
    raised = sig;
    const auto [out, status] = InChild([] {
      InstallSignalHandlers();
      SetEmergencyRestore("<restored>", nullptr);
      HoldSignals(true);
      // Stays pending until the hold ends. Without a hold the first four would end the child, as
      // the test above shows.
      raise(raised);
      HoldSignals(false);
      std::printf("went on, %d pending", PendingSignal());
      std::fflush(stdout);
    });
    EXPECT_EQ(out, "went on, " + std::to_string(sig) + " pending") << sig;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << sig << ": " << status;
  }
}

TEST(Signals, HoldsNest) {
  const auto [out, status] = InChild([] {
    InstallSignalHandlers();
    HoldSignals(true);
    HoldSignals(true);
    raise(SIGTERM);
    HoldSignals(false);
    // One of two holds is still on, so TERM has not arrived and 0 is printed; the next release
    // lets it in.
    std::printf("%d ", PendingSignal());
    HoldSignals(false);
    std::printf("%d ", PendingSignal());
    HoldSignals(false);  // unmatched: changes nothing
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    std::printf("%d", sigismember(&mask, SIGINT));
    std::fflush(stdout);
  });
  EXPECT_EQ(out, "0 " + std::to_string(SIGTERM) + " 0");
  EXPECT_EQ(status, 0);
}

TEST(Signals, NothingIsWrittenOnceTheTerminalIsBack) {
  const auto [out, status] = InChild([] {
    InstallSignalHandlers();
    SetEmergencyRestore("<restored>", nullptr);
    // After a normal end the terminal is the shell's again, and a late restore would disturb what
    // it shows.
    ClearEmergencyRestore();
    raise(SIGABRT);
  });
  EXPECT_EQ(out, "");
  EXPECT_TRUE(WIFSIGNALED(status));
}

TEST(ExitReport, WithoutATerminalAnEmptyLineThenTheLine) {
  const auto [out, status] = InChild([] { WriteExitReport("VOK.EXE Not Found "); });
  EXPECT_EQ(out, "\nVOK.EXE Not Found \n");
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace kit
