// JSON as vokconf writes and reads it: names carried exactly whatever their
// bytes, and the settings object that show --json writes read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <toml++/toml.h>

namespace vokconf {

// A JSON string of valid UTF-8 text: control characters (C0, DEL and C1)
// and the two line separators as escapes, so that neither a terminal nor a
// line-reading script sees them raw.
void AppendJsonString(std::string& out, std::string_view utf8);

std::string Base64(std::string_view bytes);

// `"KEY":"NAME"` for a file name: exact when the name is UTF-8; otherwise
// each stray byte as U+FFFD, followed by `,"KEY_bytes":"BASE64"`.
std::string JsonNameMembers(std::string_view key, std::string_view name);

// One value of a JSON settings text: where it stands and what it holds, as a
// TOML node so that both texts are checked by one rule.
struct JsonLeaf {
  std::string Name;  // dotted; a part holding a dot is kept in quotes
  size_t Line;
  std::unique_ptr<toml::node> Value;
};

struct JsonLeaves {
  std::vector<JsonLeaf> Leaves;
  std::string Error;  // "LINE: why", empty when read
};

// A JSON object of settings, or a whole line of show --json (whose
// "settings" object is then taken).
JsonLeaves ParseJsonSettings(std::string_view text);

}  // namespace vokconf
