#include "commands.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sstream>

#include <CLI/CLI.hpp>

#include "editor.h"
#include "json.h"
#include "kit/signals.h"
#include "settings_text.h"
#include "store/store.h"
#include "suggest.h"
#include "text/text.h"

namespace vokconf {
namespace {

constexpr const char* DefaultFile = "VOK.EXE";

// What the run prints and how it ends: lines written a file at a time, the
// first failing file's code, and a reader that went away.
class Report {
 public:
  Report(Streams io, bool json, bool onlyReads) : io_(io), json_(json), onlyReads_(onlyReads) {}

  bool Json() const { return json_; }
  std::string Shown(const std::string& name) const { return text::PrintableName(name, io_.Utf8); }

  void Fail(int code, const std::string& message) {
    // A line in one write: runs side by side into one log (xargs -P) do not
    // cut each other's lines.
    io_.Err << "vokconf: " + text::PrintableName(message, io_.Utf8) + '\n';
    if (code_ == 0) code_ = code;
  }
  // The file's line on standard error; with --json its record on standard
  // output too, so that a script sees every file it named.
  void FileFailed(const std::string& path, int code, const store::Error& e, const char* nameKey = "file") {
    Fail(code, store::Describe(e, path));
    if (!json_) return;
    std::string line = "{" + JsonNameMembers(nameKey, path) + ",\"exit\":" + std::to_string(code) + ",\"error\":";
    AppendJsonString(line, text::PrintableName(e.Reason, true));
    Lines({line + "}\n"});
  }

  // One file's lines, out before the next file is touched: in one write when
  // they fit in what a pipe keeps whole, else a write a line.
  void Lines(const std::vector<std::string>& lines) {
    if (gone_) return;
    size_t total = 0;
    for (const std::string& l : lines) total += l.size();
    if (total <= PIPE_BUF) {
      std::string all;
      all.reserve(total);
      for (const std::string& l : lines) all += l;
      Put(all);
    } else {
      for (const std::string& l : lines) Put(l);
    }
  }

  // A command that only reads stops once its reader is gone: nothing it
  // would print can reach anyone.
  bool Stopped() const { return gone_; }
  int Code() const { return code_; }

 private:
  void Put(const std::string& text) {
    if (gone_) return;
    io_.Out << text;
    io_.Out.flush();
    if (!io_.Out && onlyReads_ && io_.ReaderGone != nullptr && io_.ReaderGone()) gone_ = true;
  }

  Streams io_;
  bool json_, onlyReads_;
  bool gone_ = false;
  int code_ = 0;
};

// The load's failures as vokconf reports them: 4 when the file cannot be
// opened or read, 2 when it holds no record.
int LoadCode(const store::Error& e) {
  return e.ExitCode == store::ExitNoRecord ? store::ExitNoRecord : store::ExitNotFound;
}

// A file only read (shown, compared, copied from) is opened read-only: it may
// be one the user cannot write, or on a read-only disk. A dry run opens it
// read-only too (on an overlay filesystem an open for writing copies the
// file up), yet refuses as the change would.
enum class Use { Read, Change, DryRun };

bool Load(const std::string& path, store::LoadedFile& file, Report& report, Use use, const char* nameKey = "file") {
  const store::Error e = use == Use::Read     ? store::ReadEditorFile(path, file)
                         : use == Use::DryRun ? store::LoadForDryRun(path, file)
                                              : store::LoadEditorFile(path, file);
  if (e) report.FileFailed(path, LoadCode(e), e, nameKey);
  return !e;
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

// Every signal held from the save's window to the end of the scope.
class SignalsHeld {
 public:
  SignalsHeld() = default;
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld() {
    if (held_) kit::HoldSignals(false);
  }
  void Hold() {
    if (!held_) kit::HoldSignals(true);
    held_ = true;
  }

 private:
  bool held_ = false;
};

// Loads each file, changes its record and saves it when it changed. `changed`
// is set when any file changed (or would).
template <typename Change>
void ChangeFiles(const std::vector<std::string>& paths, bool dryRun, Report& report, bool& changed, Change change) {
  for (const std::string& path : paths) {
    store::LoadedFile file;
    if (!Load(path, file, report, dryRun ? Use::DryRun : Use::Change)) continue;
    const config::ConfigRecord before = file.Record();
    config::ConfigRecord after = before;
    change(after);
    const bool differs = file.Differs(after);
    // A signal that ends the program waits while the file is written (a
    // kill between the write and the date put back would leave it with
    // today's date), and then until its line is out, so that no file is
    // changed without a line saying so. A dry run writes nothing and sets
    // no date, not even the same one.
    SignalsHeld held;
    if (differs) {
      const store::Error e = dryRun ? store::ForeseeSave(file) : store::Save(file, after, [&held](bool hold) {
        if (hold) held.Hold();
      });
      if (e) {
        report.FileFailed(path, store::ExitWriteFailure, e);
        continue;
      }
    }
    file.Close();
    changed = changed || differs;
    if (report.Json())
      report.Lines({ChangeJson(path, before, differs ? after : before, dryRun)});
    else if (differs)  // already held: no write, no date touched, no line
      report.Lines({report.Shown(path) + ": " + ChangeText(before, after) + '\n'});
  }
}

// The name in the TOML's comment: any TOML parser wants UTF-8, so in another
// character set only its ASCII is kept.
std::string CommentName(const std::string& path, bool utf8) {
  std::string name = text::PrintableName(path, utf8);
  if (!utf8)
    for (char& c : name)
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  return name;
}

void Show(const std::vector<std::string>& paths, Streams io, Report& report) {
  for (const std::string& path : paths) {
    if (report.Stopped()) return;
    store::LoadedFile file;
    if (!Load(path, file, report, Use::Read)) continue;
    const config::ConfigRecord r = file.Record();
    file.Close();
    report.Lines(
        {report.Json() ? JsonLine(r, JsonNameMembers("file", path)) : TomlText(r, CommentName(path, io.Utf8))});
  }
}

// A settings file is small; a bigger one (or /dev/zero) is no settings file.
constexpr size_t MaxSettingsBytes = 1 << 20;

// Through istream::read, which turns a failing read into a state rather than
// an exception (a directory given as standard input).
bool ReadStream(std::istream& in, std::string& text) {
  char buffer[65536];
  while (in && text.size() <= MaxSettingsBytes) {
    in.read(buffer, sizeof buffer);
    text.append(buffer, static_cast<size_t>(in.gcount()));
  }
  return !in.bad();
}

// Plain descriptors for a named file: a pipe from <(...) works, and a
// directory says so.
bool ReadNamed(const std::string& path, std::string& text, int& err) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return false;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0 || (text.append(buffer, static_cast<size_t>(n)), text.size() > MaxSettingsBytes)) break;
  }
  ::close(fd);
  return err == 0;
}

bool ReadSettings(const std::string& source, Streams io, Assignments& out, Report& report) {
  std::string text;
  const std::string shown = source == "-" ? "(standard input)" : source;
  int err = 0;
  if (!(source == "-" ? ReadStream(io.In, text) : ReadNamed(source, text, err))) {
    report.Fail(exit_code::BadSettings,
                shown + ": cannot be read" + (err != 0 ? std::string(": ") + std::strerror(err) : ""));
    return false;
  }
  if (text.size() > MaxSettingsBytes) {
    report.Fail(exit_code::BadSettings, shown + ": larger than 1 MiB, not a settings file");
    return false;
  }
  Parsed p = ParseSettingsFile(text, shown);
  if (!p.Error.empty()) {
    report.Fail(exit_code::BadSettings, p.Error);
    return false;
  }
  out = std::move(p.Values);
  return true;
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

void Check(const std::vector<std::string>& paths, Report& report, bool& odd) {
  for (const std::string& path : paths) {
    if (report.Stopped()) return;
    store::LoadedFile file;
    if (!Load(path, file, report, Use::Read)) continue;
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

// The keys of `reset`: each back to its factory value.
Assignments FactoryValuesOf(const std::vector<const config::Setting*>& keys) {
  Assignments out;
  for (const config::Setting* s : keys) out.push_back({s, config::CompiledInRecord().At(s->At)});
  return out;
}

// The settings as TOML in the user's editor. What the user changed is
// applied to the file as it is when the editor ends: a setting changed
// meanwhile by another hand and left alone in the text keeps that change.
void EditFile(const std::string& path, Streams io, Report& report, bool& changed) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    report.Fail(exit_code::Usage, "edit needs a terminal; in a script, use show and apply");
    return;
  }
  // Opened to be changed: a file the user may not write is told now, not
  // after the editing.
  store::LoadedFile file;
  if (!Load(path, file, report, Use::Change)) return;
  const config::ConfigRecord shown = file.Record();
  const std::string before = TomlText(shown, CommentName(path, io.Utf8));
  file.Close();
  const std::string source = report.Shown(path) + " (edited)";
  Assignments wanted;
  EditResult edited = EditText(
      before,
      [&](const std::string& text) {
        Parsed p = ParseSettingsFile(text, source);
        wanted.clear();
        for (const Assignment& a : p.Values)
          if (!SameValue(*a.Target, shown.At(a.Target->At), a.Value)) wanted.push_back(a);
        return text::PrintableName(p.Error, io.Utf8);
      },
      STDIN_FILENO, io.Err);
  // A text changed only in its comments or layout changes no setting.
  if (edited.End == EditEnd::Edited && wanted.empty()) edited.End = EditEnd::Unchanged;
  switch (edited.End) {
    case EditEnd::Edited:
      ChangeFiles({path}, false, report, changed, [&](config::ConfigRecord& r) { Apply(wanted, r); });
      return;
    case EditEnd::Unchanged: io.Err << "vokconf: " + report.Shown(path) + ": no change made\n"; return;
    case EditEnd::EditorFailed: report.Fail(exit_code::Differs, edited.Message + "; nothing written"); return;
    case EditEnd::GaveUp: report.Fail(exit_code::BadSettings, report.Shown(path) + ": nothing written"); return;
    case EditEnd::TempFailed: report.Fail(exit_code::OutputFailed, edited.Message); return;
    case EditEnd::Ended:
      io.Err << "vokconf: " + report.Shown(path) + ": " + edited.Message + "; nothing written\n" << std::flush;
      kit::EndBySignal(edited.Signal);
  }
}

// `code`, or 74 when the output (help too) could not be written.
int Written(Streams io, int code) {
  io.Out.flush();
  if (io.Out) return code;
  io.Err << "vokconf: standard output: cannot be written\n";
  return exit_code::OutputFailed;
}

void Unmarked(std::string& word) {
  if (!word.empty() && word.back() == '\0') word.pop_back();
}

// "set KEY=VALUE... -- FILE..." and "reset KEY... -- FILE...": the words
// after "--" are the files when the first word before it is a setting (for
// set, its KEY=VALUE). Any other "--" keeps its meaning: "set -- -n.EXE
// alpha-filter=on" is the file -n.EXE, as it always was.
bool SplitOffFiles(std::vector<std::string>& args, std::vector<std::string>& files) {
  if (args.empty() || (args[0] != "set" && args[0] != "reset")) return false;
  const auto end = std::find(args.begin() + 1, args.end(), "--");
  if (end == args.end()) return false;
  const auto first = std::find_if(args.begin() + 1, end, [](const std::string& w) { return w.empty() || w[0] != '-'; });
  if (first == end) return false;
  std::string_view key = *first;
  if (args[0] == "set") {
    if (key.find('=') == std::string_view::npos) return false;
    key = key.substr(0, key.find('='));
  }
  if (config::FindSetting(key) == nullptr) return false;
  files.assign(end + 1, args.end());
  args.erase(end, args.end());
  return true;
}

// CLI11 ends a command at a "--" that comes once its positionals have a
// value each, and then refuses the words after it ("check A.EXE -- -B.EXE").
// Every word before "--" that begins with '-' is an option taking no value,
// so the options are moved before the "--" and the other words after it, each
// keeping its meaning and its order.
void OptionsBeforeDashes(std::vector<std::string>& args) {
  const auto dashes = std::find(args.begin() + 1, args.end(), "--");
  if (dashes == args.end()) return;
  const auto words = std::stable_partition(args.begin() + 1, dashes,
                                           [](const std::string& w) { return w.size() >= 2 && w[0] == '-'; });
  std::rotate(words, dashes, dashes + 1);
}

// A first word that names a setting and no file is a file forgotten.
bool NoSuchName(const std::string& word) {
  struct stat st {};
  return ::lstat(word.c_str(), &st) != 0 && errno == ENOENT;
}

// The keys named on the command line; the error names the first unknown one.
bool KeysNamed(const std::vector<std::string>& words, std::vector<const config::Setting*>& keys, Streams io) {
  for (const std::string& w : words) {
    const config::Setting* s = config::FindSetting(w);
    if (s == nullptr) {
      std::vector<std::string_view> names(config::Settings.size());
      std::transform(config::Settings.begin(), config::Settings.end(), names.begin(),
                     [](const config::Setting& k) { return k.Name; });
      io.Err << "vokconf: unknown setting '" + text::PrintableName(w, io.Utf8) + "'" + DidYouMean(w, names) +
                    "; 'vokconf keys' lists them\n";
      return false;
    }
    keys.push_back(s);
  }
  return true;
}

// "show [--json] [FILE...]": how a command is called, from its options.
std::string Usage(const CLI::App& sub) {
  std::string out = sub.get_name();
  for (const CLI::Option* o : sub.get_options()) {
    if (o->get_name() == "--help") continue;
    if (o->nonpositional()) {
      out += " [" + (o->get_lnames().empty() ? "-" + o->get_snames()[0] : "--" + o->get_lnames()[0]) + "]";
    } else {
      std::string word = o->get_name() + (o->get_items_expected_max() > 1 ? "..." : "");
      out += o->get_required() ? " " + word : " [" + word + "]";
    }
  }
  return out;
}

// The command line's faults in the program's own words, before CLI11 sees
// it: an unknown option, with the nearest one, and a value given to a switch.
std::string OptionFault(const CLI::App& sub, const std::vector<std::string>& words) {
  std::vector<std::string> names;
  for (const CLI::Option* o : sub.get_options()) {
    if (!o->nonpositional()) continue;
    for (const std::string& l : o->get_lnames()) names.push_back("--" + l);
    for (const std::string& s : o->get_snames()) names.push_back("-" + s);
  }
  for (const std::string& w : words) {
    if (w == "--") break;
    if (w.size() < 2 || w[0] != '-') continue;
    const std::string name = w.substr(0, w.find('='));
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      std::vector<std::string_view> candidates(names.begin(), names.end());
      return "unknown option '" + w + "' for " + sub.get_name() + DidYouMean(name, candidates);
    }
    if (name.size() < w.size()) return "the option " + name + " takes no value, as in '" + w + "'";
  }
  return "";
}

}  // namespace

int Run(const std::vector<std::string>& args, Streams io) {
  CLI::App app{"Shows and changes the settings that the VOK editor keeps in its program file.", "vokconf"};
  app.require_subcommand(1, 1);
  app.set_version_flag("--version", "vokconf " VOK_VERSION);
  app.footer(
      "Exit: 0 done, 1 diff different, check found odd bytes or edit's editor failed,\n"
      "2 no record, 3 save refused or failed, 4 cannot be opened, 10 changed (with\n"
      "--exit-changed), 64 bad command line, 65 bad settings file, 74 output failed,\n"
      "141 reader gone, 128 + N edit ended by signal N. See vokconf(1).");

  bool json = false, dryRun = false, exitChanged = false, factorySettings = false, all = false;
  std::vector<std::string> files, words;
  std::string one, two;
  // No flag takes a value: "--dry-run=no" would make a dry run write.
  app.option_defaults()->disable_flag_override();
  const auto jsonFlag = [&](CLI::App* sub) { sub->add_flag("--json", json, "One JSON object per file and line"); };
  const auto changeFlags = [&](CLI::App* sub) {
    sub->add_flag("-n,--dry-run", dryRun, "Print what would change; write nothing");
    jsonFlag(sub);
    sub->add_flag("--exit-changed", exitChanged, "Exit 10 when a file changed (or would)");
  };

  auto* show = app.add_subcommand("show", "Print the settings as TOML (or one JSON line per file)");
  jsonFlag(show);
  show->add_flag("--factory", factorySettings, "The factory settings, read from no file");
  show->add_option("FILE", files, "Editor files (default VOK.EXE)");

  auto* set = app.add_subcommand(
      "set", "Change the named settings and save:\nset FILE KEY=VALUE..., or set KEY=VALUE... -- FILE...");
  changeFlags(set);
  set->add_option("FILE", one, "Editor file")->required();
  set->add_option("KEY=VALUE", words, "Settings, e.g. text.foreground=yellow");

  auto* apply = app.add_subcommand("apply", "Apply a settings file to each FILE");
  changeFlags(apply);
  apply->add_option("SETTINGS", one, "Settings file, TOML or JSON; - for standard input")->required();
  apply->add_option("FILE", files, "Editor files")->required();

  auto* copy = app.add_subcommand("copy", "Copy the 32 settings of FROM onto each TO");
  changeFlags(copy);
  copy->add_option("FROM", one, "Editor file to copy from")->required();
  copy->add_option("TO", files, "Editor files to change")->required();

  auto* diff = app.add_subcommand("diff", "Print the settings that differ between A and B");
  jsonFlag(diff);
  diff->add_option("A", one, "Editor file")->required();
  diff->add_option("B", two, "Editor file")->required();

  auto* factory = app.add_subcommand("factory", "Put the factory settings back, as the menu's restore does");
  changeFlags(factory);
  factory->add_option("FILE", files, "Editor files")->required();

  auto* check = app.add_subcommand("check", "Find the record and name every odd byte in it");
  jsonFlag(check);
  check->add_option("FILE", files, "Editor files (default VOK.EXE)");

  auto* get = app.add_subcommand("get", "Print the values of the named settings, one a line:\nget [FILE] KEY...");
  get->add_option("FILE KEY", words, "Editor file (default VOK.EXE), then setting names")->required();

  auto* keys = app.add_subcommand("keys", "List every setting's name and the values it takes");
  keys->add_flag("--json", json, "One JSON object per setting and line");

  auto* reset = app.add_subcommand(
      "reset", "Put the named settings back to their factory values:\nreset FILE KEY..., reset KEY... -- FILE...");
  changeFlags(reset);
  reset->add_flag("--all", all, "All 32 settings; every word is then a file");
  reset->add_option("FILE KEY", words, "Editor file, then setting names")->required();

  auto* edit = app.add_subcommand("edit", "Edit the settings in $VISUAL or $EDITOR and save the changes");
  const CLI::Option* editFile = edit->add_option("FILE", one, "Editor file (default VOK.EXE)");
  // The command list's names are short: a narrow first column keeps its lines
  // within 80 columns. The commands keep the wide one their options need.
  auto commandList = std::make_shared<CLI::Formatter>();
  commandList->column_width(12);
  app.formatter(commandList);

  const auto usageFault = [&](const std::string& message, const std::string& helpFor) {
    io.Err << "vokconf: " + text::PrintableName(message, io.Utf8) + "\nRun 'vokconf " + helpFor +
                  "--help' for usage.\n";
    return exit_code::Usage;
  };
  if (args.empty()) return usageFault("no command given", "");
  // The words before the command: only the program's own options.
  for (const std::string& a : args) {
    if (a.empty() || a[0] != '-') break;
    const std::string name = a.substr(0, a.find('='));
    if (name != "-h" && name != "--help" && name != "--version")
      return usageFault("unknown option '" + a + "'" + DidYouMean(name, {"--help", "--version"}), "");
  }
  CLI::App* command = nullptr;
  if (args[0].empty() || args[0][0] != '-') {
    std::vector<std::string_view> names;
    for (CLI::App* sub : app.get_subcommands({})) {
      names.push_back(sub->get_name());
      if (sub->get_name() == args[0]) command = sub;
    }
    if (command == nullptr)
      return usageFault("unknown command '" + args[0] + "'" +
                            (args[0] == "help" ? " (did you mean --help?)" : DidYouMean(args[0], names)),
                        "");
    const std::string fault = OptionFault(*command, {args.begin() + 1, args.end()});
    if (!fault.empty()) return usageFault(fault, command->get_name() + " ");
  }
  std::vector<std::string> targets;  // the files after "--" of set and reset
  std::vector<std::string> words0 = args;
  const bool manyFiles = SplitOffFiles(words0, targets);
  if (!manyFiles && command != nullptr) OptionsBeforeDashes(words0);
  try {
    std::vector<std::string> reversed(words0.rbegin(), words0.rend());
    // CLI11 reads a word in brackets as a list, "[a,b]" as the files a and
    // b; here each word is one name. No word of a command line holds a NUL,
    // so one after the bracket keeps the word whole and is taken off after.
    for (std::string& a : reversed)
      if (a.size() >= 2 && a.front() == '[' && a.back() == ']') a.push_back('\0');
    app.parse(reversed);
    for (std::vector<std::string>* list : {&files, &words})
      for (std::string& w : *list) Unmarked(w);
    Unmarked(one);
    Unmarked(two);
  } catch (const CLI::CallForHelp&) {
    io.Out << app.help();  // the command's own, after its name
    return Written(io, exit_code::Ok);
  } catch (const CLI::CallForVersion& e) {
    io.Out << e.what() << '\n';
    return Written(io, exit_code::Ok);
  } catch (const CLI::CallForAllHelp&) {
    io.Out << app.help("", CLI::AppFormatMode::All);
    return Written(io, exit_code::Ok);
  } catch (const CLI::ParseError& e) {
    if (command == nullptr) return usageFault("bad command line", "");
    const std::string usage = "usage: vokconf " + Usage(*command);
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr)
      return usageFault(command->get_name() + ": too few arguments; " + usage, command->get_name() + " ");
    if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr)
      return usageFault(command->get_name() + ": too many arguments; " + usage, command->get_name() + " ");
    std::string what = e.what();
    what.erase(std::remove(what.begin(), what.end(), '\0'), what.end());
    return usageFault(command->get_name() + ": " + what + "; " + usage, command->get_name() + " ");
  }

  // An empty name (a script's unset variable) is a fault of the command
  // line, found before any file is touched.
  bool emptyName =
      ((apply->parsed() || copy->parsed() || diff->parsed()) && one.empty()) || (diff->parsed() && two.empty());
  for (const std::string& f : files) emptyName = emptyName || f.empty();
  for (const std::string& f : targets) emptyName = emptyName || f.empty();
  if (set->parsed() && !manyFiles && one.empty()) emptyName = true;
  // Named but empty is no default: "edit $f" with $f unset is not VOK.EXE.
  if (editFile->count() > 0 && one.empty()) emptyName = true;
  if (emptyName) return usageFault("an empty file name", command->get_name() + " ");
  if (manyFiles && targets.empty()) return usageFault("no file after '--'", command->get_name() + " ");

  const bool onlyReads = show->parsed() || diff->parsed() || check->parsed() || get->parsed() || keys->parsed();
  Report report(io, json, onlyReads);
  bool odd = false, changed = false;
  if (show->parsed() && factorySettings) {
    if (!files.empty()) return usageFault("show --factory reads no file", "show ");
    report.Lines({json ? FactoryJsonLine() : TomlText(config::CompiledInRecord(), "the factory")});
  } else if (show->parsed()) {
    if (files.empty()) files.push_back(DefaultFile);
    if (!json && files.size() > 1) return usageFault("show prints one file as TOML; --json prints several", "show ");
    Show(files, io, report);
  } else if (set->parsed()) {
    if (manyFiles) {
      words.insert(words.begin(), one);
    } else {
      targets = {one};
      // "set text.foreground=red alpha-filter=on" with the files forgotten
      // (an xargs that found none): the first setting is no file either.
      if (!words.empty() && ParseAssignmentWord(one).Error.empty() && NoSuchName(one)) words.clear();
      if (words.empty()) {
        // "set text.foreground=red" with the files forgotten.
        const bool setting = ParseAssignmentWord(one).Error.empty();
        io.Err << (setting ? "vokconf: no file given" : "vokconf: no KEY=VALUE given")
               << ": set FILE KEY=VALUE..., or set KEY=VALUE... -- FILE...\n";
        return exit_code::Usage;
      }
    }
    Assignments wanted;
    for (const std::string& w : words) {
      Parsed p = ParseAssignmentWord(w);
      if (!p.Error.empty()) {
        // "set A.EXE B.EXE k=v" meant several files; "set bad.key=v -- A.EXE"
        // was read as the file "bad.key=v": its key is what went wrong.
        if (!manyFiles && w.find('=') == std::string::npos) {
          const Parsed first = ParseAssignmentWord(one);
          const bool dashes = std::find(args.begin(), args.end(), "--") != args.end();
          if (dashes && one.find('=') != std::string::npos && !first.Error.empty())
            p.Error = first.Error;
          else
            p.Error += "; several files: set KEY=VALUE... -- FILE...";
        }
        return usageFault(p.Error, "set ");
      }
      wanted.insert(wanted.end(), p.Values.begin(), p.Values.end());
    }
    ChangeFiles(targets, dryRun, report, changed, [&](config::ConfigRecord& r) { Apply(wanted, r); });
  } else if (apply->parsed()) {
    Assignments wanted;
    if (ReadSettings(one, io, wanted, report))
      ChangeFiles(files, dryRun, report, changed, [&](config::ConfigRecord& r) { Apply(wanted, r); });
  } else if (copy->parsed()) {
    store::LoadedFile from;
    if (Load(one, from, report, Use::Read, "from")) {
      const Assignments wanted = AllSettingsOf(from.Record());
      from.Close();
      ChangeFiles(files, dryRun, report, changed, [&](config::ConfigRecord& r) { Apply(wanted, r); });
    }
  } else if (diff->parsed()) {
    Diff(one, two, report, odd);
  } else if (factory->parsed()) {
    ChangeFiles(files, dryRun, report, changed,
                [](config::ConfigRecord& r) { r = config::FactoryRestored(r, config::CompiledInRecord()); });
  } else if (check->parsed()) {
    if (files.empty()) files.push_back(DefaultFile);
    Check(files, report, odd);
  } else if (get->parsed()) {
    // The first word is the file unless it is a key: "./alpha-filter" reads
    // a file of that name.
    std::string path = DefaultFile;
    if (config::FindSetting(words[0]) == nullptr) {
      path = words[0];
      words.erase(words.begin());
    }
    std::vector<const config::Setting*> named;
    if (path.empty() || words.empty() || !KeysNamed(words, named, io)) {
      if (path.empty()) io.Err << "vokconf: an empty file name\n";
      if (words.empty()) io.Err << "vokconf: no setting named: get [FILE] KEY...\n";
      return exit_code::Usage;
    }
    Get(path, named, report);
  } else if (keys->parsed()) {
    std::string lines;
    for (const config::Setting& s : config::Settings) lines += json ? KeyJsonLine(s) : KeyLine(s);
    report.Lines({lines});
  } else if (reset->parsed()) {
    std::vector<const config::Setting*> named;
    if (all && manyFiles) {
      io.Err << "vokconf: reset --all takes files only: reset --all FILE...\n";
      return exit_code::Usage;
    }
    if (all) {
      targets = words;
      for (const config::Setting& s : config::Settings) named.push_back(&s);
    } else {
      if (!manyFiles) {
        targets = {words[0]};
        words.erase(words.begin());
        if (config::FindSetting(targets[0]) != nullptr && NoSuchName(targets[0])) words.clear();
      }
      if (words.empty()) {
        // "reset alpha-filter" with the file forgotten.
        const bool setting = !manyFiles && config::FindSetting(targets[0]) != nullptr && NoSuchName(targets[0]);
        io.Err << (setting ? "vokconf: no file given" : "vokconf: no setting named")
               << ": reset FILE KEY..., reset KEY... -- FILE..., or reset --all FILE...\n";
        return exit_code::Usage;
      }
      // "reset TEXT.FOREGROUND -- A.EXE": the word before "--" was meant as
      // the key, and it is the one to name.
      const auto dashes = std::find(args.begin(), args.end(), "--");
      const bool wordBefore = std::find_if(args.begin() + 1, dashes,
                                           [](const std::string& w) { return w.empty() || w[0] != '-'; }) != dashes;
      if (!manyFiles && dashes != args.end() && wordBefore && NoSuchName(targets[0]) &&
          !KeysNamed({targets[0]}, named, io))
        return exit_code::Usage;
      if (!KeysNamed(words, named, io)) return exit_code::Usage;
    }
    for (const std::string& f : targets)
      if (f.empty()) return usageFault("an empty file name", "reset ");
    const Assignments wanted = FactoryValuesOf(named);
    ChangeFiles(targets, dryRun, report, changed, [&](config::ConfigRecord& r) { Apply(wanted, r); });
  } else if (edit->parsed()) {
    EditFile(one.empty() ? DefaultFile : one, io, report, changed);
  }

  if (report.Stopped()) return exit_code::ReaderGone;  // quietly, as a reader gone is no fault of the run
  if (Written(io, exit_code::Ok) != exit_code::Ok) return exit_code::OutputFailed;
  if (report.Code() != 0) return report.Code();
  if (exitChanged && changed) return exit_code::Changed;
  return odd ? exit_code::Differs : exit_code::Ok;
}

}  // namespace vokconf
