// The settings as text: the values a user reads and types, the TOML and JSON
// forms of a record, and the settings files and KEY=VALUE words that change
// one. Nothing here touches a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_record.h"

namespace vokconf {

// One setting to be given a value. For a colour the byte is stored as it is;
// for an option only its truth counts (see Apply).
struct Assignment {
  const config::Setting* Target;
  uint8_t Value;
};
using Assignments = std::vector<Assignment>;

// A colour by name (case, blanks, dashes and underscores ignored) from the
// list of its kind, or as a number 0 to 255: that byte, as show prints one
// beyond the list.
std::optional<uint8_t> ParseColour(std::string_view text, config::Kind kind);
// true/false, on/off, yes/no, 1/0, in any case; 1 or 0.
std::optional<uint8_t> ParseSwitch(std::string_view text);

// What a setting's byte reads as: a quoted colour name, a number for a
// colour beyond its list, or a boolean; written by the TOML library.
std::string ValueText(const config::Setting& s, uint8_t byte);

// The same value as JSON: a string, a number or a boolean.
const std::string& JsonValueText(const config::Setting& s, uint8_t byte);

// What a key takes, for messages and the list of keys.
std::string WhatItTakes(config::Kind k);

// Whether two bytes of this setting read the same (options by truth).
bool SameValue(const config::Setting& s, uint8_t a, uint8_t b);

// Applies the assignments to r; a later one for the same key wins. An option
// already on stays as it is when set on, so that a byte of 2 is not
// rewritten as 1.
void Apply(const Assignments& a, config::ConfigRecord& r);

// The assignments that carry every setting of `from`.
Assignments AllSettingsOf(const config::ConfigRecord& from);

// The keys whose values differ between two records, in table order.
std::vector<const config::Setting*> Differences(const config::ConfigRecord& a, const config::ConfigRecord& b);

// The text form: a comment naming the file, then one `key = value` a line.
std::string TomlText(const config::ConfigRecord& r, std::string_view shownName);

// One line of JSON (newline included): {MEMBERS,"settings":{...}}, where
// the members name the file.
std::string JsonLine(const config::ConfigRecord& r, std::string_view nameMembers);

// The factory settings as one line of JSON: {"factory":true,"settings":{...}}.
std::string FactoryJsonLine();

// A setting's value as a script reads it: the colour name or number, or
// true/false, without TOML's quotes.
std::string PlainValue(const config::Setting& s, uint8_t byte);

// A line of `keys`: the key, a tab, what it takes; or the same as JSON.
std::string KeyLine(const config::Setting& s);
std::string KeyJsonLine(const config::Setting& s);

struct Parsed {
  Assignments Values;
  std::string Error;  // empty when parsed
};

// A KEY=VALUE word of the command line; the error names the word. A value
// in double quotes (as show and get print names) is taken without them.
Parsed ParseAssignmentWord(std::string_view word);

// The setting of a key the user typed, or nullptr with `error` saying why
// (and which key was likely meant); `where` is the word it came in, if any.
const config::Setting* KnownKey(std::string_view key, std::string& error, std::string_view where = {});

// A settings file: TOML, or JSON when its first character (after blanks) is
// '{', which no TOML document begins with. It must be UTF-8 and name at
// least one setting; the error names the source and the line.
Parsed ParseSettingsFile(std::string_view text, std::string_view sourceName);

}  // namespace vokconf
