// Names from outside (a file name, an image's path) shown on a terminal:
// never as control sequences, never cut inside a character.
#include <string>
#include <string_view>

#include "text/text.h"
#include "text/utf8.h"

namespace text {
std::string PrintableName(std::string_view name, bool utf8) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (!utf8) {
      // Bytes 128 to 159 are the 8-bit controls of many terminals, whatever
      // the locale says.
      out.push_back(b < 32 || (b >= 127 && b < 160) ? '?' : name[i]);
      ++i;
      continue;
    }
    char32_t code = 0;
    const size_t length = Utf8SequenceAt(name, i, code);
    if (length == 0) {
      out.push_back('?');
      ++i;
    } else {
      if (code < 32 || (code >= 127 && code < 160))
        out.push_back('?');
      else
        out.append(name.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string CutName(std::string_view name, size_t maxBytes, bool utf8) {
  if (name.size() <= maxBytes) return std::string(name);
  size_t cut = maxBytes;
  if (utf8) {
    // Step back to the start of a well-formed sequence that the cut would
    // split; a stray byte is no character and may be cut anywhere.
    for (size_t back = 1; back <= 3 && back <= cut; ++back) {
      const size_t start = cut - back;
      char32_t code = 0;
      const size_t length = Utf8SequenceAt(name, start, code);
      if (length > back) {
        cut = start;
        break;
      }
      if ((static_cast<unsigned char>(name[start]) & 0xC0) != 0x80) break;  // not a continuation byte
    }
  }
  return std::string(name.substr(0, cut));
}

}  // namespace text
