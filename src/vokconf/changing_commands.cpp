// The commands that change files: set, reset, apply, copy and factory.
#include <algorithm>
#include <ostream>

#include <CLI/CLI.hpp>

#include "command_table.h"
#include "command_words.h"
#include "each_file.h"
#include "settings_input.h"
#include "settings_text.h"

namespace vokconf {
namespace {

void ApplyToFiles(const std::vector<std::string>& files, const Assignments& wanted, Options& o, Context& c) {
  ChangeFiles(files, o.DryRun, c.Out, c.Changed, [&](config::ConfigRecord& r) { Apply(wanted, r); });
}

// "set FILE KEY=VALUE...": the file and its settings apart; what is missing
// when the files or the settings were forgotten.
const char* SetTargets(Options& o) {
  if (o.Listed) {
    // With a list every word is a setting.
    if (o.One.empty() && o.Words.empty()) return "no KEY=VALUE given";
    o.Words.insert(o.Words.begin(), o.One);
    o.Targets = o.Files;
    return nullptr;
  }
  if (o.ManyFiles) {
    o.Words.insert(o.Words.begin(), o.One);
    return nullptr;
  }
  o.Targets = {o.One};
  // "set text.foreground=red alpha-filter=on" with the files forgotten
  // (an xargs that found none): the first setting is no file either.
  if (!o.Words.empty() && ParseAssignmentWord(o.One).Error.empty() && NoSuchName(o.One)) o.Words.clear();
  if (!o.Words.empty()) return nullptr;
  // "set text.foreground=red" with the files forgotten.
  return ParseAssignmentWord(o.One).Error.empty() ? "no file given" : "no KEY=VALUE given";
}

// The KEY=VALUE words; the error of the first bad one.
std::string SetWords(const Options& o, const std::vector<std::string>& args, Assignments& wanted) {
  for (const std::string& w : o.Words) {
    Parsed p = ParseAssignmentWord(w);
    if (!p.Error.empty()) {
      // "set A.EXE B.EXE k=v" meant several files; "set bad.key=v -- A.EXE"
      // was read as the file "bad.key=v": its key is what went wrong.
      if (!o.ManyFiles && w.find('=') == std::string::npos) {
        const Parsed first = ParseAssignmentWord(o.One);
        const bool dashes = std::find(args.begin(), args.end(), "--") != args.end();
        if (dashes && o.One.find('=') != std::string::npos && !first.Error.empty())
          p.Error = first.Error;
        else
          p.Error += "; several files: set KEY=VALUE... -- FILE...";
      }
      return p.Error;
    }
    wanted.insert(wanted.end(), p.Values.begin(), p.Values.end());
  }
  return "";
}

// "reset FILE KEY..." and "reset KEY... -- FILE...": the keys named, or
// false with the fault said.
bool ResetKeys(Options& o, Context& c, std::vector<const config::Setting*>& named) {
  if (o.Listed) {
    // With a list every word is a key.
    o.Targets = o.Files;
    if (o.Words.empty()) c.Io.Err << "vokconf: no setting named: reset --files-from=LIST KEY...\n";
    return !o.Words.empty() && KeysNamed(o.Words, named, c.Io);
  }
  if (!o.ManyFiles) {
    o.Targets = {o.Words[0]};
    o.Words.erase(o.Words.begin());
    if (config::FindSetting(o.Targets[0]) != nullptr && NoSuchName(o.Targets[0])) o.Words.clear();
  }
  if (o.Words.empty()) {
    // "reset alpha-filter" with the file forgotten.
    const bool setting = !o.ManyFiles && config::FindSetting(o.Targets[0]) != nullptr && NoSuchName(o.Targets[0]);
    c.Io.Err << (setting ? "vokconf: no file given" : "vokconf: no setting named")
             << ": reset FILE KEY..., reset KEY... -- FILE..., or reset --all FILE...\n";
    return false;
  }
  // "reset TEXT.FOREGROUND -- A.EXE": the word before "--" was meant as
  // the key, and it is the one to name.
  const auto dashes = std::find(c.Args.begin(), c.Args.end(), "--");
  const bool wordBefore =
      std::find_if(c.Args.begin() + 1, dashes, [](const std::string& w) { return w.empty() || w[0] != '-'; }) != dashes;
  if (!o.ManyFiles && dashes != c.Args.end() && wordBefore && NoSuchName(o.Targets[0]) &&
      !KeysNamed({o.Targets[0]}, named, c.Io))
    return false;
  return KeysNamed(o.Words, named, c.Io);
}

// The keys of `reset`: each back to its factory value.
Assignments FactoryValuesOf(const std::vector<const config::Setting*>& keys) {
  Assignments out;
  for (const config::Setting* s : keys) out.push_back({s, config::CompiledInRecord().At(s->At)});
  return out;
}

void DeclareSet(CLI::App& sub, Options& o) {
  ChangeFlags(sub, o);
  ListOptions(sub, o);
  sub.add_option("FILE", o.One, "Editor file")->required();
  sub.add_option("KEY=VALUE", o.Words, "Settings, e.g. text.foreground=yellow");
}

int RunSet(Options& o, Context& c) {
  if (!o.ManyFiles && !o.Listed && o.One.empty()) return UsageFault(c.Io, "an empty file name", "set ");
  if (const char* missing = SetTargets(o)) {
    c.Io.Err << "vokconf: " << missing << ": set FILE KEY=VALUE..., or set KEY=VALUE... -- FILE...\n";
    return exit_code::Usage;
  }
  Assignments wanted;
  if (const std::string fault = SetWords(o, c.Args, wanted); !fault.empty()) return UsageFault(c.Io, fault, "set ");
  ApplyToFiles(o.Targets, wanted, o, c);
  return 0;
}

void DeclareReset(CLI::App& sub, Options& o) {
  ChangeFlags(sub, o);
  ListOptions(sub, o);
  sub.add_flag("--all", o.All, "All " + std::to_string(config::SettingCount) + " settings; every word is then a file");
  sub.add_option("FILE KEY", o.Words, "Editor file, then setting names")->required();
}

int RunReset(Options& o, Context& c) {
  std::vector<const config::Setting*> named;
  if (o.All && o.ManyFiles) {
    c.Io.Err << "vokconf: reset --all takes files only: reset --all FILE...\n";
    return exit_code::Usage;
  }
  if (o.All && o.Listed && !o.Words.empty())
    return UsageFault(c.Io, "reset --all with a list of files takes no word: reset --all --files-from=LIST", "reset ");
  if (o.All) {
    o.Targets = o.Listed ? o.Files : o.Words;
    for (const config::Setting& s : config::Settings) named.push_back(&s);
  } else if (!ResetKeys(o, c, named)) {
    return exit_code::Usage;
  }
  for (const std::string& f : o.Targets)
    if (f.empty()) return UsageFault(c.Io, "an empty file name", "reset ");
  ApplyToFiles(o.Targets, FactoryValuesOf(named), o, c);
  return 0;
}

void DeclareApply(CLI::App& sub, Options& o) {
  ChangeFlags(sub, o);
  SettingsAndFiles(sub, o, "Editor files");
}

int RunApply(Options& o, Context& c) {
  if (o.One.empty()) return UsageFault(c.Io, "an empty file name", "apply ");
  Assignments wanted;
  if (ReadSettings(o.One, c.Io, wanted, c.Out)) ApplyToFiles(o.Files, wanted, o, c);
  return 0;
}

void DeclareCopy(CLI::App& sub, Options& o) {
  ChangeFlags(sub, o);
  ListOptions(sub, o);
  sub.add_option("FROM", o.One, "Editor file to copy from")->required();
  sub.add_option("TO", o.Files, "Editor files to change")->required();
}

int RunCopy(Options& o, Context& c) {
  if (o.One.empty()) return UsageFault(c.Io, "an empty file name", "copy ");
  store::LoadedFile from;
  if (Load(o.One, from, c.Out, Use::Read, "from")) {
    const Assignments wanted = AllSettingsOf(from.Record());
    from.Close();
    ApplyToFiles(o.Files, wanted, o, c);
  }
  return 0;
}

void DeclareFactory(CLI::App& sub, Options& o) {
  ChangeFlags(sub, o);
  ListOptions(sub, o);
  sub.add_option("FILE", o.Files, "Editor files")->required();
}

int RunFactory(Options& o, Context& c) {
  ChangeFiles(o.Files, o.DryRun, c.Out, c.Changed,
              [](config::ConfigRecord& r) { r = config::FactoryRestored(r, config::CompiledInRecord()); });
  return 0;
}

}  // namespace

extern const Command SetCommand{
    "set",         "Change the named settings and save:\nset FILE KEY=VALUE..., or set KEY=VALUE... -- FILE...",
    DeclareSet,    RunSet,
    Role::Changes, false};
extern const Command ResetCommand{
    "reset",       "Put the named settings back to their factory values:\nreset FILE KEY..., reset KEY... -- FILE...",
    DeclareReset,  RunReset,
    Role::Changes, false};
extern const Command ApplyCommand{"apply", "Apply a settings file to each FILE", DeclareApply, RunApply, Role::Changes,
                                  true};
// The count from the table, before the command that shows it.
const std::string CopySummary = "Copy the " + std::to_string(config::SettingCount) + " settings of FROM onto each TO";
extern const Command CopyCommand{"copy", CopySummary.c_str(), DeclareCopy, RunCopy, Role::Changes, false};
extern const Command FactoryCommand{"factory",      "Put the factory settings back, as the menu's restore does",
                                    DeclareFactory, RunFactory,
                                    Role::Changes,  false};

}  // namespace vokconf
