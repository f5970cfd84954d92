#include "settings_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <sstream>

#include <toml++/toml.h>

#include "text/text.h"

namespace vokconf {
namespace {

using config::Kind;
using config::Setting;

// Case, blanks, dashes and underscores do not count: "light-gray" is "Light Gray".
std::string Folded(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '-' && c != '_') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

// A word, key or value in a message: a long one is cut, so that a message
// of a megabyte's value is still a line to read.
constexpr size_t MostShown = 64;
std::string Cut(std::string_view text) {
  if (text.size() <= MostShown) return std::string(text);
  return text::CutName(text, MostShown, true) + "...";
}

std::optional<unsigned> SmallNumber(std::string_view text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  unsigned n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  return n;
}

std::string Formatted(const toml::node& n) {
  std::ostringstream os;
  os << toml::toml_formatter{n, toml::format_flags::none};
  return os.str();
}

// The shown forms of the values, formatted once.
struct ShownValues {
  std::array<std::string, 16> Colours;
  std::string True, False;
  ShownValues() {
    for (size_t i = 0; i < Colours.size(); ++i)
      Colours[i] = Formatted(toml::value<std::string>(std::string(config::ColourNames[i])));
    True = Formatted(toml::value<bool>(true));
    False = Formatted(toml::value<bool>(false));
  }
};

const ShownValues& Shown() {
  static const ShownValues values;
  return values;
}

std::string_view WhatItTakes(Kind k) {
  switch (k) {
    case Kind::Foreground: return "a colour name, or 0 to 15";
    case Kind::Background: return "a colour name from Black to Light Gray, or 0 to 7";
    case Kind::Flag: break;
  }
  return "true/false, on/off, yes/no or 1/0";
}

std::optional<uint8_t> FromText(const Setting& s, std::string_view text) {
  return s.Type == Kind::Flag ? ParseSwitch(text) : ParseColour(text, s.Type);
}

std::optional<uint8_t> FromNode(const Setting& s, const toml::node& n) {
  if (const auto* str = n.as_string()) return FromText(s, str->get());
  if (const auto* i = n.as_integer()) {
    const int64_t v = i->get();
    const int64_t max = s.Type == Kind::Flag ? 1 : config::MaxColour(s.Type);
    if (v < 0 || v > max) return std::nullopt;
    return static_cast<uint8_t>(v);
  }
  if (const auto* b = n.as_boolean(); b != nullptr && s.Type == Kind::Flag) return b->get() ? 1 : 0;
  return std::nullopt;
}

constexpr auto JsonFlags = toml::format_flags::terse_key_value_pairs | toml::format_flags::allow_unicode_strings;

// The JSON formatter breaks lines between members only; strings escape theirs.
std::string JsonText(const toml::node& n) {
  std::ostringstream os;
  os << toml::json_formatter{n, JsonFlags};
  std::string out = os.str();
  out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
  return out;
}

toml::table SettingsTable(const std::function<void(toml::table&, std::string_view, size_t)>& put) {
  toml::table settings;
  for (size_t i = 0; i < config::Settings.size(); ++i) {
    toml::table* into = &settings;
    std::string_view key = config::Settings[i].Name;
    if (const size_t dot = key.find('.'); dot != std::string_view::npos) {
      into = settings.emplace<toml::table>(key.substr(0, dot)).first->second.as_table();
      key = key.substr(dot + 1);
    }
    put(*into, key, i);
  }
  return settings;
}

// The formatter writes a character at a time, which made a line of JSON cost
// three times the reading of its file. Its output for one document with
// numbered stand-ins for the name and the values is cut at the stand-ins
// once; a line is then those pieces with each value as the formatter writes
// it, formatted once for each byte.
struct JsonForm {
  std::vector<std::string> Pieces;  // before the name, between the slots, after the last
  std::vector<size_t> Order;        // the setting of each value slot
  std::array<std::array<std::string, 256>, 3> Values;
};

constexpr int64_t StandIn = 7700000;  // digits that no key contains

JsonForm MakeJsonForm() {
  JsonForm form;
  toml::table doc;
  doc.insert_or_assign("file", StandIn + 99);
  doc.insert_or_assign("settings", SettingsTable([](toml::table& t, std::string_view key, size_t i) {
                         t.insert_or_assign(key, StandIn + static_cast<int64_t>(i));
                       }));
  const std::string text = JsonText(doc);
  std::vector<std::pair<size_t, size_t>> slots;  // position, setting (99: the name)
  for (size_t i = 0; i < config::SettingCount; ++i)
    slots.emplace_back(text.find(std::to_string(StandIn + static_cast<int64_t>(i))), i);
  slots.emplace_back(text.find(std::to_string(StandIn + 99)), 99);
  std::sort(slots.begin(), slots.end());
  size_t from = 0;
  for (const auto& [at, setting] : slots) {
    form.Pieces.push_back(text.substr(from, at - from));
    if (setting != 99) form.Order.push_back(setting);
    from = at + std::to_string(StandIn).size();
  }
  form.Pieces.push_back(text.substr(from));
  return form;
}

JsonForm& Json() {
  static JsonForm form = MakeJsonForm();
  return form;
}

const std::string& JsonValue(Kind k, uint8_t byte) {
  std::string& v = Json().Values[static_cast<size_t>(k)][byte];
  if (v.empty()) {
    if (k == Kind::Flag)
      v = JsonText(toml::value<bool>(byte != 0));
    else if (byte <= config::MaxColour(k))
      v = JsonText(toml::value<std::string>(std::string(config::ColourNames[byte])));
    else
      v = JsonText(toml::value<int64_t>(byte));
  }
  return v;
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
    std::string name = prefix.empty() ? std::string(key.str()) : prefix + "." + std::string(key.str());
    if (const auto* sub = node.as_table(); sub != nullptr && depth < DeepestTable)
      Leaves(*sub, name, out, depth + 1);
    else
      out.emplace_back(std::move(name), &node);
  }
}

}  // namespace

std::optional<uint8_t> ParseColour(std::string_view text, Kind kind) {
  const uint8_t max = config::MaxColour(kind);
  if (auto n = SmallNumber(text)) {
    if (*n <= max) return static_cast<uint8_t>(*n);
    return std::nullopt;
  }
  const std::string folded = Folded(text);
  for (uint8_t i = 0; i <= max; ++i)
    if (Folded(config::ColourNames[i]) == folded) return i;
  return std::nullopt;
}

std::optional<uint8_t> ParseSwitch(std::string_view text) {
  std::string t(text);
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (t == "true" || t == "on" || t == "yes" || t == "1") return 1;
  if (t == "false" || t == "off" || t == "no" || t == "0") return 0;
  return std::nullopt;
}

std::string ValueText(const Setting& s, uint8_t byte) {
  if (s.Type == Kind::Flag) return byte != 0 ? Shown().True : Shown().False;
  if (byte <= config::MaxColour(s.Type)) return Shown().Colours[byte];
  return Formatted(toml::value<int64_t>(byte));  // nothing hidden
}

bool SameValue(const Setting& s, uint8_t a, uint8_t b) { return s.Type == Kind::Flag ? (a != 0) == (b != 0) : a == b; }

void Apply(const Assignments& a, config::ConfigRecord& r) {
  for (const Assignment& x : a) {
    uint8_t& byte = r.At(x.Target->At);
    if (!SameValue(*x.Target, byte, x.Value)) byte = x.Target->Type == Kind::Flag ? (x.Value != 0 ? 1 : 0) : x.Value;
  }
}

Assignments AllSettingsOf(const config::ConfigRecord& from) {
  Assignments out;
  for (const Setting& s : config::Settings) out.push_back({&s, from.At(s.At)});
  return out;
}

std::vector<const Setting*> Differences(const config::ConfigRecord& a, const config::ConfigRecord& b) {
  std::vector<const Setting*> out;
  for (const Setting& s : config::Settings)
    if (!SameValue(s, a.At(s.At), b.At(s.At))) out.push_back(&s);
  return out;
}

std::string TomlText(const config::ConfigRecord& r, std::string_view shownName) {
  std::string out = "# VOK settings of ";
  out += shownName;
  out += '\n';
  for (const Setting& s : config::Settings) {
    out += s.Name;
    out += " = ";
    out += ValueText(s, r.At(s.At));
    out += '\n';
  }
  return out;
}

std::string JsonLine(const config::ConfigRecord& r, std::string_view shownName) {
  const JsonForm& form = Json();
  std::string out = form.Pieces[0];
  out += JsonText(toml::value<std::string>(std::string(shownName)));
  for (size_t slot = 0; slot < form.Order.size(); ++slot) {
    out += form.Pieces[slot + 1];
    const config::Setting& s = config::Settings[form.Order[slot]];
    out += JsonValue(s.Type, r.At(s.At));
  }
  out += form.Pieces.back();
  out += '\n';
  return out;
}

namespace {

void PutValue(toml::table& t, std::string_view key, const Setting& s, uint8_t byte) {
  if (s.Type == Kind::Flag)
    t.insert_or_assign(key, byte != 0);
  else if (byte <= config::MaxColour(s.Type))
    t.insert_or_assign(key, std::string(config::ColourNames[byte]));
  else
    t.insert_or_assign(key, int64_t{byte});
}

std::string_view KindWord(Kind k) {
  switch (k) {
    case Kind::Foreground: return "foreground";
    case Kind::Background: return "background";
    case Kind::Flag: break;
  }
  return "switch";
}

}  // namespace

std::string FactoryJsonLine() {
  const config::ConfigRecord& r = config::CompiledInRecord();
  toml::table doc;
  doc.insert_or_assign("factory", true);
  doc.insert_or_assign("settings", SettingsTable([&](toml::table& t, std::string_view key, size_t i) {
                         const Setting& s = config::Settings[i];
                         PutValue(t, key, s, r.At(s.At));
                       }));
  return JsonText(doc) + '\n';
}

std::string PlainValue(const Setting& s, uint8_t byte) {
  if (s.Type == Kind::Flag) return byte != 0 ? "true" : "false";
  if (byte <= config::MaxColour(s.Type)) return std::string(config::ColourNames[byte]);
  return std::to_string(unsigned{byte});
}

std::string KeyLine(const Setting& s) {
  std::string out(s.Name);
  out += '\t';
  if (s.Type == Kind::Flag) return out + "true, false (or on/off, yes/no, 1/0)\n";
  const uint8_t max = config::MaxColour(s.Type);
  for (uint8_t i = 0; i <= max; ++i) {
    out += config::ColourNames[i];
    out += ", ";
  }
  return out + "or 0 to " + std::to_string(unsigned{max}) + '\n';
}

std::string KeyJsonLine(const Setting& s) {
  toml::table doc;
  doc.insert_or_assign("key", s.Name);
  doc.insert_or_assign("kind", KindWord(s.Type));
  toml::array values;
  if (s.Type == Kind::Flag) {
    values.push_back(false);
    values.push_back(true);
  } else {
    for (uint8_t i = 0; i <= config::MaxColour(s.Type); ++i) values.push_back(std::string(config::ColourNames[i]));
  }
  doc.insert_or_assign("values", std::move(values));
  doc.insert_or_assign("numbers", toml::array{0, s.Type == Kind::Flag ? 1 : int{config::MaxColour(s.Type)}});
  toml::table factory;
  PutValue(factory, "v", s, config::CompiledInRecord().At(s.At));
  doc.insert_or_assign("factory", *factory.get("v"));
  return JsonText(doc) + '\n';
}

Parsed ParseAssignmentWord(std::string_view word) {
  Parsed p;
  const size_t eq = word.find('=');
  if (eq == std::string_view::npos) {
    p.Error = "'" + Cut(word) + "' is not KEY=VALUE";
    return p;
  }
  const std::string_view key = word.substr(0, eq), value = word.substr(eq + 1);
  const Setting* s = config::FindSetting(key);
  if (s == nullptr) {
    p.Error = "unknown setting '" + Cut(key) + "' in '" + Cut(word) + "'";
    return p;
  }
  const auto byte = FromText(*s, value);
  if (!byte) {
    p.Error = "bad value '" + Cut(value) + "' for " + std::string(s->Name) + ": " + std::string(WhatItTakes(s->Type));
    return p;
  }
  p.Values.push_back({s, *byte});
  return p;
}

Parsed ParseSettingsFile(std::string_view text, std::string_view sourceName) {
  Parsed p;
  const std::string source(sourceName);
  // A settings file is ASCII but for its comments. toml++ 3.3 reaches a point
  // it marks unreachable (undefined behaviour) on some letters beyond ASCII
  // where it expects blanks, so it is given every such byte as '?': lines and
  // their meaning stay, a file that was wrong stays wrong, and a comment may
  // hold any bytes, a file name in any character set too.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string ascii(text);
  for (char& c : ascii)
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  if (const size_t line = LineOfTooManyParts(ascii)) {
    p.Error = source + ":" + std::to_string(line) + ": not a TOML settings file: a key of more than " +
              std::to_string(MostKeyParts) + " parts";
    return p;
  }
  toml::table doc;
  try {
    doc = toml::parse(std::string_view(ascii), std::string_view(source));
  } catch (const toml::parse_error& e) {
    const auto& at = e.source().begin;
    p.Error = source + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) +
              ": not a TOML settings file: " + std::string(e.description());
    return p;
  }
  std::vector<std::pair<std::string, const toml::node*>> leaves;
  Leaves(doc, "", leaves);
  // Tables iterate in key order; errors are reported in the file's order.
  std::stable_sort(leaves.begin(), leaves.end(), [](const auto& a, const auto& b) {
    return a.second->source().begin.line < b.second->source().begin.line;
  });
  for (const auto& [name, node] : leaves) {
    const std::string line = source + ":" + std::to_string(node->source().begin.line) + ": ";
    const Setting* s = config::FindSetting(name);
    if (s == nullptr) {
      p.Error = line + "unknown setting '" + Cut(name) + "'";
      p.Values.clear();
      return p;
    }
    const auto byte = FromNode(*s, *node);
    if (!byte) {
      p.Error = line + "bad value " + Cut(Formatted(*node)) + " for " + name + ": " + std::string(WhatItTakes(s->Type));
      p.Values.clear();
      return p;
    }
    p.Values.push_back({s, *byte});
  }
  return p;
}

}  // namespace vokconf
