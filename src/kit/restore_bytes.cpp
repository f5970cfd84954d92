#include "kit/restore_bytes.h"

#include "kit/mode_requests.h"

namespace kit {

std::string WithoutPadding(const std::string& cap) {
  std::string out;
  for (size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] == '$' && i + 1 < cap.size() && cap[i + 1] == '<') {
      const size_t end = cap.find('>', i);
      if (end != std::string::npos) {
        // The loop's own increment then steps past the '>'. A "$<" that is never closed is kept as
        // ordinary text.
        i = end;
        continue;
      }
    }
    out.push_back(cap[i]);
  }
  return out;
}

std::string MouseRequest(const Capabilities& caps, bool on) {
  const std::string& xm = on ? caps.MouseOn : caps.MouseOff;
  if (!xm.empty()) return xm;
  if (!XtermMouse(caps)) return "";
  const bool sgr = caps.MouseKey == "\033[<";
  return std::string(sgr ? "\033[?1006;1000" : "\033[?1000") + (on ? 'h' : 'l');
}

std::string PasteRequest(const Capabilities& caps, bool on) {
  const std::string& be = on ? caps.PasteOn : caps.PasteOff;
  if (!be.empty()) return WithoutPadding(be);
  if (!XtermMouse(caps)) return "";
  return std::string(PasteMode) + (on ? 'h' : 'l');
}

std::string EmergencyRestoreBytes(const Capabilities& caps, bool motion) {
  std::string out;
  if (motion) out += MotionOff;
  out += MouseRequest(caps, false);
  out += PasteRequest(caps, false);
  for (const std::string* cap : {&caps.KeypadOff, &caps.PlainVideo, &caps.NormalCursor, &caps.NormalScreen})
    out += WithoutPadding(*cap);
  return out;
}

std::string AnsiRestoreBytes() {
  Capabilities xterm;
  xterm.MouseKey = "\033[<";
  xterm.PasteOff = std::string(PasteMode) + 'l';
  xterm.KeypadOff = "\033[?1l\033>";
  xterm.PlainVideo = "\033[m";
  xterm.NormalCursor = "\033[?25h";
  xterm.NormalScreen = "\033[?1049l";
  return EmergencyRestoreBytes(xterm, true) + "\r\n\033[J";
}

}  // namespace kit
