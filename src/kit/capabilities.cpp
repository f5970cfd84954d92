#include "kit/capabilities.h"

namespace kit {

bool XtermMouse(const Capabilities& caps) { return caps.MouseKey.starts_with("\033["); }

std::string TerminalRefusal(const Capabilities& caps) {
  if (!caps.Known || caps.CursorAddressing) return "";
  // The type comes from the environment: only a short, plain one is shown.
  std::string name = caps.Name;
  bool plain = !name.empty() && name.size() <= 24;
  for (char c : name) plain = plain && c > ' ' && c < 127;
  if (!plain) name = "this type";
  return "TERM=" + name + " cannot move the cursor: voksetup needs a terminal type that can.";
}

}  // namespace kit
