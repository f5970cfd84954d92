// The commands of vokconf, each a name, its words and its run, in one table
// (commands.cpp); the command line is read for them in cli.cpp.
#pragma once

#include <string>
#include <vector>

#include "commands.h"
#include "report.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace vokconf {

inline constexpr const char* DefaultFile = "VOK.EXE";

// What the command line gave: every command's options and words land here.
struct Options {
  bool Json = false, DryRun = false, ExitChanged = false, Factory = false, All = false;
  std::vector<std::string> Files, Words;
  std::string One, Two;
  // The option that fills One, when naming it is optional (edit's FILE):
  // named but empty is no default.
  const CLI::Option* OneOption = nullptr;
  bool OneGiven = false;
  // --files-from and --files0-from: the list's name, each time given; the
  // files then come from it (Listed) into Files.
  std::vector<std::string> FilesFrom, Files0From;
  bool Listed = false;
  // "set KEY=VALUE... -- FILE..." and "reset KEY... -- FILE...": the files.
  bool ManyFiles = false;
  std::vector<std::string> Targets;
};

// A run of one command: where it prints, and what the exit code is made of.
struct Context {
  Streams Io;
  Report& Out;
  const std::vector<std::string>& Args;  // the command line as given
  bool Changed = false;                  // a file changed, or would
  bool Odd = false;                      // diff: different; check: odd bytes
};

// What a command does to the files it names. One that does not change them
// stops quietly once its reader is gone.
enum class Role { Reads, Compares, Changes };

struct Command {
  const char* Name;
  const char* Summary;
  void (*Declare)(CLI::App& sub, Options& o);
  // 0 to end as the files went (the report's code, --exit-changed, odd);
  // any other code ends the run at once with it.
  int (*Run)(Options& o, Context& c);
  Role Does;
  bool ReadsSettings;  // its first word is a settings text, "-" standard input
};

// The table, in the order --help lists it.
const std::vector<Command>& Commands();

// The command line's fault: the message and where to look, 64.
int UsageFault(Streams io, const std::string& message, const std::string& command);

// One declaration for each family's options.
void JsonFlag(CLI::App& sub, Options& o);
void ChangeFlags(CLI::App& sub, Options& o);
// --files-from and --files0-from, for a command that takes many files.
void ListOptions(CLI::App& sub, Options& o);
// A settings text, then the files it is for (with the list options).
void SettingsAndFiles(CLI::App& sub, Options& o, const char* filesHelp);

// The commands, each defined in its family's file.
extern const Command ShowCommand, CheckCommand, GetCommand, KeysCommand, DiffCommand;
extern const Command SetCommand, ResetCommand, ApplyCommand, CopyCommand, FactoryCommand;
extern const Command EditCommand;
extern const Command CompareCommand, ValidateCommand;

}  // namespace vokconf
