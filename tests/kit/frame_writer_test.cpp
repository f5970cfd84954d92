// The frame writer's bytes, played on a model of the terminals' common
// language (model_terminal.h): whatever the writer chooses to send, the
// model must end up showing the screen. Strings come from the real terminfo
// entries.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kit/frame_writer.h"
#include "kit/terminal_probe.h"
#include "kit/terminal_strings.h"
#include "model_terminal.h"
#include "screen_text.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
// term.h defines capability names as macros.
#undef lines
#undef columns

namespace kit {
namespace {

std::string Tiparm(const std::string& cap, int a, int b) {
  const char* s = tiparm(cap.c_str(), a, b);
  return s ? s : "";
}

std::string Utf8(char32_t u) {
  std::string s;
  text::AppendUtf8(s, u);
  return s;
}

// A writer for a terminal's real entry, told that the terminal takes UTF-8,
// in the richest colours the entry has, on 25 rows of 80.
struct EntryWriter {
  explicit EntryWriter(const char* term, bool newlineReturns = true)
      : caps(Utf8Capabilities(term)),
        mode(ChooseColourMode(caps.Colours, false)),
        strings(Strings(caps, mode, newlineReturns)),
        writer(strings, mode, caps.Blink, GlyphsFor(caps)) {
    writer.Resize(25, 80);
  }

  static Capabilities Utf8Capabilities(const char* term) {
    Capabilities c = ReadCapabilities(term);
    c.Utf8 = true;
    return c;
  }
  static TerminalStrings Strings(const Capabilities& c, ColourMode mode, bool newlineReturns) {
    TerminalStrings s = PrepareStrings(c, mode, Tiparm);
    if (newlineReturns) s.NewlineReturns = s.Cud1IsNewline;
    return s;
  }

  Capabilities caps;
  ColourMode mode;
  TerminalStrings strings;
  FrameWriter writer;
};

struct WriterCase {
  const char* Term;
  ColourMode Mode;
  bool Utf8;
};

class FrameWriterPlayed : public ::testing::TestWithParam<WriterCase> {
 protected:
  void SetUp() override {
    const WriterCase& c = GetParam();
    caps_ = ReadCapabilities(c.Term);
    ASSERT_TRUE(caps_.Known);
    caps_.Utf8 = c.Utf8;
    strings_ = PrepareStrings(caps_, c.Mode, Tiparm);
    strings_.NewlineReturns = strings_.Cud1IsNewline;
    glyphs_ = GlyphsFor(caps_);
  }

  // Whether the model shows every cell of the screen as it should look.
  ::testing::AssertionResult ShowsScreen(const model::Terminal& m, const Screen& screen) const {
    const ColourMode mode = GetParam().Mode;
    // A terminal that scrolls on writing the bottom right cell and cannot
    // insert one keeps its own there (pcansi).
    const bool cornerLeft = caps_.AutoMargin && !caps_.EatNewline && strings_.Ich1.empty() && !strings_.Ich.Usable &&
                            (strings_.Smir.empty() || strings_.Rmir.empty());
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < ScreenColumns; ++x) {
        if (cornerLeft && y == 24 && x == ScreenColumns - 1) continue;
        const Cell c = screen.Row(y + 1)[x];
        const CellStyle st = StyleFor(c.Attr, mode, caps_.Blink);
        const Glyph g = st.Invisible ? Glyph{} : glyphs_[c.Ch];
        const std::string ch = g.Utf8 ? Utf8(g.Ch) : std::string(1, static_cast<char>(g.Ch));
        const model::Cell want{ch, g.AltCharset, {st.Fg, st.Bg, st.Bold, st.Blink, st.Reverse}};
        const model::Cell& shown = m.At(y, x);
        if (!(model::Shows(shown) == model::Shows(want)))
          return ::testing::AssertionFailure()
                 << "row " << y + 1 << " column " << x + 1 << ": shows '" << shown.Ch << "' fg " << shown.L.Fg << " bg "
                 << shown.L.Bg << ", should be '" << want.Ch << "' fg " << want.L.Fg << " bg " << want.L.Bg;
      }
    return ::testing::AssertionSuccess();
  }

  Capabilities caps_;
  TerminalStrings strings_;
  GlyphTable glyphs_;
};

// Random windows, texts and colours, frame after frame, a cursor that
// comes and goes: the model ends every frame showing the screen, its cursor
// on the focus or the visible cursor.
TEST_P(FrameWriterPlayed, EveryFrameLeavesTheScreenShown) {
  FrameWriter w(strings_, GetParam().Mode, caps_.Blink, glyphs_);
  w.Resize(25, 80);
  // Outside UTF-8 the model is an 8-bit terminal: a character sent as two
  // bytes shows as two.
  model::Terminal m(25, 80, caps_.BackgroundErase, !caps_.AutoMargin || caps_.EatNewline, !GetParam().Utf8);
  Screen screen;
  std::mt19937 rng(7);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  screen.Clear(0x17);
  for (int frame = 0; frame < 300; ++frame) {
    switch (pick(0, 5)) {
      case 0:
        screen.DrawFilledFrame(pick(1, 60), pick(1, 15), pick(61, 80), pick(16, 25), pick(0, 15), pick(0, 7),
                               pick(1, 2));
        break;
      case 1: screen.PutText(pick(1, 80), pick(1, 25), pick(0, 15), pick(0, 15), "Colour \x10 List"); break;
      case 2: screen.FillArea(pick(1, 80), pick(1, 25), pick(1, 80), pick(1, 25), pick(0, 15), pick(0, 7)); break;
      case 3:
        screen.PutChar(pick(1, 80), pick(1, 25), pick(0, 15), pick(0, 15), static_cast<uint8_t>(pick(0, 255)));
        break;
      case 4: screen.Clear(static_cast<uint8_t>(pick(0, 255))); break;
      default: break;  // an unchanged frame
    }
    const bool cursor = pick(0, 3) == 0;
    if (cursor)
      screen.SetCursorShape(6, 7), screen.SetCursor(pick(1, 80), pick(1, 25));
    else
      screen.HideCursor(), screen.SetFocus(pick(1, 80), pick(1, 25));
    std::string out;
    w.Frame(screen, out);
    m.Play(out);
    ASSERT_TRUE(ShowsScreen(m, screen)) << "frame " << frame;
    const int wantY = (cursor ? screen.CursorY() : screen.FocusY()) - 1;
    const int wantX = (cursor ? screen.CursorX() : screen.FocusX()) - 1;
    ASSERT_EQ(m.Y(), wantY) << "frame " << frame;
    ASSERT_EQ(m.X(), wantX) << "frame " << frame;
    std::string again;
    w.Frame(screen, again);
    ASSERT_EQ(again, "") << "an unchanged screen sends bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, FrameWriterPlayed,
    ::testing::Values(WriterCase{"xterm-256color", ColourMode::Palette256, true},
                      WriterCase{"xterm", ColourMode::Eight, false}, WriterCase{"screen", ColourMode::Eight, true},
                      WriterCase{"linux", ColourMode::Eight, false}, WriterCase{"ansi", ColourMode::Eight, true},
                      // The C locale: the PC console's line-drawing bytes, the
                      // line-drawing sets of ASCII letters.
                      WriterCase{"ansi", ColourMode::Eight, false}, WriterCase{"pcansi", ColourMode::Eight, false},
                      WriterCase{"vt100", ColourMode::Monochrome, false},
                      WriterCase{"xterm-256color", ColourMode::Monochrome, true}),
    [](const auto& p) {
      std::string n = std::string(p.param.Term) + "_" + std::to_string(static_cast<int>(p.param.Mode)) +
                      (p.param.Utf8 ? "_utf8" : "_narrow");
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// What one change costs: the bytes for a small edit of a drawn screen.
struct EditCase {
  const char* Name;
  const char* Term;
  void (*Edit)(Screen&);
  const char* Bytes;
};

const EditCase kEdits[] = {
    // Only the foreground differs: only setaf is sent.
    {"ForegroundOnly", "xterm-256color", [](Screen& s) { s.PutText(10, 5, 14, 1, "x"); }, "\033[5;10H\033[38;5;227mx"},
    // Only the background differs.
    {"BackgroundOnly", "xterm-256color", [](Screen& s) { s.PutText(10, 5, 7, 4, " "); }, "\033[5;10H\033[48;5;124m "},
    // Two cells apart on a row of the same look: the cell between is
    // written again rather than moved over.
    {"OverUnchangedCell", "xterm-256color",
     [](Screen& s) {
       s.PutText(10, 5, 7, 1, "a");
       s.PutText(12, 5, 7, 1, "b");
     },
     "\033[5;10Ha b"},
    // Far apart: an absolute move; one row down, same column: a relative one.
    {"FarApart", "xterm-256color",
     [](Screen& s) {
       s.PutText(10, 5, 7, 1, "a");
       s.PutText(70, 5, 7, 1, "b");
       s.PutText(71, 6, 7, 1, "c");
     },
     "\033[5;10Ha\033[59Cb\033[1Bc"},
    // The rest of the line blanked in another colour: erased where the
    // terminal erases in colour, written out where it does not.
    {"EraseWithBce", "xterm-256color", [](Screen& s) { s.FillArea(40, 5, 80, 5, 7, 2); },
     "\033[5;40H\033[48;5;34m\033[K"},
    // Within the line: erased by a count where the terminal can, the
    // cursor moved on by the next change; a run of one character repeated.
    {"EraseCharsWithBce", "xterm-256color", [](Screen& s) { s.FillArea(20, 5, 40, 5, 7, 2); },
     "\033[5;20H\033[48;5;34m\033[21X"},
    {"RepeatedCharacter", "xterm-256color", [](Screen& s) { s.PutText(10, 5, 14, 1, "=========="); },
     "\033[5;10H\033[38;5;227m=\033[9b"},
    {"NoRepeatWithoutRep", "screen", [](Screen& s) { s.PutText(10, 5, 14, 1, "=========="); },
     "\033[5;10H\033[1;33m=========="},
    {"NoEraseWithoutBce", "screen", [](Screen& s) { s.FillArea(76, 5, 80, 5, 7, 2); }, "\033[5;76H\033[42m     "},
};

class FrameWriterEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(FrameWriterEdit, SendsOnlyWhatChanged) {
  const EditCase& c = GetParam();
  EntryWriter e(c.Term);
  FrameWriter& w = e.writer;
  Screen screen;
  screen.Clear(0x17);
  screen.HideCursor();
  std::string out;
  w.Frame(screen, out);
  c.Edit(screen);
  out.clear();
  w.Frame(screen, out);
  EXPECT_EQ(out, c.Bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameWriterEdit, ::testing::ValuesIn(kEdits),
                         [](const auto& p) { return std::string(p.param.Name); });

// The cursor moved and nothing else: the bytes of the cheapest move, as
// the terminfo entries give them (infocmp -1; padding is not sent). Rows
// and columns count from 1; the cells between are blanks in the pen in
// effect, so that writing them again is a way right.
struct MoveCase {
  const char* Term;
  int FromRow, FromColumn, ToRow, ToColumn;
  const char* Bytes;
};

const MoveCase kMoves[] = {
    // xterm-256color: cuu1=\E[A cuu=\E[%p1%dA cud=\E[%p1%dB cud1=\n cuf=\E[%p1%dC
    // cub1=^H cub=\E[%p1%dD cr=\r hpa=\E[%i%p1%dG vpa=\E[%i%p1%dd home=\E[H
    {"xterm-256color", 11, 21, 10, 21, "\033[A"},     // cuu1 (3) over cuu (4)
    {"xterm-256color", 11, 21, 8, 21, "\033[3A"},     // cuu (4); cuu1 is one row only; vpa ties
    {"xterm-256color", 11, 21, 12, 21, "\033[1B"},    // cud (4) over vpa (5) and a newline and cuf (7)
    {"xterm-256color", 6, 21, 18, 21, "\033[12B"},    // cud ties vpa (5): the first found
    {"xterm-256color", 11, 21, 12, 1, "\n"},          // a newline returns too
    {"xterm-256color", 11, 21, 12, 4, "\n\033[3C"},   // newline then cuf (6) under cup (7)
    {"xterm-256color", 11, 21, 11, 19, "\b\b"},       // cub1 twice (2)
    {"xterm-256color", 11, 21, 11, 11, "\033[10D"},   // cub ties hpa (5)
    {"xterm-256color", 11, 21, 11, 1, "\r"},          // cr
    {"xterm-256color", 11, 21, 11, 24, "   "},        // the three blanks again (3) under cuf (4)
    {"xterm-256color", 11, 21, 11, 51, "\033[30C"},   // cuf; too far to write again
    {"xterm-256color", 11, 21, 3, 71, "\033[3;71H"},  // cup
    {"xterm-256color", 11, 21, 1, 1, "\033[H"},       // home
    // screen: cuu1=\EM
    {"screen", 11, 21, 10, 21, "\033M"},
    {"screen", 11, 21, 9, 21, "\033[2A"},
    // vt100: no hpa, no vpa; cuu1=\E[A$<2> cup=\E[%i%p1%d;%p2%dH$<5>
    {"vt100", 11, 21, 10, 21, "\033[A"},
    {"vt100", 11, 21, 5, 21, "\033[6A"},
    {"vt100", 11, 41, 11, 21, "\033[20D"},
    {"vt100", 11, 21, 20, 60, "\033[20;60H"},
    // ansi: cud1=\E[B, no newline to go down by; cub1=\E[D
    {"ansi", 11, 21, 12, 1, "\033[12;1H"},
    {"ansi", 11, 21, 11, 19, "\033[2D"},  // cub (4) over cub1 twice (6)
    {"ansi", 11, 21, 12, 21, "\033[1B"},
    // linux: as xterm
    {"linux", 11, 21, 10, 21, "\033[A"},
    {"linux", 11, 21, 21, 21, "\033[10B"},
};

TEST(FrameWriterMoves, TheCheapestMoveOfTheTerminal) {
  for (const MoveCase& c : kMoves) {
    const std::string what = std::string(c.Term) + " from " + std::to_string(c.FromRow) + "," +
                             std::to_string(c.FromColumn) + " to " + std::to_string(c.ToRow) + "," +
                             std::to_string(c.ToColumn);
    EntryWriter e(c.Term);
    const Capabilities& caps = e.caps;
    ASSERT_TRUE(caps.Known) << what;
    FrameWriter& w = e.writer;
    model::Terminal m(25, 80, caps.BackgroundErase, !caps.AutoMargin || caps.EatNewline);
    Screen screen;
    screen.Clear(0x17);
    screen.SetCursorShape(6, 7);
    screen.SetCursor(c.FromColumn, c.FromRow);
    std::string out;
    w.Frame(screen, out);
    m.Play(out);
    screen.SetCursor(c.ToColumn, c.ToRow);
    out.clear();
    w.Frame(screen, out);
    EXPECT_EQ(out, c.Bytes) << what;
    m.Play(out);
    EXPECT_EQ(m.Y(), c.ToRow - 1) << what;
    EXPECT_EQ(m.X(), c.ToColumn - 1) << what;
  }
}

// The notice after a frame in colour: drawn in the terminal's own colours,
// the frame's ended first.
TEST(FrameWriterNotice, EndsTheFramesColours) {
  EntryWriter e("xterm-256color", false);
  FrameWriter& w = e.writer;
  model::Terminal m(25, 80, e.caps.BackgroundErase, true);
  Screen screen;
  screen.Clear(0x1E);
  screen.HideCursor();
  std::string out;
  w.Frame(screen, out);
  w.Notice({{2, 3, "Too small"}}, out);
  m.Play(out);
  EXPECT_EQ(m.At(2, 3).Ch, "T");
  EXPECT_EQ(m.At(2, 3).L, model::Look{});
  EXPECT_EQ(m.At(0, 0).L, model::Look{});
}

// Templates learnt from the strings' formatting, and refused where the
// numbers are no plain decimals.
TEST(LearnTemplate, DecimalsBetweenFixedText) {
  const NumberTemplate cup = LearnTemplate("\033[%i%p1%d;%p2%dH", 2, Tiparm);
  ASSERT_TRUE(cup.Usable);
  std::string s;
  cup.AppendTo(s, 24, 0);
  EXPECT_EQ(s, "\033[25;1H");
  EXPECT_EQ(cup.Cost(24, 0), s.size());
  const NumberTemplate padded = LearnTemplate("\033[%p1%dC$<5>", 1, Tiparm);
  ASSERT_TRUE(padded.Usable);
  EXPECT_EQ(padded.Text[1], "C");
  // A character-coded address (the VT52's) is no decimal.
  EXPECT_FALSE(LearnTemplate("\033Y%p1%' '%+%c%p2%' '%+%c", 2, Tiparm).Usable);
  EXPECT_FALSE(LearnTemplate("", 1, Tiparm).Usable);
}

}  // namespace
}  // namespace kit
