#include "toml_faults.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "settings_forms.h"
#include "settings_text.h"

namespace vokconf {

size_t LineAt(std::string_view text, size_t at) {
  return 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(at), '\n'));
}

std::string_view LineText(std::string_view text, size_t line) {
  size_t from = 0;
  for (size_t l = 1; l < line && from != std::string_view::npos; ++l) {
    from = text.find('\n', from);
    if (from != std::string_view::npos) ++from;
  }
  if (from == std::string_view::npos) return {};
  return text.substr(from, text.find('\n', from) - from);
}

// `key = word` with a bare word where TOML wants a value: what to write.
std::string BareWordHint(std::string_view line) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return "";
  std::string_view v = line.substr(eq + 1);
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  size_t n = 0;
  while (n < v.size() && (std::isalnum(static_cast<unsigned char>(v[n])) != 0 || v[n] == '-' || v[n] == '_' ||
                          (v[n] == ' ' && n + 1 < v.size() && std::isalpha(static_cast<unsigned char>(v[n + 1])))))
    ++n;
  const std::string_view word = v.substr(0, n);
  if (word.empty() || std::isalpha(static_cast<unsigned char>(word[0])) == 0) return "";
  if (const auto truth = ParseSwitch(word))
    return "a bare " + std::string(word) + "; write \"" + std::string(word) + "\" or " +
           (*truth != 0 ? "true" : "false");
  return "a bare word; write it in double quotes, \"" + Cut(word) + "\"";
}

// The parser's reason in the program's words, for the slips a person makes;
// any other as the parser gives it, without its "error while parsing ...".
std::string TomlWhy(std::string_view d, std::string_view line, size_t column) {
  const auto has = [d](std::string_view part) { return d.find(part) != std::string_view::npos; };
  const auto quoted = [d]() -> std::string {
    const size_t a = d.find('\''), b = d.rfind('\'');
    return a != std::string_view::npos && b > a ? std::string(d.substr(a, b - a + 1)) : "a key";
  };
  if (has("cannot redefine existing table")) {
    // A second [text], or one after text.KEY lines: the table, not a value.
    if (line.find_first_not_of(" \t") != std::string_view::npos && line[line.find_first_not_of(" \t")] == '[')
      return quoted() + " is given twice: its keys go under one [table] line, or all as dotted keys";
    return quoted() + " is a table and cannot also take a value";
  }
  if (has("cannot redefine existing")) return quoted() + " is given twice";
  if (has("string") && has("control characters")) {
    // The parser says the same of the line's end and of a byte in the string.
    if (column == 0 || column > line.size()) return "a string not closed on its line";
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(line[column - 1])));
    return std::string("a control character (byte ") + byte + ") in a string, which TOML refuses";
  }
  if (has("could not determine value type")) return "no value TOML knows (a word goes in double quotes)";
  if (has("table header")) return "a [table] line not closed by ]";
  if (has("expected '='")) return "a key without = and a value";
  if (has("expected a comment or whitespace")) return "more on the line after its value";
  if (has("expected keys, tables")) return "a line that is neither a key = value nor a [table]";
  std::string why(d);
  if (why.rfind("Error while parsing ", 0) == 0 && why.find(": ") != std::string::npos)
    why.erase(0, why.find(": ") + 2);
  return why;
}

}  // namespace vokconf
