// The pen: the colours and attributes new characters are drawn with,
// changed by as few bytes as the terminal allows.
#include "kit/frame_writer.h"

namespace kit {
namespace {

// "\033[" digits and semicolons "m": such strings join into one.
bool PlainSgr(const std::string& s) {
  if (s.size() < 4 || s[0] != '\033' || s[1] != '[' || s.back() != 'm') return false;
  for (size_t i = 2; i + 1 < s.size(); ++i)
    if ((s[i] < '0' || s[i] > '9') && s[i] != ';') return false;
  return true;
}

}  // namespace

void FrameWriter::SetPen(const Look& want, int acs, std::string& out) {
  Look& is = pen_.Is;
  if (pen_.Known && SamePen(want, is) && (acs < 0 || acs == pen_.Acs)) return;
  if (!pen_.Known || (is.Bold && !want.Bold) || (is.Blink && !want.Blink) || (is.Reverse && !want.Reverse) ||
      (want.Fg < 0 && is.Fg >= 0) || (want.Bg < 0 && is.Bg >= 0)) {
    // Terminals have no way to end one attribute alone but this, nor to go
    // back to their own colour (the notice's, a blank ground's). The
    // writer's looks want both colours their own or neither, yet each is
    // checked alone so that a look with one of them stays right.
    out += s_.Sgr0;
    pen_.Known = true;
    is = Look{};
    pen_.Acs = s_.Sgr0EndsAcs ? 0 : -1;
  }
  // Attributes and colours in "\033[...m" form go out as one sequence.
  bool joinable = false;
  const auto add = [&](const std::string& piece) {
    const bool plain = PlainSgr(piece);
    if (joinable && plain) {
      out.back() = ';';
      out.append(piece, 2);
    } else {
      out += piece;
    }
    joinable = plain;
  };
  if (want.Bold && !is.Bold) add(s_.Bold);
  if (want.Blink && !is.Blink) add(s_.Blink);
  if (want.Reverse && !is.Reverse) add(s_.Reverse);
  is.Bold = want.Bold, is.Blink = want.Blink, is.Reverse = want.Reverse;
  if (want.Fg >= 0 && want.Fg != is.Fg) add(s_.Fg[static_cast<uint8_t>(want.Fg)]);
  if (want.Bg >= 0 && want.Bg != is.Bg) add(s_.Bg[static_cast<uint8_t>(want.Bg)]);
  if (want.Fg >= 0) is.Fg = want.Fg;
  if (want.Bg >= 0) is.Bg = want.Bg;
  if (acs != pen_.Acs && acs >= 0) {
    if (acs == 1)
      out += s_.Smacs;
    else if (!s_.Rmacs.empty())
      out += s_.Rmacs;
    pen_.Acs = acs;
  }
}

void FrameWriter::SetErasePen(Cell c, std::string& out) {
  const Look& first = LookOf(c.Attr);
  Look want = pen_.Known && first.Bg >= 0 ? pen_.Is : first;
  want.Bg = first.Bg;
  want.Reverse = false;
  SetPen(want, -1, out);
}

}  // namespace kit
