/*
 * Turns the program's arguments into words, answers the two informational options, and chooses
 * between file mode and memory mode. The choice is only recorded in Setup; no file is opened here,
 * and the load acts on the recorded fields later.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/setup.h"
#include "text/text.h"

namespace driver {

// Control characters separate words as the space does. The cast matters where char is signed:
// without it, UTF-8 bytes from 128 up would count as negative and split a name. Runs of separators
// give no empty word, so " a  b" becomes "a" and "b".
std::vector<std::string> SplitArguments(std::string_view commandLine) {
  std::vector<std::string> args;
  std::string current;
  for (const char c : commandLine) {
    if (static_cast<unsigned char>(c) <= 32) {
      if (!current.empty()) args.push_back(std::move(current));
      // A moved-from string has unspecified contents, so it is emptied before the next word is
      // gathered.
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) args.push_back(std::move(current));
  return args;
}

std::string InformationRequest(const std::vector<std::string>& args) {
  if (args.size() != 1) return {};
  if (args[0] == "--version") return "voksetup " VOK_VERSION "\n";
  if (args[0] != "--help") return {};
  return R"(Usage: voksetup                  edit VOK.EXE in the current directory
       voksetup FILE             edit FILE (a file named --help: ./--help)
       voksetup XEQ*SET ADDRESS  memory mode: edit the record at ADDRESS of the
                                 editor's memory image named by VOK_MEMORY
       voksetup --help | --version

Keys in every menu:
  Up, Down, Left, Right, Space  move the highlight
  Home, End                     first, last item
  A, B, C ...                   choose that item at once
  Enter, left mouse button      choose the highlighted item
  Escape, right mouse button    leave the menu (Escape never saves)
  Ctrl-C                        stop at once, nothing saved
Nothing is written until "Quit - Save Changes" in the main menu.

Environment:
  VOK_MEMORY  the editor's memory image, for memory mode
  NO_COLOR    when set, the menus use their monochrome colours

Exit code: 0 nothing changed, 1 changes saved, any other a failure.
See voksetup(1).
)";
}

void EvaluateCommandLine(Setup& setup, const std::vector<std::string>& args) {
  // Exactly two words are needed, as LoadRecord later takes the address from the second. XEQ*SET
  // alone is read as a file name.
  setup.InMemoryMode = args.size() == 2 && args[0] == "XEQ*SET";
  // Without arguments the default name in Setup stands; words after the first are ignored.
  if (!setup.InMemoryMode && !args.empty())
    setup.EditorFileName = text::CutName(args[0], MaxFileNameLength, setup.Utf8Names);
}

}  // namespace driver
