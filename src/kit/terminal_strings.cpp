#include "kit/terminal_strings.h"

#include <charconv>
#include <initializer_list>
#include <utility>

#include "kit/restore_bytes.h"

namespace kit {
namespace {

// Counts by dividing: 120, 12, 1 gives 3, and 0 gives 1. A negative value counts as 1, so the
// result holds for values from 0 up.
size_t Digits(int v) {
  size_t n = 1;
  for (; v >= 10; v /= 10) ++n;
  return n;
}

void AppendNumber(std::string& out, int v) {
  // The longest 32-bit int, -2147483648, takes 11 characters, so to_chars cannot run out of room.
  char buf[12];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Splits `s` around the decimals of a (and b) with offset `offset`.
bool Split(const std::string& s, int params, int offset, int a, int b, std::array<std::string, 3>& text) {
  // For cup with offset 1, the samples 37 and 58 are sought as 38 and 59: "\033[38;59H" splits
  // into "\033[", ";" and "H".
  const std::string first = std::to_string(a + offset), second = std::to_string(b + offset);
  const size_t p = s.find(first);
  if (p == std::string::npos) return false;
  text[0] = s.substr(0, p);
  if (params == 1) {
    text[1] = s.substr(p + first.size());
    text[2].clear();
    return true;
  }
  // The search starts after the first number, so a string that sends its parameters in reverse
  // order fails here and gets no template.
  const size_t q = s.find(second, p + first.size());
  if (q == std::string::npos) return false;
  text[1] = s.substr(p + first.size(), q - p - first.size());
  text[2] = s.substr(q + second.size());
  return true;
}

}  // namespace

// Usable is not checked here, so callers test it first: a template never learnt would append the
// bare number. With offset 1, the values 4 and 9 give "\033[5;10H".
void NumberTemplate::AppendTo(std::string& out, int a, int b) const {
  out += Text[0];
  AppendNumber(out, a + Offset);
  out += Text[1];
  if (Params < 2) return;
  AppendNumber(out, b + Offset);
  out += Text[2];
}

// The bytes AppendTo would add, found without formatting: "\033[5;10H" costs 2 + 1 + 1 + 2 + 1 =
// 7.
size_t NumberTemplate::Cost(int a, int b) const {
  size_t n = Text[0].size() + Digits(a + Offset) + Text[1].size();
  if (Params == 2) n += Digits(b + Offset) + Text[2].size();
  return n;
}

namespace {

// The template that splits `sample` (formatted with `a` and `b`) around its
// decimals with the first of `offsets` for which `check` finds every other
// formatting the same; not usable when none does.
template <typename Check>
NumberTemplate Learn(const std::string& sample, int params, std::initializer_list<int> offsets, int a, int b,
                     Check check) {
  NumberTemplate t;
  t.Params = params;
  for (int offset : offsets) {
    if (!Split(sample, params, offset, a, b, t.Text)) continue;
    t.Offset = offset;
    if (check(t)) {
      t.Usable = true;
      return t;
    }
  }
  return t;
}

}  // namespace

NumberTemplate LearnTemplate(const std::string& cap, int params, CapFormatter format) {
  if (cap.empty() || format == nullptr) return {};
  // Values whose decimals cannot be mistaken for the text around them.
  constexpr int SampleA = 37, SampleB = 58;
  const auto same = [&](const NumberTemplate& t) {
    for (auto [a, b] : {std::pair{0, 0}, {9, 99}, {123, 7}, {1, 79}}) {
      std::string mine;
      t.AppendTo(mine, a, b);
      if (mine != WithoutPadding(format(cap, a, b))) return false;
    }
    return true;
  };
  return Learn(WithoutPadding(format(cap, SampleA, SampleB)), params, {1, 0}, SampleA, SampleB, same);
}

NumberTemplate LearnRepeat(const std::string& cap, CapFormatter format) {
  if (cap.empty() || format == nullptr) return {};
  // What follows the character repeated.
  const auto after = [&](char c, int n) -> std::string {
    const std::string s = WithoutPadding(format(cap, c, n));
    return s.size() > 1 && s[0] == c ? s.substr(1) : std::string();
  };
  const auto same = [&](const NumberTemplate& t) {
    for (int n : {2, 10, 80}) {
      std::string mine;
      t.AppendTo(mine, n);
      if (mine != after('y', n)) return false;
    }
    return true;
  };
  return Learn(after('x', 37), 1, {-1, 0}, 37, 0, same);
}

void TerminalStrings::AppendCursorAddress(std::string& out, int y, int x) const {
  if (Cup.Usable)
    Cup.AppendTo(out, y, x);
  else if (Format != nullptr)
    // A rare terminal whose addressing is no plain decimal pair.
    out += WithoutPadding(Format(CupRaw, y, x));
}

void PrepareStrings(const Capabilities& c, ColourMode mode, CapFormatter format, TerminalStrings& s) {
  s.Format = format;
  s.CupRaw = c.CursorAddress;
  s.Cup = LearnTemplate(c.CursorAddress, 2, format);
  s.Hpa = LearnTemplate(c.ColumnAddress, 1, format);
  s.Vpa = LearnTemplate(c.RowAddress, 1, format);
  s.Cuf = LearnTemplate(c.Right, 1, format);
  s.Cub = LearnTemplate(c.Left, 1, format);
  s.Cuu = LearnTemplate(c.Up, 1, format);
  s.Cud = LearnTemplate(c.Down, 1, format);
  s.Ech = LearnTemplate(c.EraseChars, 1, format);
  s.Rep = LearnRepeat(c.Repeat, format);
  s.Ich = LearnTemplate(c.Insert, 1, format);
  // The plain strings, as sent: without padding.
  using S = std::string TerminalStrings::*;
  using C = const std::string Capabilities::*;
  static constexpr std::pair<S, C> kPlain[] = {
      {&TerminalStrings::Cuf1, &Capabilities::Right1},
      {&TerminalStrings::Cub1, &Capabilities::Left1},
      {&TerminalStrings::Cuu1, &Capabilities::Up1},
      {&TerminalStrings::Cr, &Capabilities::CarriageReturn},
      {&TerminalStrings::Home, &Capabilities::Home},
      {&TerminalStrings::Clear, &Capabilities::ClearScreen},
      {&TerminalStrings::El, &Capabilities::ClearToEnd},
      {&TerminalStrings::Sgr0, &Capabilities::PlainVideo},
      {&TerminalStrings::Bold, &Capabilities::BoldOn},
      {&TerminalStrings::Blink, &Capabilities::BlinkOn},
      {&TerminalStrings::Reverse, &Capabilities::ReverseOn},
      {&TerminalStrings::Smacs, &Capabilities::AcsOn},
      {&TerminalStrings::Rmacs, &Capabilities::AcsOff},
      {&TerminalStrings::Enacs, &Capabilities::AcsEnable},
      {&TerminalStrings::Smir, &Capabilities::InsertOn},
      {&TerminalStrings::Rmir, &Capabilities::InsertOff},
      {&TerminalStrings::Ich1, &Capabilities::Insert1},
      {&TerminalStrings::Smcup, &Capabilities::AltScreen},
      {&TerminalStrings::Rmcup, &Capabilities::NormalScreen},
      {&TerminalStrings::Civis, &Capabilities::CursorHidden},
      {&TerminalStrings::Cnorm, &Capabilities::NormalCursor},
      {&TerminalStrings::Cvvis, &Capabilities::CursorVeryVisible},
      {&TerminalStrings::Smkx, &Capabilities::KeypadOn},
      {&TerminalStrings::Rmkx, &Capabilities::KeypadOff},
  };
  for (const auto& [to, from] : kPlain) s.*to = WithoutPadding(c.*from);
  s.Cud1IsNewline = WithoutPadding(c.Down1) == "\n";
  s.Sgr0EndsAcs = s.Rmacs.empty() || (!s.Sgr0.empty() && s.Sgr0.find(s.Rmacs) != std::string::npos);
  s.Bce = c.BackgroundErase;
  s.AutoMargin = c.AutoMargin;
  s.EatNewline = c.EatNewline;
  s.NoColourVideo = c.NoColourVideo;
  if (mode != ColourMode::Monochrome && format != nullptr)
    for (int pc = 0; pc < 16; ++pc) {
      const int colour = TerminalColour(pc, mode);
      s.Fg[static_cast<size_t>(pc)] = WithoutPadding(format(c.Foreground, colour, 0));
      s.Bg[static_cast<size_t>(pc)] = WithoutPadding(format(c.Background, colour, 0));
    }
  s.MouseOn = MouseRequest(c, true);
  s.PasteOn = PasteRequest(c, true);
}

}  // namespace kit
