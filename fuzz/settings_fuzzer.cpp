// vokconf's settings files (TOML and JSON) and KEY=VALUE words, as a hostile user writes
// them: whatever is accepted changes setting bytes only, and reads back the
// same through the text form.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/config_record.h"
#include "settings_text.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

bool IsSettingByte(size_t offset) {
  for (const config::Setting& s : config::Settings)
    if (s.At.Offset == offset) return true;
  return false;
}

void Accepted(const vokconf::Assignments& values) {
  config::ConfigRecord r = config::CompiledInRecord();
  vokconf::Apply(values, r);
  for (size_t i = 0; i < config::RecordSize; ++i)
    if (!IsSettingByte(i)) Check(r[i] == config::CompiledInRecord()[i], "a byte outside the settings changed");
  // What was made reads back as itself, from either form.
  for (const std::string& form : {vokconf::TomlText(r, "F"), vokconf::JsonLine(r, "\"file\":\"F\"")}) {
    const auto again = vokconf::ParseSettingsFile(form, "f");
    Check(again.Error.empty(), "the text form of an accepted record is refused");
    config::ConfigRecord other = r;
    vokconf::Apply(again.Values, other);
    Check(other == r, "the text form does not give the record back");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto file = vokconf::ParseSettingsFile(text, "fuzz.toml");
  Check(file.Error.empty() || file.Values.empty(), "values handed out beside an error");
  Check(file.Error.empty() || file.Error.rfind("fuzz.toml:", 0) == 0, "an error that names no line");
  if (file.Error.empty()) Accepted(file.Values);
  const auto word = vokconf::ParseAssignmentWord(text);
  Check(word.Error.empty() == (word.Values.size() == 1), "a word gives one value or an error");
  if (word.Error.empty()) Accepted(word.Values);
  return 0;
}
