#include "each_file.h"

#include "json.h"
#include "save_signals.h"
#include "settings_text.h"
#include "text/text.h"

namespace vokconf {
namespace {

int LoadCode(const store::Error& e) {
  return e.ExitCode == store::ExitNoRecord ? store::ExitNoRecord : store::ExitNotFound;
}

bool IsSettingByte(size_t offset) {
  for (const config::Setting& s : config::Settings)
    if (s.At.Offset == offset) return true;
  return false;
}

bool OtherBytesDiffer(const config::ConfigRecord& before, const config::ConfigRecord& after) {
  for (size_t i = 0; i < config::RecordSize; ++i)
    if (before[i] != after[i] && !IsSettingByte(i)) return true;
  return false;
}

// "key old -> new, ..." for the settings that differ; other bytes of the
// record (a factory restore's) are named last.
std::string ChangeText(const config::ConfigRecord& before, const config::ConfigRecord& after) {
  std::string out;
  for (const config::Setting* s : Differences(before, after)) {
    if (!out.empty()) out += ", ";
    out += s->Name;
    out += ' ';
    out += ValueText(*s, before.At(s->At));
    out += " -> ";
    out += ValueText(*s, after.At(s->At));
  }
  if (OtherBytesDiffer(before, after)) out += out.empty() ? "other bytes of the record" : ", other bytes of the record";
  return out;
}

// {"file":...,"changed":...,"changes":[{"key":...,"old":...,"new":...}]}
std::string ChangeJson(const std::string& path, const config::ConfigRecord& before, const config::ConfigRecord& after,
                       bool dryRun) {
  std::string out = "{" + JsonNameMembers("file", path);
  const auto changed = Differences(before, after);
  const bool others = OtherBytesDiffer(before, after);
  out += changed.empty() && !others ? ",\"changed\":false" : ",\"changed\":true";
  if (dryRun) out += ",\"dry_run\":true";
  out += ",\"changes\":[";
  for (size_t i = 0; i < changed.size(); ++i) {
    const config::Setting& s = *changed[i];
    if (i > 0) out += ',';
    out += "{\"key\":\"";
    out += s.Name;
    out += "\",\"old\":";
    out += JsonValueText(s, before.At(s.At));
    out += ",\"new\":";
    out += JsonValueText(s, after.At(s.At));
    out += '}';
  }
  out += ']';
  if (others) out += ",\"other_bytes\":true";
  out += "}\n";
  return out;
}

// A file's line: with --json every file's, else a file's that changes.
void ChangeLine(Report& report, const std::string& path, const config::ConfigRecord& before,
                const config::ConfigRecord& after, bool differs, bool dryRun) {
  if (report.Json())
    report.Lines({ChangeJson(path, before, differs ? after : before, dryRun)});
  else if (differs)  // already held: no write, no date touched, no line
    report.Lines({report.Shown(path) + ": " + ChangeText(before, after) + '\n'});
}

}  // namespace

bool Load(const std::string& path, store::LoadedFile& file, Report& report, Use use, const char* nameKey) {
  const store::Error e = use == Use::Read     ? store::ReadEditorFile(path, file)
                         : use == Use::DryRun ? store::LoadForDryRun(path, file)
                                              : store::LoadEditorFile(path, file);
  if (e) report.FileFailed(path, LoadCode(e), e, nameKey);
  return !e;
}

void ChangeFiles(const std::vector<std::string>& paths, bool dryRun, Report& report, bool& changed,
                 const std::function<void(config::ConfigRecord&)>& change) {
  for (const std::string& path : paths) {
    store::LoadedFile file;
    if (!Load(path, file, report, dryRun ? Use::DryRun : Use::Change)) continue;
    const config::ConfigRecord before = file.Record();
    config::ConfigRecord after = before;
    change(after);
    const bool differs = file.Differs(after);
    // A signal that ends the program waits while the file is written (a
    // kill between the write and the date put back would leave it with
    // today's date), and then for its line, so that no file is changed
    // without a word saying so. A dry run writes nothing and sets no date,
    // not even the same one.
    if (differs) {
      const store::Error e = dryRun ? store::ForeseeSave(file) : store::Save(file, after, [](bool opens) {
        if (opens) save_signals::SaveBegins();
      });
      if (e) {
        if (!dryRun) save_signals::SaveFailed("vokconf: " + report.Shown(store::Describe(e, path)) + '\n');
        report.FileFailed(path, store::ExitWriteFailure, e);
        continue;
      }
    }
    file.Close();
    changed = changed || differs;
    const bool saved = differs && !dryRun;
    if (saved)
      save_signals::LineBegins("vokconf: " + report.Shown(path) + ": changed, but its line could not be written\n");
    ChangeLine(report, path, before, after, differs, dryRun);
    if (saved) save_signals::LineDone(report.OutputGood());
  }
}

void CompareFiles(const std::vector<std::string>& paths, Report& report, bool& differ,
                  const std::function<void(config::ConfigRecord&)>& change) {
  for (const std::string& path : paths) {
    if (report.Stopped()) return;
    store::LoadedFile file;
    if (!Load(path, file, report, Use::Read)) continue;
    const config::ConfigRecord before = file.Record();
    config::ConfigRecord after = before;
    change(after);
    const bool differs = file.Differs(after);
    file.Close();
    differ = differ || differs;
    ChangeLine(report, path, before, after, differs, false);
  }
}

std::string CommentName(const std::string& path) { return text::PrintableName(path, true); }

}  // namespace vokconf
