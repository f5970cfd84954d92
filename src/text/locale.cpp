/*
 * Compares codeset names in lower case with hyphens and underscores dropped, so "UTF-8" and
 * "utf_8" both match; null does not.
 */
#include <langinfo.h>

#include <cctype>
#include <string>

#include "text/text.h"

namespace text {

bool Utf8Codeset(const char* codeset) {
  if (codeset == nullptr) return false;
  std::string s;
  for (const char* p = codeset; *p; ++p)
    if (*p != '-' && *p != '_') s.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
  return s == "utf8";
}

bool Utf8Locale() { return Utf8Codeset(nl_langinfo(CODESET)); }

}  // namespace text
