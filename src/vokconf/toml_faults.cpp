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

namespace {

std::string_view Trimmed(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.remove_suffix(1);
  return t;
}

// The setting that `key = ...` on `line` names, under the [table] above it.
const config::Setting* SettingOfLine(std::string_view text, size_t line, std::string_view key) {
  std::string table;
  for (size_t l = line; l-- > 1;) {
    const std::string_view above = Trimmed(LineText(text, l));
    if (above.size() >= 2 && above.front() == '[' && above.back() == ']') {
      table = std::string(Trimmed(above.substr(1, above.size() - 2))) + ".";
      break;
    }
  }
  if (const config::Setting* s = config::FindSetting(table + std::string(key))) return s;
  return config::FindSetting(key);
}

// `key = word` with a bare word where TOML wants a value: what to write,
// from what the key takes when it is a setting.
std::string BareWordHint(std::string_view text, size_t lineNumber) {
  const std::string_view line = LineText(text, lineNumber);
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
  const config::Setting* s = SettingOfLine(text, lineNumber, Trimmed(line.substr(0, eq)));
  const auto truth = ParseSwitch(word);
  if (s != nullptr && s->Type == config::Kind::Flag && !truth)
    return "a bare word; " + std::string(s->Name) + " takes " + WhatItTakes(s->Type) + ValueHint(*s, word);
  if (s != nullptr && s->Type != config::Kind::Flag && !ParseColour(word, s->Type))
    return "a bare word; " + std::string(s->Name) + " takes " + WhatItTakes(s->Type) +
           "; a name goes in double quotes" + ValueHint(*s, word);
  if (truth && (s == nullptr || s->Type == config::Kind::Flag))
    return "a bare " + std::string(word) + "; write \"" + std::string(word) + "\" or " +
           (*truth != 0 ? "true" : "false");
  return "a bare word; write it in double quotes, \"" + Cut(word) + "\"";
}

// The parser's reason in the program's words: the slips a person makes,
// each family of the parser's faults in one sentence.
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
  if (has("end-of-file") || has("saw EOF")) return "the text ends inside a value (a string, [ or { not closed)";
  if (has("nested value depth"))
    return "values nested too deep; a setting takes a name in quotes, a number or true/false";
  if (has("could not determine value type") || has("expected value,"))
    return "no value TOML knows (a word goes in double quotes)";
  if (has("table header") || has("expected ']'")) return "a [table] line not closed by ]";
  if (has("expected '='")) return "a key without = and a value";
  if (has("expected a comment or whitespace") || has("value-terminator")) return "more on the line after its value";
  if (has("expected keys, tables")) return "a line that is neither a key = value nor a [table]";
  if (has("bare key starting character"))
    return has("saw '='") ? "no key before =" : "no key where one goes (letters, digits, - and _, or in quotes)";
  if (has("blank bare keys")) return "an empty key";
  if (has("closing '}'") || has("inline table")) return "a { } table not closed on its line, or not as TOML writes one";
  if (has("closing ']'")) return "a [ ] list not closed, or not as TOML writes one; no setting takes a list";
  if (has("escape sequence")) return "an escape TOML does not know in a string (a backslash is written \\\\)";
  if (has("surrogates") || has("U+10FFFF") || has("unicode scalar"))
    return "an escape \\u or \\U that is no character (a surrogate, or beyond U+10FFFF)";
  if (has("year") || has("month") || has("day") || has("hour") || has("minute") || has("second") || has("'T'") ||
      has("expected '-'") || has("expected ':'") || has("date"))
    return "a date or time TOML does not read; no setting takes one";
  if (has("numeric value") || has("representable") || has("interpreted as a value") || has("digit") ||
      has("underscore") || has("leading zero") || has("exponent") || has("fractional") || has("expected 'x'") ||
      has("expected '0'") || has("expected '.'") || has("hexadecimal") || has("octal"))
    return "a number TOML does not read; a setting takes a whole number " + NumberRange(config::Kind::Foreground);
  if (has("multi-line strings")) return "a string of several lines where it cannot stand";
  if (has("backslash")) return "a backslash at a line's end with more after it on the line";
  if (has("length limit") || has("maximum length") || has("precision")) return "a key or value too long for TOML";
  if (has("control character") || has("'\\r'"))
    return "a control character outside a string (a carriage return without its line feed, say)";
  std::string why(d);
  if (why.rfind("Error while parsing ", 0) == 0 && why.find(": ") != std::string::npos)
    why.erase(0, why.find(": ") + 2);
  return why;
}

}  // namespace

HeaderFault FaultOfHeaders(std::string_view ascii) {
  // What jq -s writes: the objects in a list, which no TOML begins with.
  const size_t first = ascii.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && ascii[first] == '[') {
    const size_t next = ascii.find_first_not_of(" \t\r\n", first + 1);
    if (next != std::string_view::npos && (ascii[next] == '{' || ascii[next] == ']'))
      return {LineAt(ascii, next), next - (next == 0 ? 0 : ascii.rfind('\n', next - 1) + 1) + 1,
              "a JSON list, not one object (as jq -s writes): give the object itself, as jq '.[0]' does"};
  }
  for (size_t line = 1, from = 0; from < ascii.size(); ++line) {
    const size_t end = std::min(ascii.find('\n', from), ascii.size());
    const std::string_view text = ascii.substr(from, end - from);
    size_t at = text.find_first_not_of(" \t");
    if (at != std::string_view::npos && text[at] == '[') {
      at += at + 1 < text.size() && text[at + 1] == '[' ? size_t{2} : size_t{1};
      while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
      const char c = at < text.size() ? text[at] : '\n';
      const bool starts =
          std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '"' || c == '\'';
      if (c == '\n' || c == '\r') return {line, at + 1, "a [table] line not closed by ]"};
      if (!starts)
        return {line, at + 1,
                c == '?' ? "a letter beyond ASCII in a [table] name, which no setting has"
                         : "a [table] line without a name where its name goes"};
    }
    from = end + 1;
  }
  return {};
}

std::string TomlFault(std::string_view description, std::string_view text, std::string_view ascii, size_t line,
                      size_t column) {
  const std::string_view given = LineText(text, line);
  if (given.find("\xEF\xBB\xBF") != std::string_view::npos)
    return "a byte order mark (U+FEFF) inside the text; only one at its very start is taken";
  // Letters beyond ASCII are '?' to the parser: the key as typed says more.
  const size_t eq = given.find('=');
  const std::string_view key = Trimmed(given.substr(0, eq == std::string_view::npos ? given.size() : eq));
  if (key.find('"') == std::string_view::npos && key.find('\'') == std::string_view::npos &&
      std::any_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return "a letter beyond ASCII in the key '" + Cut(key) + "', which no setting has" + NearKeys(key);
  // A bare word, when the fault lies after the =.
  if (eq != std::string_view::npos && column > eq + 1)
    if (std::string why = BareWordHint(ascii, line); !why.empty()) return why;
  return TomlWhy(description, LineText(ascii, line), column);
}

}  // namespace vokconf
