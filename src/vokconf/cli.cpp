#include "cli.h"

#include <algorithm>

#include <CLI/CLI.hpp>

#include "config/config_record.h"
#include "report.h"
#include "suggest.h"
#include "text/text.h"

namespace vokconf {
namespace {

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

// "show [--json] [FILE...]": how a command is called, from its options.
std::string Usage(const CLI::App& sub) {
  std::string out = sub.get_name();
  for (const CLI::Option* o : sub.get_options()) {
    if (o->get_name() == "--help") continue;
    if (o->nonpositional()) {
      const std::string value = o->get_items_expected_min() > 0 ? "=" + o->get_type_name() : "";
      out += " [" + (o->get_lnames().empty() ? "-" + o->get_snames()[0] : "--" + o->get_lnames()[0]) + value + "]";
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
  std::vector<std::string> names, valued;
  for (const CLI::Option* o : sub.get_options()) {
    if (!o->nonpositional()) continue;
    for (const std::string& l : o->get_lnames()) (o->get_items_expected_min() > 0 ? valued : names).push_back("--" + l);
    for (const std::string& s : o->get_snames()) names.push_back("-" + s);
  }
  for (const std::string& w : words) {
    if (w == "--") break;
    if (w.size() < 2 || w[0] != '-') continue;
    const std::string name = w.substr(0, w.find('='));
    if (sub.get_name() == "compare" && (name == "-n" || name == "--dry-run" || name == "--exit-changed"))
      return name + " is no option of compare, which writes nothing and exits 1 when a file would change";
    if (std::find(valued.begin(), valued.end(), name) != valued.end()) {
      if (name == w) return "the option " + name + " takes a value: " + name + "=FILE";
      if (name.size() + 1 == w.size()) return "the option " + name + " names no list: an empty file name";
      continue;
    }
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      std::vector<std::string_view> candidates(names.begin(), names.end());
      candidates.insert(candidates.end(), valued.begin(), valued.end());
      return "unknown option '" + w + "' for " + sub.get_name() + DidYouMean(name, candidates);
    }
    if (name.size() < w.size()) return "the option " + name + " takes no value, as in '" + w + "'";
  }
  return "";
}

// "--files-from LIST" as "--files-from=LIST": CLI11 would take a value
// that begins with '-' for an option, and the words are moved about below.
void ValuesJoined(std::vector<std::string>& args) {
  for (size_t i = 1; i + 1 < args.size() && args[i] != "--"; ++i)
    if (args[i] == "--files-from" || args[i] == "--files0-from") {
      args[i] += "=" + args[i + 1];
      args.erase(args.begin() + static_cast<ptrdiff_t>(i) + 1);
    }
}

// With a list of files, no file need be named on the command line.
void FilesFromList(CLI::App& sub, const std::vector<std::string>& args) {
  const auto listed = [](const std::string& w) {
    return w.rfind("--files-from=", 0) == 0 || w.rfind("--files0-from=", 0) == 0;
  };
  const auto dashes = std::find(args.begin(), args.end(), "--");
  if (std::find_if(args.begin(), dashes, listed) == dashes) return;
  for (CLI::Option* o : sub.get_options())
    if (o->get_name() == "FILE" || o->get_name() == "TO" || o->get_name() == "FILE KEY") o->required(false);
}

// The words before the command are the program's own options only; the
// command is named, and its options are its own. An exit code when not.
std::optional<int> CommandFault(CLI::App& app, const std::vector<std::string>& args, Streams io, CLI::App*& command) {
  if (args.empty()) return UsageFault(io, "no command given", "");
  for (const std::string& a : args) {
    if (a.empty() || a[0] != '-') break;
    const std::string name = a.substr(0, a.find('='));
    if (name != "-h" && name != "--help" && name != "--version")
      return UsageFault(io, "unknown option '" + a + "'" + DidYouMean(name, {"--help", "--version"}), "");
  }
  if (!args[0].empty() && args[0][0] == '-') return std::nullopt;
  std::vector<std::string_view> names;
  for (CLI::App* sub : app.get_subcommands({})) {
    names.push_back(sub->get_name());
    if (sub->get_name() == args[0]) command = sub;
  }
  if (command == nullptr)
    return UsageFault(io,
                      "unknown command '" + args[0] + "'" +
                          (args[0] == "help" ? " (did you mean --help?)" : DidYouMean(args[0], names)),
                      "");
  const std::string fault = OptionFault(*command, {args.begin() + 1, args.end()});
  if (!fault.empty()) return UsageFault(io, fault, command->get_name() + " ");
  return std::nullopt;
}

// CLI11's own faults, said with the command's usage.
int ParseFault(const CLI::ParseError& e, const CLI::App* command, Streams io) {
  if (command == nullptr) return UsageFault(io, "bad command line", "");
  const std::string name = command->get_name();
  const std::string usage = "usage: vokconf " + Usage(*command);
  if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr)
    return UsageFault(io, name + ": too few arguments; " + usage, name + " ");
  if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr)
    return UsageFault(io, name + ": too many arguments; " + usage, name + " ");
  std::string what = e.what();
  what.erase(std::remove(what.begin(), what.end(), '\0'), what.end());
  return UsageFault(io, name + ": " + what + "; " + usage, name + " ");
}

}  // namespace

int UsageFault(Streams io, const std::string& message, const std::string& command) {
  io.Err << "vokconf: " + text::PrintableName(message, io.Utf8) + "\nRun 'vokconf " + command + "--help' for usage.\n";
  return exit_code::Usage;
}

void JsonFlag(CLI::App& sub, Options& o) { sub.add_flag("--json", o.Json, "One JSON object per file and line"); }

void ChangeFlags(CLI::App& sub, Options& o) {
  sub.add_flag("-n,--dry-run", o.DryRun, "Print what would change; write nothing");
  JsonFlag(sub, o);
  sub.add_flag("--exit-changed", o.ExitChanged, "Exit 10 when a file changed (or would)");
}

void ListOptions(CLI::App& sub, Options& o) {
  // One value each time, never the words after it.
  sub.add_option("--files-from", o.FilesFrom, "The files' names from FILE, one a line; - stdin")
      ->type_name("FILE")
      ->expected(1)
      ->allow_extra_args(false);
  sub.add_option("--files0-from", o.Files0From, "As --files-from, each name ending in NUL")
      ->type_name("FILE")
      ->expected(1)
      ->allow_extra_args(false);
}

void SettingsAndFiles(CLI::App& sub, Options& o, const char* filesHelp) {
  ListOptions(sub, o);
  sub.add_option("SETTINGS", o.One, "Settings file, TOML or JSON; - for standard input")->required();
  sub.add_option("FILE", o.Files, filesHelp)->required();
}

void DeclareProgram(CLI::App& app, Options& o) {
  app.require_subcommand(1, 1);
  app.set_version_flag("--version", "vokconf " VOK_VERSION);
  app.footer(
      "Exit: 0 done, 1 diff or compare found a difference, check found odd bytes or\n"
      "edit's editor failed, 2 no record, 3 save refused or failed, 4 cannot be\n"
      "opened, 10 changed (with --exit-changed), 64 bad command line, 65 bad\n"
      "settings file, 74 output failed, 141 reader gone, 128 + N edit ended by\n"
      "signal N. See vokconf(1).");
  // No flag takes a value: "--dry-run=no" would make a dry run write.
  app.option_defaults()->disable_flag_override();
  // The help in the program's words: CLI11 would call each positional
  // "TEXT REQUIRED", which the usage line says better.
  auto words = std::make_shared<CLI::Formatter>();
  words->label("SUBCOMMAND", "COMMAND");
  for (const Command& c : Commands()) {
    CLI::App& sub = *app.add_subcommand(c.Name, c.Summary);
    c.Declare(sub, o);
    sub.formatter(words);
    sub.group("Commands");
    for (CLI::Option* opt : sub.get_options())
      if (!opt->nonpositional()) opt->option_text(opt->get_items_expected_max() > 1 ? "..." : " ");
  }
  // The command list's names are short: a narrow first column keeps its lines
  // within 80 columns. The commands keep the wide one their options need.
  auto commandList = std::make_shared<CLI::Formatter>(*words);
  commandList->column_width(12);
  app.formatter(commandList);
}

std::optional<int> ParseCommandLine(CLI::App& app, const std::vector<std::string>& args, Options& o, Streams io,
                                    const Command*& command) {
  CLI::App* sub = nullptr;
  std::vector<std::string> words = args;
  ValuesJoined(words);
  if (const auto fault = CommandFault(app, words, io, sub)) return fault;
  if (sub != nullptr) FilesFromList(*sub, words);
  o.ManyFiles = SplitOffFiles(words, o.Targets);
  if (!o.ManyFiles && sub != nullptr) OptionsBeforeDashes(words);
  try {
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    // CLI11 reads a word in brackets as a list, "[a,b]" as the files a and
    // b; here each word is one name. No word of a command line holds a NUL,
    // so one after the bracket keeps the word whole and is taken off after.
    for (std::string& a : reversed)
      if (a.size() >= 2 && a.front() == '[' && a.back() == ']') a.push_back('\0');
    app.parse(reversed);
    for (std::vector<std::string>* list : {&o.Files, &o.Words})
      for (std::string& w : *list) Unmarked(w);
    Unmarked(o.One);
    Unmarked(o.Two);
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
    return ParseFault(e, sub, io);
  }
  o.OneGiven = o.OneOption != nullptr && o.OneOption->count() > 0;
  for (const CLI::App* parsed : app.get_subcommands({}))
    if (parsed->parsed())
      for (const Command& c : Commands())
        if (c.Name == parsed->get_name()) command = &c;
  if (command == nullptr) return UsageFault(io, "bad command line", "");
  return std::nullopt;
}

}  // namespace vokconf
