// edit: the settings as TOML in the user's editor.
#include <unistd.h>

#include <ostream>

#include <CLI/CLI.hpp>

#include "command_table.h"
#include "each_file.h"
#include "editor.h"
#include "kit/signals.h"
#include "settings_text.h"
#include "text/text.h"

namespace vokconf {
namespace {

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
  const std::string before = TomlText(shown, CommentName(path));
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

void DeclareEdit(CLI::App& sub, Options& o) {
  o.OneOption = sub.add_option("FILE", o.One, "Editor file (default VOK.EXE)");
}

int RunEdit(Options& o, Context& c) {
  // Named but empty is no default: "edit $f" with $f unset is not VOK.EXE.
  if (o.OneGiven && o.One.empty()) return UsageFault(c.Io, "an empty file name", "edit ");
  EditFile(o.One.empty() ? DefaultFile : o.One, c.Io, c.Out, c.Changed);
  return 0;
}

}  // namespace

extern const Command EditCommand{
    "edit", "Edit the settings in $VISUAL or $EDITOR and save the changes", DeclareEdit, RunEdit, Role::Changes, false};

}  // namespace vokconf
