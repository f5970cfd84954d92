// The commands that only read: show, check, get, keys and diff.
#include <CLI/CLI.hpp>

#include "command_table.h"
#include "command_words.h"
#include "each_file.h"
#include "json.h"
#include "settings_text.h"

namespace vokconf {
namespace {

void Show(const std::vector<std::string>& paths, Report& report) {
  for (const std::string& path : paths) {
    if (report.Stopped()) return;
    store::LoadedFile file;
    if (!Load(path, file, report, Use::Read)) continue;
    const config::ConfigRecord r = file.Record();
    file.Close();
    report.Lines({report.Json() ? JsonLine(r, JsonNameMembers("file", path)) : TomlText(r, CommentName(path))});
  }
}

// The record's place, and a line for each byte no setting takes.
void CheckOne(const std::string& path, Report& report, bool& odd) {
  store::LoadedFile file;
  if (!Load(path, file, report, Use::Read)) return;
  const config::ConfigRecord r = file.Record();
  file.Close();
  const std::string name = report.Shown(path);
  const int64_t fromEnd = file.Length - file.RecordPosition;
  std::vector<std::string> lines;
  std::string json = "{" + JsonNameMembers("file", path) + ",\"record_at\":" + std::to_string(file.RecordPosition) +
                     ",\"length\":" + std::to_string(file.Length) + ",\"from_end\":" + std::to_string(fromEnd) +
                     ",\"odd\":[";
  lines.push_back(name + ": record at byte " + std::to_string(file.RecordPosition) + " of " +
                  std::to_string(file.Length) + ", " + std::to_string(fromEnd) + " from the end\n");
  bool first = true;
  for (const config::Setting& s : config::Settings) {
    const unsigned v = r.At(s.At);
    std::string why;
    if (s.Type == config::Kind::Flag && v > 1)
      why = "neither 0 nor 1 (shown as on)";
    else if (s.Type != config::Kind::Flag && v > config::MaxColour(s.Type))
      why = "beyond " + std::to_string(unsigned{config::MaxColour(s.Type)});
    if (why.empty()) continue;
    odd = true;
    lines.push_back(name + ": " + std::string(s.Name) + " holds " + std::to_string(v) + ", " + why + '\n');
    json += first ? "{\"key\":\"" : ",{\"key\":\"";
    json += std::string(s.Name) + "\",\"byte\":" + std::to_string(v) + ",\"why\":\"" + why + "\"}";
    first = false;
  }
  if (report.Json())
    report.Lines({json + "]}\n"});
  else
    report.Lines(lines);
}

// The values of the keys in one file, one a line, in the order asked.
void Get(const std::string& path, const std::vector<const config::Setting*>& keys, Report& report) {
  store::LoadedFile file;
  if (!Load(path, file, report, Use::Read)) return;
  const config::ConfigRecord r = file.Record();
  file.Close();
  std::string lines;
  for (const config::Setting* s : keys) lines += PlainValue(*s, r.At(s->At)) + '\n';
  report.Lines({lines});
}

void Diff(const std::string& a, const std::string& b, Report& report, bool& differ) {
  store::LoadedFile fa, fb;
  const bool okA = Load(a, fa, report, Use::Read, "a");
  const bool okB = Load(b, fb, report, Use::Read, "b");
  if (!okA || !okB) return;
  const config::ConfigRecord ra = fa.Record(), rb = fb.Record();
  fa.Close();
  fb.Close();
  const auto differences = Differences(ra, rb);
  differ = !differences.empty();
  std::vector<std::string> lines;
  if (report.Json()) {
    std::string line = "{" + JsonNameMembers("a", a) + "," + JsonNameMembers("b", b) +
                       (differ ? ",\"differ\":true" : ",\"differ\":false") + ",\"differences\":[";
    for (size_t i = 0; i < differences.size(); ++i) {
      const config::Setting& s = *differences[i];
      line += i > 0 ? ",{\"key\":\"" : "{\"key\":\"";
      line += s.Name;
      line += "\",\"a\":" + JsonValueText(s, ra.At(s.At)) + ",\"b\":" + JsonValueText(s, rb.At(s.At)) + "}";
    }
    lines.push_back(line + "]}\n");
  } else {
    for (const config::Setting* s : differences)
      lines.push_back(std::string(s->Name) + ": " + ValueText(*s, ra.At(s->At)) + " vs " + ValueText(*s, rb.At(s->At)) +
                      '\n');
  }
  report.Lines(lines);
}

void DeclareShow(CLI::App& sub, Options& o) {
  JsonFlag(sub, o);
  sub.add_flag("--factory", o.Factory, "The factory settings, read from no file");
  ListOptions(sub, o);
  sub.add_option("FILE", o.Files, "Editor files (default VOK.EXE)");
}

int RunShow(Options& o, Context& c) {
  if (o.Factory) {
    if (!o.Files.empty() || o.Listed) return UsageFault(c.Io, "show --factory reads no file", "show ");
    c.Out.Lines({o.Json ? FactoryJsonLine() : TomlText(config::CompiledInRecord(), "the factory")});
    return 0;
  }
  if (o.Files.empty() && !o.Listed) o.Files.push_back(DefaultFile);
  if (!o.Json && o.Files.size() > 1)
    return UsageFault(c.Io, "show prints one file as TOML; --json prints several", "show ");
  Show(o.Files, c.Out);
  return 0;
}

void DeclareCheck(CLI::App& sub, Options& o) {
  JsonFlag(sub, o);
  ListOptions(sub, o);
  sub.add_option("FILE", o.Files, "Editor files (default VOK.EXE)");
}

int RunCheck(Options& o, Context& c) {
  if (o.Files.empty() && !o.Listed) o.Files.push_back(DefaultFile);
  for (const std::string& path : o.Files) {
    if (c.Out.Stopped()) break;
    CheckOne(path, c.Out, c.Odd);
  }
  return 0;
}

void DeclareGet(CLI::App& sub, Options& o) {
  sub.add_option("FILE KEY", o.Words, "Editor file (default VOK.EXE), then setting names")->required();
}

int RunGet(Options& o, Context& c) {
  // The first word is the file unless it is a key: "./alpha-filter" reads
  // a file of that name.
  std::string path = DefaultFile;
  if (config::FindSetting(o.Words[0]) == nullptr) {
    path = o.Words[0];
    o.Words.erase(o.Words.begin());
  }
  std::vector<const config::Setting*> named;
  if (path.empty() || o.Words.empty() || !KeysNamed(o.Words, named, c.Io)) {
    if (path.empty()) c.Io.Err << "vokconf: an empty file name\n";
    if (o.Words.empty()) c.Io.Err << "vokconf: no setting named: get [FILE] KEY...\n";
    return exit_code::Usage;
  }
  Get(path, named, c.Out);
  return 0;
}

void DeclareKeys(CLI::App& sub, Options& o) { sub.add_flag("--json", o.Json, "One JSON object per setting and line"); }

int RunKeys(Options& o, Context& c) {
  std::string lines;
  for (const config::Setting& s : config::Settings) lines += o.Json ? KeyJsonLine(s) : KeyLine(s);
  c.Out.Lines({lines});
  return 0;
}

void DeclareDiff(CLI::App& sub, Options& o) {
  JsonFlag(sub, o);
  sub.add_option("A", o.One, "Editor file")->required();
  sub.add_option("B", o.Two, "Editor file")->required();
}

int RunDiff(Options& o, Context& c) {
  if (o.One.empty() || o.Two.empty()) return UsageFault(c.Io, "an empty file name", "diff ");
  Diff(o.One, o.Two, c.Out, c.Odd);
  return 0;
}

}  // namespace

extern const Command ShowCommand{
    "show", "Print the settings as TOML (or one JSON line per file)", DeclareShow, RunShow, Role::Reads, false};
extern const Command CheckCommand{
    "check", "Find the record and name every odd byte in it", DeclareCheck, RunCheck, Role::Reads, false};
extern const Command GetCommand{"get",       "Print the values of the named settings, one a line:\nget [FILE] KEY...",
                                DeclareGet,  RunGet,
                                Role::Reads, false};
extern const Command KeysCommand{
    "keys", "List every setting's name and the values it takes", DeclareKeys, RunKeys, Role::Reads, false};
extern const Command DiffCommand{
    "diff", "Print the settings that differ between A and B", DeclareDiff, RunDiff, Role::Reads, false};

}  // namespace vokconf
