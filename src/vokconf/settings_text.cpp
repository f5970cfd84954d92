#include "settings_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <functional>
#include <sstream>

#include <toml++/toml.h>

#include "settings_forms.h"
#include "text/text.h"

namespace vokconf {
namespace {

using config::Kind;
using config::Setting;

std::optional<unsigned> SmallNumber(std::string_view text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  unsigned n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  return n;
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

// A byte as the value the settings text gives it: a switch, a colour's
// name, or beyond the names the number itself, handed to `use`.
template <typename Use>
void AsValue(Kind k, uint8_t byte, Use&& use) {
  if (k == Kind::Flag)
    use(byte != 0);
  else if (byte <= config::MaxColour(k))
    use(std::string(config::ColourNames[byte]));
  else
    use(int64_t{byte});
}

const std::string& JsonValue(Kind k, uint8_t byte) {
  std::string& v = Json().Values[static_cast<size_t>(k)][byte];
  if (v.empty()) AsValue(k, byte, [&](auto value) { v = JsonText(toml::value<decltype(value)>(std::move(value))); });
  return v;
}

}  // namespace

std::string Folded(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '-' && c != '_') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

std::span<const std::string_view> NamesOf(Kind k) {
  if (k == Kind::Flag) return {};
  return std::span<const std::string_view>(config::ColourNames).first(size_t{config::MaxColour(k)} + 1);
}

unsigned HighestNumber(Kind k) { return k == Kind::Flag ? 1 : 255; }

std::string NumberRange(Kind k) { return "0 to " + std::to_string(HighestNumber(k)); }

std::string Cut(std::string_view text) {
  if (text.size() <= MostShown) return std::string(text);
  return text::CutName(text, MostShown, true) + "...";
}

std::string Formatted(const toml::node& n) {
  std::ostringstream os;
  os << toml::toml_formatter{n, toml::format_flags::none};
  return os.str();
}

std::optional<uint8_t> ParseColour(std::string_view text, Kind kind) {
  // Any byte by number: show prints one beyond the list so, and apply takes
  // back what show prints.
  if (auto n = SmallNumber(text)) {
    if (*n <= HighestNumber(kind)) return static_cast<uint8_t>(*n);
    return std::nullopt;
  }
  std::string folded = Folded(text);
  // Either spelling of the grey ones.
  if (const size_t grey = folded.find("grey"); grey != std::string::npos) folded[grey + 2] = 'a';
  const auto names = NamesOf(kind);
  for (size_t i = 0; i < names.size(); ++i)
    if (Folded(names[i]) == folded) return static_cast<uint8_t>(i);
  return std::nullopt;
}

std::optional<uint8_t> ParseSwitch(std::string_view text) {
  std::string t(text);
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (t == "true" || t == "on" || t == "yes" || t == "1") return 1;
  if (t == "false" || t == "off" || t == "no" || t == "0") return 0;
  return std::nullopt;
}

std::string WhatItTakes(Kind k) {
  if (k == Kind::Flag) return "true/false, on/off, yes/no or 1/0";
  const auto names = NamesOf(k);
  const std::string which = names.size() == config::ColourNames.size()
                                ? ""
                                : " from " + std::string(names.front()) + " to " + std::string(names.back());
  return "a colour name" + which + ", or a number " + NumberRange(k);
}

std::string ValueText(const Setting& s, uint8_t byte) {
  if (s.Type == Kind::Flag) return byte != 0 ? Shown().True : Shown().False;
  if (byte <= config::MaxColour(s.Type)) return Shown().Colours[byte];
  return Formatted(toml::value<int64_t>(byte));  // nothing hidden
}

const std::string& JsonValueText(const Setting& s, uint8_t byte) { return JsonValue(s.Type, byte); }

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

std::string JsonLine(const config::ConfigRecord& r, std::string_view nameMembers) {
  const JsonForm& form = Json();
  // The first piece is `{"file":`; the members say the name their own way.
  std::string out = "{";
  out += nameMembers;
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
  AsValue(s.Type, byte, [&](auto value) { t.insert_or_assign(key, std::move(value)); });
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
  for (std::string_view name : NamesOf(s.Type)) {
    out += name;
    out += ", ";
  }
  // A number beyond the names is a raw byte, as show prints it.
  return out + "or " + NumberRange(s.Type) + "\n";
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
    for (std::string_view name : NamesOf(s.Type)) values.push_back(std::string(name));
  }
  doc.insert_or_assign("values", std::move(values));
  doc.insert_or_assign("numbers", toml::array{0, static_cast<int64_t>(HighestNumber(s.Type))});
  toml::table factory;
  PutValue(factory, "v", s, config::CompiledInRecord().At(s.At));
  doc.insert_or_assign("factory", *factory.get("v"));
  return JsonText(doc) + '\n';
}

}  // namespace vokconf
