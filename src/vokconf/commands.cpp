#include "commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ostream>

#include <CLI/CLI.hpp>

#include "cli.h"
#include "command_table.h"
#include "command_words.h"
#include "file_lists.h"
#include "settings_forms.h"
#include "suggest.h"
#include "text/text.h"

namespace vokconf {

const std::vector<Command>& Commands() {
  static const std::vector<Command> table = {ShowCommand,    SetCommand,      ApplyCommand,   CopyCommand,  DiffCommand,
                                             CompareCommand, ValidateCommand, FactoryCommand, CheckCommand, GetCommand,
                                             KeysCommand,    ResetCommand,    EditCommand};
  return table;
}

bool NoSuchName(const std::string& word) {
  struct stat st {};
  return ::lstat(word.c_str(), &st) != 0 && errno == ENOENT;
}

bool KeysNamed(const std::vector<std::string>& words, std::vector<const config::Setting*>& keys, Streams io) {
  for (const std::string& w : words) {
    const config::Setting* s = config::FindSetting(w);
    if (s == nullptr) {
      io.Err << "vokconf: unknown setting '" + text::PrintableName(w, io.Utf8) + "'" +
                    text::PrintableName(NearKeys(w), io.Utf8) + "; 'vokconf keys' lists them\n";
      return false;
    }
    keys.push_back(s);
  }
  return true;
}

int Run(const std::vector<std::string>& args, Streams io) {
  CLI::App app{"Shows and changes the settings that the VOK editor keeps in its program file.", "vokconf"};
  Options o;
  DeclareProgram(app, o);
  const Command* command = nullptr;
  if (const auto end = ParseCommandLine(app, args, o, io, command)) return *end;
  if (const auto end = TakeFileList(o, *command, io)) return *end;

  // An empty name (a script's unset variable) is a fault of the command
  // line, found before any file is touched; each command looks at its own
  // other names first thing.
  const auto empty = [](const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(), [](const std::string& f) { return f.empty(); });
  };
  const std::string helpFor = std::string(command->Name) + " ";
  if (empty(o.Files) || empty(o.Targets)) return UsageFault(io, "an empty file name", helpFor);
  if (o.ManyFiles && o.Targets.empty()) return UsageFault(io, "no file after '--'", helpFor);

  Report report(io, o.Json, command->Does != Role::Changes, command->Does != Role::Reads);
  Context c{io, report, args};
  if (const int code = command->Run(o, c)) return code;

  if (report.Stopped()) return exit_code::ReaderGone;  // quietly, as a reader gone is no fault of the run
  if (Written(io, exit_code::Ok) != exit_code::Ok) return exit_code::OutputFailed;
  if (report.Code() != 0) return report.Code();
  if (o.ExitChanged && c.Changed) return exit_code::Changed;
  return c.Odd ? exit_code::Differs : exit_code::Ok;
}

}  // namespace vokconf
