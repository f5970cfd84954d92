// The frame writer's bytes, played on a small model of the terminals'
// common language: whatever the writer chooses to send, the model must end
// up showing the screen. Strings come from the real terminfo entries.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kit/frame_writer.h"
#include "kit/terminal_probe.h"
#include "kit/terminal_strings.h"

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

// Cells as a terminal shows them, and the state it draws with.
class ModelTerminal {
 public:
  struct Shown {
    char32_t Ch = ' ';
    bool Acs = false;
    int Fg = -1, Bg = -1;
    bool Bold = false, Blink = false, Reverse = false;
  };

  ModelTerminal(int lines, int cols, bool bce)
      : lines_(lines), cols_(cols), bce_(bce), cells_(static_cast<size_t>(lines * cols)) {}

  void Play(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if (c == 033) {
        i = Escape(bytes, i + 1);
      } else if (c == '\b') {
        x_ = std::max(x_ - 1, 0), ++i;
      } else if (c == '\r') {
        x_ = 0, ++i;
      } else if (c == '\n') {  // as a tty that returns on newline sends it
        x_ = 0, y_ = std::min(y_ + 1, lines_ - 1), ++i;
      } else if (c == 016 || c == 017) {
        shifted_ = c == 016, ++i;
      } else {
        char32_t u = c;
        size_t n = 1;
        if (c >= 0xF0)
          u = c & 7, n = 4;
        else if (c >= 0xE0)
          u = c & 15, n = 3;
        else if (c >= 0xC0)
          u = c & 31, n = 2;
        for (size_t k = 1; k < n; ++k) u = (u << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        i += n;
        Print(u);
      }
    }
  }

  const Shown& At(int y, int x) const {
    return cells_[static_cast<size_t>(y) * static_cast<size_t>(cols_) + static_cast<size_t>(x)];
  }
  int Y() const { return y_; }
  int X() const { return x_; }

 private:
  void Print(char32_t u) {
    last_ = u;
    if (pendingWrap_) x_ = 0, y_ = std::min(y_ + 1, lines_ - 1), pendingWrap_ = false;
    Shown& s = cells_[static_cast<size_t>(y_) * static_cast<size_t>(cols_) + static_cast<size_t>(x_)];
    s = pen_;
    s.Ch = u;
    s.Acs = g0Acs_ != shifted_ && u < 128 && (g0Acs_ || shifted_);
    if (x_ == cols_ - 1)
      pendingWrap_ = true;
    else
      ++x_;
  }

  void Erase(int from, int to) {
    Shown blank;
    if (bce_) blank.Bg = pen_.Bg;
    for (int i = from; i < to; ++i) cells_[static_cast<size_t>(i)] = blank;
  }

  size_t Escape(const std::string& b, size_t i) {
    pendingWrap_ = false;
    if (b[i] == '(') {
      g0Acs_ = b[i + 1] == '0';
      return i + 2;
    }
    if (b[i] == ')') return i + 2;
    if (b[i] == 'M') {
      y_ = std::max(y_ - 1, 0);
      return i + 1;
    }
    if (b[i] != '[') return i + 1;  // keypad modes
    ++i;
    const bool priv = b[i] == '?';
    if (priv) ++i;
    std::vector<int> p{0};
    for (; std::isdigit(static_cast<unsigned char>(b[i])) || b[i] == ';'; ++i)
      if (b[i] == ';')
        p.push_back(0);
      else
        p.back() = p.back() * 10 + (b[i] - '0');
    const char f = b[i];
    if (priv) return i + 1;
    const int n = std::max(p[0], 1);
    switch (f) {
      case 'H': y_ = std::max(p[0], 1) - 1, x_ = (p.size() > 1 ? std::max(p[1], 1) : 1) - 1; break;
      case 'A': y_ = std::max(y_ - n, 0); break;
      case 'B': y_ = std::min(y_ + n, lines_ - 1); break;
      case 'C': x_ = std::min(x_ + n, cols_ - 1); break;
      case 'D': x_ = std::max(x_ - n, 0); break;
      case 'G': x_ = n - 1; break;
      case 'd': y_ = n - 1; break;
      case 'K': Erase(y_ * cols_ + x_, (y_ + 1) * cols_); break;
      case 'J': Erase(p[0] == 2 ? 0 : y_ * cols_ + x_, lines_ * cols_); break;
      case 'X': Erase(y_ * cols_ + x_, y_ * cols_ + std::min(x_ + n, cols_)); break;
      case 'b':
        for (int k = 0; k < n; ++k) Print(last_);
        break;
      case 'm': Sgr(p); break;
      default: break;
    }
    return i + 1;
  }

  void Sgr(const std::vector<int>& p) {
    for (size_t k = 0; k < p.size(); ++k) {
      const int v = p[k];
      if (v == 0)
        pen_ = Shown{};
      else if (v == 1)
        pen_.Bold = true;
      else if (v == 5)
        pen_.Blink = true;
      else if (v == 7)
        pen_.Reverse = true;
      else if (v >= 30 && v <= 37)
        pen_.Fg = v - 30;
      else if (v >= 40 && v <= 47)
        pen_.Bg = v - 40;
      else if (v >= 90 && v <= 97)
        pen_.Fg = v - 82;
      else if (v >= 100 && v <= 107)
        pen_.Bg = v - 92;
      else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
        (v == 38 ? pen_.Fg : pen_.Bg) = p[k + 2];
        k += 2;
      }
    }
  }

  int lines_, cols_;
  bool bce_;
  std::vector<Shown> cells_;
  Shown pen_;
  int y_ = 0, x_ = 0;
  bool pendingWrap_ = false, g0Acs_ = false, shifted_ = false;
  char32_t last_ = ' ';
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
  ::testing::AssertionResult ShowsScreen(const ModelTerminal& m, const Screen& screen) const {
    const ColourMode mode = GetParam().Mode;
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < ScreenColumns; ++x) {
        const Cell c = screen.Row(y + 1)[x];
        const CellStyle st = StyleFor(c.Attr, mode, caps_.Blink);
        const Glyph g = st.Invisible ? Glyph{} : glyphs_[c.Ch];
        const ModelTerminal::Shown& s = m.At(y, x);
        const bool blank = g.Ch == ' ' && !g.AltCharset;
        bool same = s.Ch == g.Ch && s.Acs == g.AltCharset && s.Bg == st.Bg && s.Reverse == st.Reverse;
        if (!blank) same = same && s.Fg == st.Fg && s.Bold == st.Bold && s.Blink == st.Blink;
        if (!same)
          return ::testing::AssertionFailure()
                 << "row " << y + 1 << " column " << x + 1 << ": shows " << static_cast<int>(s.Ch) << " fg " << s.Fg
                 << " bg " << s.Bg << ", should be " << static_cast<int>(g.Ch) << " fg " << st.Fg << " bg " << st.Bg;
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
  ModelTerminal m(25, 80, caps_.BackgroundErase);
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

INSTANTIATE_TEST_SUITE_P(Terminals, FrameWriterPlayed,
                         ::testing::Values(WriterCase{"xterm-256color", ColourMode::Palette256, true},
                                           WriterCase{"xterm", ColourMode::Eight, false},
                                           WriterCase{"screen", ColourMode::Eight, true},
                                           WriterCase{"linux", ColourMode::Eight, false},
                                           WriterCase{"xterm-256color", ColourMode::Monochrome, true}),
                         [](const auto& p) {
                           std::string n = std::string(p.param.Term) + "_" +
                                           std::to_string(static_cast<int>(p.param.Mode)) +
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
  Capabilities caps = ReadCapabilities(c.Term);
  caps.Utf8 = true;
  const ColourMode mode = ChooseColourMode(caps.Colours, false);
  TerminalStrings strings = PrepareStrings(caps, mode, Tiparm);
  strings.NewlineReturns = strings.Cud1IsNewline;
  FrameWriter w(strings, mode, caps.Blink, GlyphsFor(caps));
  w.Resize(25, 80);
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
