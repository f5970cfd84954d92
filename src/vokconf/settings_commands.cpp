// The commands that take a settings text and change no file: compare and
// validate.
#include <algorithm>

#include <CLI/CLI.hpp>

#include "command_table.h"
#include "each_file.h"
#include "settings_input.h"
#include "settings_text.h"

namespace vokconf {
namespace {

void DeclareCompare(CLI::App& sub, Options& o) {
  JsonFlag(sub, o);
  SettingsAndFiles(sub, o, "Editor files, only read");
}

// As apply would, but each file only read: no lock, no write access needed.
int RunCompare(Options& o, Context& c) {
  if (o.One.empty()) return UsageFault(c.Io, "an empty file name", "compare ");
  Assignments wanted;
  if (ReadSettings(o.One, c.Io, wanted, c.Out))
    CompareFiles(o.Files, c.Out, c.Odd, [&](config::ConfigRecord& r) { Apply(wanted, r); });
  return 0;
}

void DeclareValidate(CLI::App& sub, Options& o) {
  sub.add_option("SETTINGS", o.Words, "Settings files, TOML or JSON; - for standard input")->required();
}

// Each text checked as apply would read it; no editor file is needed.
int RunValidate(Options& o, Context& c) {
  if (std::count(o.Words.begin(), o.Words.end(), "-") > 1)
    return UsageFault(c.Io, "standard input can be read once", "validate ");
  for (const std::string& source : o.Words)
    if (source.empty()) return UsageFault(c.Io, "an empty file name", "validate ");
  for (const std::string& source : o.Words) {
    Assignments wanted;
    ReadSettings(source, c.Io, wanted, c.Out);
  }
  return 0;
}

}  // namespace

extern const Command ValidateCommand{"validate",      "Check settings files as apply reads them; touch no editor file",
                                     DeclareValidate, RunValidate,
                                     Role::Reads,     true};
extern const Command CompareCommand{"compare",      "Say what apply would change in each FILE; write nothing",
                                    DeclareCompare, RunCompare,
                                    Role::Compares, true};

}  // namespace vokconf
