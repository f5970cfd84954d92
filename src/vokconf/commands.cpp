#include "commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sstream>

#include <CLI/CLI.hpp>

#include "editor.h"
#include "kit/signals.h"
#include "settings_text.h"
#include "store/store.h"
#include "text/text.h"

namespace vokconf {
namespace {

constexpr const char* DefaultFile = "VOK.EXE";

// Per-file outcomes: the first failing file's code is the run's.
class Outcome {
 public:
  explicit Outcome(Streams io) : io_(io) {}

  void Fail(int code, const std::string& message) {
    // A line in one write: runs side by side into one log (xargs -P) do not
    // cut each other's lines.
    io_.Err << "vokconf: " + text::PrintableName(message, io_.Utf8) + '\n';
    if (code_ == 0) code_ = code;
  }
  void FileFailed(const store::Error& e, int code, const std::string& name) { Fail(code, store::Describe(e, name)); }
  int Code() const { return code_; }
  std::string Shown(const std::string& name) const { return text::PrintableName(name, io_.Utf8); }

 private:
  Streams io_;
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

bool Load(const std::string& path, store::LoadedFile& file, Outcome& outcome, Use use) {
  const store::Error e = use == Use::Read     ? store::ReadEditorFile(path, file)
                         : use == Use::DryRun ? store::LoadForDryRun(path, file)
                                              : store::LoadEditorFile(path, file);
  if (e) outcome.FileFailed(e, LoadCode(e), path);
  return !e;
}

bool IsSettingByte(size_t offset) {
  for (const config::Setting& s : config::Settings)
    if (s.At.Offset == offset) return true;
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
  bool others = false;
  for (size_t i = 0; i < config::RecordSize; ++i)
    if (before[i] != after[i] && !IsSettingByte(i)) others = true;
  if (others) out += out.empty() ? "other bytes of the record" : ", other bytes of the record";
  return out;
}

// Loads each file, changes its record and saves it when it changed.
template <typename Change>
void ChangeFiles(const std::vector<std::string>& paths, bool dryRun, Streams io, Outcome& outcome, Change change) {
  for (const std::string& path : paths) {
    store::LoadedFile file;
    if (!Load(path, file, outcome, dryRun ? Use::DryRun : Use::Change)) continue;
    const config::ConfigRecord before = file.Record();
    config::ConfigRecord after = before;
    change(after);
    if (!file.Differs(after)) continue;  // already holds it: no write, no date touched
    // A signal that ends the program waits while the file is written:
    // between the write and the date put back, a kill would leave the file
    // with today's date. A dry run writes nothing and sets no date, not
    // even the same one.
    const store::Error e = dryRun ? store::ForeseeSave(file) : store::Save(file, after, kit::HoldSignals);
    if (e) {
      outcome.FileFailed(e, store::ExitWriteFailure, path);
      continue;
    }
    io.Out << outcome.Shown(path) + ": " + ChangeText(before, after) + '\n';  // one write, as above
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

void Show(const std::vector<std::string>& paths, bool json, Streams io, Outcome& outcome) {
  for (const std::string& path : paths) {
    store::LoadedFile file;
    if (!Load(path, file, outcome, Use::Read)) continue;
    const config::ConfigRecord r = file.Record();
    file.Close();
    // JSON strings must be UTF-8, whatever the locale.
    if (json)
      io.Out << JsonLine(r, text::PrintableName(path, true));
    else
      io.Out << TomlText(r, CommentName(path, io.Utf8));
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

bool ReadSettings(const std::string& source, Streams io, Assignments& out, Outcome& outcome) {
  std::string text;
  const std::string shown = source == "-" ? "(standard input)" : source;
  int err = 0;
  if (!(source == "-" ? ReadStream(io.In, text) : ReadNamed(source, text, err))) {
    outcome.Fail(exit_code::BadSettings,
                 shown + ": cannot be read" + (err != 0 ? std::string(": ") + std::strerror(err) : ""));
    return false;
  }
  if (text.size() > MaxSettingsBytes) {
    outcome.Fail(exit_code::BadSettings, shown + ": larger than 1 MiB, not a settings file");
    return false;
  }
  Parsed p = ParseSettingsFile(text, shown);
  if (!p.Error.empty()) {
    outcome.Fail(exit_code::BadSettings, p.Error);
    return false;
  }
  out = std::move(p.Values);
  return true;
}

void Diff(const std::string& a, const std::string& b, Streams io, Outcome& outcome, bool& differ) {
  store::LoadedFile fa, fb;
  const bool okA = Load(a, fa, outcome, Use::Read);
  const bool okB = Load(b, fb, outcome, Use::Read);
  if (!okA || !okB) return;
  const config::ConfigRecord ra = fa.Record(), rb = fb.Record();
  fa.Close();
  fb.Close();
  const auto differences = Differences(ra, rb);
  for (const config::Setting* s : differences)
    io.Out << s->Name << ": " << ValueText(*s, ra.At(s->At)) << " vs " << ValueText(*s, rb.At(s->At)) << '\n';
  differ = !differences.empty();
}

void Check(const std::vector<std::string>& paths, Streams io, Outcome& outcome, bool& odd) {
  for (const std::string& path : paths) {
    store::LoadedFile file;
    if (!Load(path, file, outcome, Use::Read)) continue;
    const config::ConfigRecord r = file.Record();
    const std::string name = outcome.Shown(path);
    // A file's lines in one write, as a changed file's line.
    std::string lines = name + ": record at byte " + std::to_string(file.RecordPosition) + " of " +
                        std::to_string(file.Length) + ", " + std::to_string(file.Length - file.RecordPosition) +
                        " from the end\n";
    for (const config::Setting& s : config::Settings) {
      const unsigned v = r.At(s.At);
      if (s.Type == config::Kind::Flag && v > 1) {
        lines +=
            name + ": " + std::string(s.Name) + " holds " + std::to_string(v) + ", neither 0 nor 1 (shown as on)\n";
        odd = true;
      } else if (s.Type != config::Kind::Flag && v > config::MaxColour(s.Type)) {
        lines += name + ": " + std::string(s.Name) + " holds " + std::to_string(v) + ", beyond " +
                 std::to_string(unsigned{config::MaxColour(s.Type)}) + '\n';
        odd = true;
      }
    }
    file.Close();
    io.Out << lines;
  }
}

// The values of the keys in one file, one a line, in the order asked.
void Get(const std::string& path, const std::vector<const config::Setting*>& keys, Streams io, Outcome& outcome) {
  store::LoadedFile file;
  if (!Load(path, file, outcome, Use::Read)) return;
  const config::ConfigRecord r = file.Record();
  file.Close();
  std::string lines;
  for (const config::Setting* s : keys) lines += PlainValue(*s, r.At(s->At)) + '\n';
  io.Out << lines;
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
void EditFile(const std::string& path, Streams io, Outcome& outcome) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    outcome.Fail(exit_code::Usage, "edit needs a terminal; in a script, use show and apply");
    return;
  }
  // Opened to be changed: a file the user may not write is told now, not
  // after the editing.
  store::LoadedFile file;
  if (!Load(path, file, outcome, Use::Change)) return;
  const config::ConfigRecord shown = file.Record();
  const std::string before = TomlText(shown, CommentName(path, io.Utf8));
  file.Close();
  const std::string source = outcome.Shown(path) + " (edited)";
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
      ChangeFiles({path}, false, io, outcome, [&](config::ConfigRecord& r) { Apply(wanted, r); });
      return;
    case EditEnd::Unchanged: io.Err << "vokconf: " + outcome.Shown(path) + ": no change made\n"; return;
    case EditEnd::EditorFailed: outcome.Fail(exit_code::Differs, edited.Message + "; nothing written"); return;
    case EditEnd::GaveUp: outcome.Fail(exit_code::BadSettings, outcome.Shown(path) + ": nothing written"); return;
    case EditEnd::TempFailed: outcome.Fail(exit_code::OutputFailed, edited.Message); return;
    case EditEnd::Ended:
      io.Err << "vokconf: " + outcome.Shown(path) + ": " + edited.Message + "; nothing written\n" << std::flush;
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

// The keys named on the command line; the error names the first unknown one.
bool KeysNamed(const std::vector<std::string>& words, std::vector<const config::Setting*>& keys, Streams io) {
  for (const std::string& w : words) {
    const config::Setting* s = config::FindSetting(w);
    if (s == nullptr) {
      io.Err << "vokconf: unknown setting '" + text::PrintableName(w, io.Utf8) + "'; 'vokconf keys' lists them\n";
      return false;
    }
    keys.push_back(s);
  }
  return true;
}

}  // namespace

int Run(const std::vector<std::string>& args, Streams io) {
  CLI::App app{"Shows and changes the settings that the VOK editor keeps in its program file.", "vokconf"};
  app.require_subcommand(1, 1);
  app.set_version_flag("--version", "vokconf " VOK_VERSION);
  app.footer(
      "Exit: 0 done, 1 diff different or check found odd bytes, 2 no record, 3 save refused or failed,\n"
      "4 cannot be opened, 64 bad command line, 65 bad settings file, 74 output failed. See vokconf(1).");

  bool json = false, dryRun = false, factorySettings = false, all = false;
  std::vector<std::string> files, words;
  std::string one, two;
  // No flag takes a value: "--dry-run=no" would make a dry run write.
  app.option_defaults()->disable_flag_override();

  auto* show = app.add_subcommand("show", "Print the settings as TOML (or one JSON line per file)");
  show->add_flag("--json", json, "One JSON object per file and line");
  show->add_flag("--factory", factorySettings, "The factory settings, read from no file");
  show->add_option("FILE", files, "Editor files (default VOK.EXE)");

  auto* set = app.add_subcommand(
      "set", "Change the named settings and save: set FILE KEY=VALUE..., or set KEY=VALUE... -- FILE...");
  set->add_flag("-n,--dry-run", dryRun, "Print what would change; write nothing");
  set->add_option("FILE", one, "Editor file")->required();
  set->add_option("KEY=VALUE", words, "Settings, e.g. text.foreground=yellow");

  auto* apply = app.add_subcommand("apply", "Apply a settings file to each FILE");
  apply->add_flag("-n,--dry-run", dryRun, "Print what would change; write nothing");
  apply->add_option("SETTINGS", one, "Settings file in TOML, - for standard input")->required();
  apply->add_option("FILE", files, "Editor files")->required();

  auto* copy = app.add_subcommand("copy", "Copy the 32 settings of FROM onto each TO");
  copy->add_flag("-n,--dry-run", dryRun, "Print what would change; write nothing");
  copy->add_option("FROM", one, "Editor file to copy from")->required();
  copy->add_option("TO", files, "Editor files to change")->required();

  auto* diff = app.add_subcommand("diff", "Print the settings that differ between A and B");
  diff->add_option("A", one, "Editor file")->required();
  diff->add_option("B", two, "Editor file")->required();

  auto* factory = app.add_subcommand("factory", "Put the factory settings back, as the menu's restore does");
  factory->add_flag("-n,--dry-run", dryRun, "Print what would change; write nothing");
  factory->add_option("FILE", files, "Editor files")->required();

  auto* check = app.add_subcommand("check", "Find the record and name every odd byte in it");
  check->add_option("FILE", files, "Editor files (default VOK.EXE)");

  auto* get = app.add_subcommand("get", "Print the values of the named settings, one a line: get [FILE] KEY...");
  get->add_option("FILE KEY", words, "Editor file (default VOK.EXE), then setting names")->required();

  auto* keys = app.add_subcommand("keys", "List every setting's name and the values it takes");
  keys->add_flag("--json", json, "One JSON object per setting and line");

  auto* reset = app.add_subcommand(
      "reset", "Put the named settings back to their factory values: reset FILE KEY..., reset KEY... -- FILE...");
  reset->add_flag("-n,--dry-run", dryRun, "Print what would change; write nothing");
  reset->add_flag("--all", all, "All 32 settings; every word is then a file");
  reset->add_option("FILE KEY", words, "Editor file, then setting names")->required();

  auto* edit = app.add_subcommand("edit", "Edit the settings in $VISUAL or $EDITOR and save the changes");
  edit->add_option("FILE", one, "Editor file (default VOK.EXE)");

  // CLI11 would only say that a command is missing.
  if (args.empty()) {
    io.Err << "vokconf: no command given\nRun 'vokconf --help' for usage.\n";
    return exit_code::Usage;
  }
  // Nor would it name an unknown option before the command.
  for (const std::string& a : args) {
    if (a.empty() || a[0] != '-') break;
    const std::string name = a.substr(0, a.find('='));
    if (name != "-h" && name != "--help" && name != "--version") {
      io.Err << "vokconf: unknown option '" << text::PrintableName(a, io.Utf8)
             << "'\nRun 'vokconf --help' for usage.\n";
      return exit_code::Usage;
    }
  }
  if (args[0].empty() || args[0][0] != '-') {
    bool known = false;
    for (const CLI::App* sub : app.get_subcommands({})) known = known || sub->get_name() == args[0];
    if (!known) {
      io.Err << "vokconf: unknown command '" << text::PrintableName(args[0], io.Utf8)
             << "'\nRun 'vokconf --help' for usage.\n";
      return exit_code::Usage;
    }
  }
  std::vector<std::string> targets;  // the files after "--" of set and reset
  std::vector<std::string> words0 = args;
  const bool manyFiles = SplitOffFiles(words0, targets);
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
    std::string what = e.what();
    what.erase(std::remove(what.begin(), what.end(), '\0'), what.end());
    io.Err << "vokconf: " << text::PrintableName(what, io.Utf8) << "\nRun 'vokconf --help' for usage.\n";
    return exit_code::Usage;
  }

  // An empty name (a script's unset variable) is a fault of the command
  // line, found before any file is touched.
  bool emptyName =
      ((apply->parsed() || copy->parsed() || diff->parsed()) && one.empty()) || (diff->parsed() && two.empty());
  for (const std::string& f : files) emptyName = emptyName || f.empty();
  for (const std::string& f : targets) emptyName = emptyName || f.empty();
  if (set->parsed() && !manyFiles && one.empty()) emptyName = true;
  if (emptyName) {
    io.Err << "vokconf: an empty file name\nRun 'vokconf --help' for usage.\n";
    return exit_code::Usage;
  }
  if (manyFiles && targets.empty()) {
    io.Err << "vokconf: no file after '--'\nRun 'vokconf --help' for usage.\n";
    return exit_code::Usage;
  }

  Outcome outcome(io);
  bool odd = false;
  if (show->parsed() && factorySettings) {
    if (!files.empty()) {
      io.Err << "vokconf: show --factory reads no file\n";
      return exit_code::Usage;
    }
    io.Out << (json ? FactoryJsonLine() : TomlText(config::CompiledInRecord(), "the factory"));
  } else if (show->parsed()) {
    if (files.empty()) files.push_back(DefaultFile);
    if (!json && files.size() > 1) {
      io.Err << "vokconf: show prints one file as TOML; --json prints several\n";
      return exit_code::Usage;
    }
    Show(files, json, io, outcome);
  } else if (set->parsed()) {
    if (manyFiles) {
      words.insert(words.begin(), one);
    } else {
      targets = {one};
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
        // "set A.EXE B.EXE k=v" meant several files.
        if (!manyFiles && w.find('=') == std::string::npos) p.Error += "; several files: set KEY=VALUE... -- FILE...";
        io.Err << "vokconf: " << text::PrintableName(p.Error, io.Utf8) << '\n';
        return exit_code::Usage;
      }
      wanted.insert(wanted.end(), p.Values.begin(), p.Values.end());
    }
    ChangeFiles(targets, dryRun, io, outcome, [&](config::ConfigRecord& r) { Apply(wanted, r); });
  } else if (apply->parsed()) {
    Assignments wanted;
    if (ReadSettings(one, io, wanted, outcome))
      ChangeFiles(files, dryRun, io, outcome, [&](config::ConfigRecord& r) { Apply(wanted, r); });
  } else if (copy->parsed()) {
    store::LoadedFile from;
    if (Load(one, from, outcome, Use::Read)) {
      const Assignments wanted = AllSettingsOf(from.Record());
      from.Close();
      ChangeFiles(files, dryRun, io, outcome, [&](config::ConfigRecord& r) { Apply(wanted, r); });
    }
  } else if (diff->parsed()) {
    Diff(one, two, io, outcome, odd);
  } else if (factory->parsed()) {
    ChangeFiles(files, dryRun, io, outcome,
                [](config::ConfigRecord& r) { r = config::FactoryRestored(r, config::CompiledInRecord()); });
  } else if (check->parsed()) {
    if (files.empty()) files.push_back(DefaultFile);
    Check(files, io, outcome, odd);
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
    Get(path, named, io, outcome);
  } else if (keys->parsed()) {
    std::string lines;
    for (const config::Setting& s : config::Settings) lines += json ? KeyJsonLine(s) : KeyLine(s);
    io.Out << lines;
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
      }
      if (words.empty()) {
        io.Err << "vokconf: no setting named: reset FILE KEY..., reset KEY... -- FILE..., or reset --all FILE...\n";
        return exit_code::Usage;
      }
      if (!KeysNamed(words, named, io)) return exit_code::Usage;
    }
    for (const std::string& f : targets)
      if (f.empty()) {
        io.Err << "vokconf: an empty file name\nRun 'vokconf --help' for usage.\n";
        return exit_code::Usage;
      }
    const Assignments wanted = FactoryValuesOf(named);
    ChangeFiles(targets, dryRun, io, outcome, [&](config::ConfigRecord& r) { Apply(wanted, r); });
  } else if (edit->parsed()) {
    EditFile(one.empty() ? DefaultFile : one, io, outcome);
  }

  if (Written(io, exit_code::Ok) != exit_code::Ok) return exit_code::OutputFailed;
  if (outcome.Code() != 0) return outcome.Code();
  return odd ? exit_code::Differs : exit_code::Ok;
}

}  // namespace vokconf
