#include "settings_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <toml++/toml.h>

#include "json.h"
#include "settings_forms.h"
#include "suggest.h"
#include "text/text.h"
#include "text/utf8.h"
#include "toml_faults.h"

namespace vokconf {
namespace {

using config::Kind;
using config::Setting;

std::optional<uint8_t> FromText(const Setting& s, std::string_view text) {
  return s.Type == Kind::Flag ? ParseSwitch(text) : ParseColour(text, s.Type);
}

std::optional<uint8_t> FromNode(const Setting& s, const toml::node& n) {
  if (const auto* str = n.as_string()) return FromText(s, str->get());
  if (const auto* i = n.as_integer()) {
    const int64_t v = i->get();
    const int64_t max = HighestNumber(s.Type);
    if (v < 0 || v > max) return std::nullopt;
    return static_cast<uint8_t>(v);
  }
  if (const auto* b = n.as_boolean(); b != nullptr && s.Type == Kind::Flag) return b->get() ? 1 : 0;
  return std::nullopt;
}

// No key is deeper than role.colour: a table this deep is an unknown key
// already, named by its first parts.
constexpr int DeepestTable = 8;

// toml++ follows a dotted key's parts by recursion without a limit: a key of
// 500,000 parts uses up the stack. Its limit for nested values, 256, is
// taken for the parts too: the line of more dots (outside a comment) than
// that, or 0.
constexpr size_t MostKeyParts = 256;
size_t LineOfTooManyParts(std::string_view text) {
  size_t line = 1, dots = 0;
  bool comment = false;
  for (char c : text) {
    if (c == '\n') {
      ++line;
      dots = 0;
      comment = false;
    } else if (c == '#') {
      comment = true;
    } else if (c == '.' && !comment && ++dots >= MostKeyParts) {
      return line;
    }
  }
  return 0;
}

// Every value of the document with its dotted key, whatever mix of dotted
// keys and [tables] the file used.
void Leaves(const toml::table& t, const std::string& prefix,
            std::vector<std::pair<std::string, const toml::node*>>& out, int depth = 0) {
  for (auto&& [key, node] : t) {
    // A quoted key holding a dot is one name, no path: kept in its quotes, it
    // matches no setting.
    std::string part(key.str());
    if (part.find('.') != std::string::npos) part = '"' + part + '"';
    std::string name = prefix.empty() ? part : prefix + "." + part;
    if (const auto* sub = node.as_table(); sub != nullptr && depth < DeepestTable)
      Leaves(*sub, name, out, depth + 1);
    else
      out.emplace_back(std::move(name), &node);
  }
}

// "a, b or c"
std::string Listed(const std::vector<std::string_view>& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
    out += words[i];
  }
  return out;
}

std::vector<std::string_view> SettingNames() {
  std::vector<std::string_view> out(config::Settings.size());
  std::transform(config::Settings.begin(), config::Settings.end(), out.begin(),
                 [](const Setting& s) { return s.Name; });
  return out;
}

}  // namespace

std::string NearKeys(std::string_view key) {
  std::vector<std::string_view> under;
  for (const Setting& s : config::Settings)
    if (s.Name.size() > key.size() && s.Name.substr(0, key.size()) == key && s.Name[key.size()] == '.')
      under.push_back(s.Name);
  if (!under.empty()) return " (" + std::string(key) + " is a colour's table: " + Listed(under) + ")";
  if (const size_t dot = key.find('.'); dot != std::string_view::npos)
    if (const Setting* whole = config::FindSetting(key.substr(0, dot)))
      return " (" + std::string(whole->Name) + " is a setting of its own, with no keys under it)";
  return DidYouMean(key, SettingNames());
}

std::string ValueHint(const Setting& s, std::string_view value) {
  std::vector<std::string_view> words;
  if (s.Type == Kind::Flag) {
    words = {"true", "false", "on", "off", "yes", "no"};
    return DidYouMean(value, words);
  }
  const std::string folded = Folded(value);
  const auto names = NamesOf(s.Type);
  if (s.Type == Kind::Background)
    for (std::string_view colour : NamesOf(Kind::Foreground).subspan(names.size()))
      if (Folded(colour) == folded) return " (" + std::string(colour) + " is a foreground colour only)";
  words.assign(names.begin(), names.end());
  // "grey" is no slip of the keyboard from any one name.
  if (folded.find("gray") != std::string::npos || folded.find("grey") != std::string::npos) {
    std::vector<std::string_view> greys;
    std::copy_if(words.begin(), words.end(), std::back_inserter(greys),
                 [](std::string_view w) { return w.find("Gray") != std::string_view::npos; });
    return " (did you mean " + Listed(greys) + "?)";
  }
  return DidYouMean(value, words);
}

namespace {

// Why a key is unknown, with the likely one: quoted parts, a key in the
// wrong table, a slip of the keyboard.
std::string KeyHint(std::string_view key) {
  std::string unquoted;
  for (char c : key)
    if (c != '"') unquoted += c;
  if (unquoted != key && config::FindSetting(unquoted) != nullptr)
    return ": a key in quotes is one name, dots and all; write " + unquoted + " without quotes";
  if (key.find('.') != std::string_view::npos) {
    // A whole key under a table: [text] then ruler.foreground, or alpha-filter.
    for (size_t dot = key.find('.'); dot != std::string_view::npos; dot = key.find('.', dot + 1))
      if (const Setting* own = config::FindSetting(key.substr(dot + 1)))
        return ": " + std::string(own->Name) + " belongs in no table; write it before the first [table] line";
  } else {
    std::vector<std::string_view> tables;
    for (const Setting& s : config::Settings)
      if (const size_t d = s.Name.find('.'); d != std::string_view::npos && s.Name.substr(d + 1) == key)
        tables.push_back(s.Name.substr(0, d));
    if (!tables.empty())
      return ": " + std::string(key) + " belongs in a colour's table, as in [" + std::string(tables[0]) + "] or " +
             std::string(tables[0]) + "." + std::string(key);
  }
  return NearKeys(key);
}

std::string BadValue(const Setting& s, const std::string& shown, std::string_view raw) {
  return "bad value " + shown + " for " + std::string(s.Name) + ": " + WhatItTakes(s.Type) + ValueHint(s, raw);
}

}  // namespace

const Setting* KnownKey(std::string_view key, std::string& error, std::string_view where) {
  if (const Setting* s = config::FindSetting(key)) return s;
  error = "unknown setting '" + Cut(key) + "'" + (where.empty() ? "" : " in '" + Cut(where) + "'") + KeyHint(key);
  return nullptr;
}

Parsed ParseAssignmentWord(std::string_view word) {
  Parsed p;
  const size_t eq = word.find('=');
  if (eq == std::string_view::npos) {
    p.Error = "'" + Cut(word) + "' is not KEY=VALUE";
    return p;
  }
  const std::string_view key = word.substr(0, eq);
  std::string_view value = word.substr(eq + 1);
  std::string why;
  const Setting* s = KnownKey(key, why, word);
  if (s == nullptr) {
    p.Error = why;
    return p;
  }
  // A name as show and get print it, quotes and all, is taken too.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  const auto byte = FromText(*s, value);
  if (!byte) {
    p.Error = BadValue(*s, "'" + Cut(value) + "'", value);
    return p;
  }
  p.Values.push_back({s, *byte});
  return p;
}

namespace {

// The values of the text by their dotted names, from TOML or from JSON.
struct Leaf {
  std::string Name;
  size_t Line;
  const toml::node* Value;
};

}  // namespace

Parsed ParseSettingsFile(std::string_view text, std::string_view sourceName) {
  Parsed p;
  const std::string source(sourceName);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // TOML is UTF-8 throughout, comments too; so is JSON.
  if (const size_t bad = text::FirstNonUtf8(text); bad != std::string_view::npos) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(text[bad])));
    const size_t newline = bad == 0 ? std::string_view::npos : text.rfind('\n', bad - 1);
    const size_t column = newline == std::string_view::npos ? bad + 1 : bad - newline;
    p.Error = source + ":" + std::to_string(LineAt(text, bad)) + ": not UTF-8 at column " + std::to_string(column) +
              " (byte " + byte + "), as a settings file must be throughout";
    return p;
  }
  const size_t first = text.find_first_not_of(" \t\r\n");
  const bool fromJson = first != std::string_view::npos && text[first] == '{';
  std::vector<Leaf> leaves;
  toml::table doc;
  JsonLeaves json;
  if (fromJson) {
    // No TOML document begins with '{': this is the JSON that show writes.
    json = ParseJsonSettings(text);
    if (!json.Error.empty()) {
      p.Error = source + ":" + json.Error;
      return p;
    }
    for (const JsonLeaf& l : json.Leaves) leaves.push_back({l.Name, l.Line, l.Value.get()});
  } else {
    // toml++ 3.3 reaches a point it marks unreachable (undefined behaviour)
    // on some letters beyond ASCII where it expects blanks, so it is given
    // every such byte as '?': lines and their meaning stay, a file that was
    // wrong stays wrong, and a comment may hold any letters.
    std::string ascii(text);
    for (char& c : ascii)
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    if (const size_t line = LineOfTooManyParts(ascii)) {
      p.Error = source + ":" + std::to_string(line) + ": not a TOML settings file: a key of more than " +
                std::to_string(MostKeyParts) + " parts";
      return p;
    }
    if (const HeaderFault h = FaultOfHeaders(ascii); h.Line != 0) {
      p.Error = source + ":" + std::to_string(h.Line) + ":" + std::to_string(h.Column) +
                ": not a TOML settings file: " + h.Why;
      return p;
    }
    try {
      doc = toml::parse(std::string_view(ascii), std::string_view(source));
    } catch (const toml::parse_error& e) {
      const auto& at = e.source().begin;
      const std::string why = TomlFault(e.description(), text, ascii, at.line, at.column);
      p.Error = source + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) +
                ": not a TOML settings file: " + why;
      return p;
    }
    std::vector<std::pair<std::string, const toml::node*>> found;
    Leaves(doc, "", found);
    for (auto& [name, node] : found) leaves.push_back({std::move(name), node->source().begin.line, node});
  }
  // Tables iterate in key order; errors are reported in the file's order.
  std::stable_sort(leaves.begin(), leaves.end(), [](const Leaf& a, const Leaf& b) { return a.Line < b.Line; });
  for (const Leaf& leaf : leaves) {
    const std::string line = source + ":" + std::to_string(leaf.Line) + ": ";
    std::string why;
    const Setting* s = KnownKey(leaf.Name, why, "");
    if (s == nullptr) {
      // JSON has no bare keys: the dotted name of TOML is written nested.
      std::string unquoted = leaf.Name;
      unquoted.erase(std::remove(unquoted.begin(), unquoted.end(), '"'), unquoted.end());
      const Setting* meant = config::FindSetting(unquoted);
      if (fromJson && unquoted != leaf.Name && meant != nullptr && meant->Name.find('.') != std::string_view::npos) {
        const size_t dot = meant->Name.find('.');
        why = "unknown setting '" + Cut(leaf.Name) + "': in JSON a dotted key is written nested, as {\"" +
              std::string(meant->Name.substr(0, dot)) + "\":{\"" + std::string(meant->Name.substr(dot + 1)) +
              "\":...}}";
      }
      p.Error = line + why;
      p.Values.clear();
      return p;
    }
    const auto byte = FromNode(*s, *leaf.Value);
    if (!byte) {
      const auto* str = leaf.Value->as_string();
      p.Error = line + BadValue(*s, Cut(Formatted(*leaf.Value)), str != nullptr ? str->get() : "");
      p.Values.clear();
      return p;
    }
    p.Values.push_back({s, *byte});
  }
  // An empty text is most often the output of a command that failed before
  // the pipe; taking it as "change nothing" would hide that failure.
  if (p.Values.empty()) p.Error = source + ": holds no setting (did the command that wrote it fail?)";
  return p;
}

}  // namespace vokconf
