#include "file_lists.h"

#include <cstring>

#include "settings_input.h"

namespace vokconf {
namespace {

// Far beyond any fleet's names; /dev/zero given as the list is no list.
constexpr size_t MaxListBytes = size_t{256} << 20;

// The names, exactly as the list holds them: the last needs no end.
bool Split(const std::string& text, char end, std::vector<std::string>& names, std::string& why) {
  const size_t nul = end == '\n' ? text.find('\0') : std::string::npos;
  size_t from = 0;
  while (from < text.size()) {
    size_t to = text.find(end, from);
    if (to == std::string::npos) to = text.size();
    const std::string where = (end == '\n' ? "line " : "name ") + std::to_string(names.size() + 1);
    if (to == from) {
      why = where + " is an empty file name";
      return false;
    }
    // No name holds a NUL: the part before it would name another file.
    if (nul >= from && nul < to) {
      why = where + " holds a NUL byte, which no file name does (--files0-from reads names ending in NUL)";
      return false;
    }
    names.emplace_back(text, from, to - from);
    from = to + 1;
  }
  return true;
}

// Whether the command line leaves the files to the list: no file words, no
// "--" before files, one list, and standard input for one thing only.
std::string ListFault(const Options& o, const Command& command, const std::string& list) {
  if (o.FilesFrom.size() + o.Files0From.size() > 1) return "give one list of files, --files-from or --files0-from";
  if (list == "-" && command.ReadsSettings && o.One == "-")
    return "standard input cannot hold both the settings and the list of files";
  if (!o.Files.empty() || o.ManyFiles) return "with a list of files, name no file on the command line";
  return "";
}

}  // namespace

std::optional<int> TakeFileList(Options& o, const Command& command, Streams io) {
  if (o.FilesFrom.empty() && o.Files0From.empty()) return std::nullopt;
  const bool nul = o.FilesFrom.empty();
  const std::string list = nul ? o.Files0From[0] : o.FilesFrom[0];
  const std::string helpFor = std::string(command.Name) + " ";
  if (const std::string fault = ListFault(o, command, list); !fault.empty()) return UsageFault(io, fault, helpFor);
  if (list.empty()) return UsageFault(io, "an empty name for the list of files", helpFor);
  const std::string shown = list == "-" ? "(standard input)" : list;
  std::string text, why;
  int err = 0;
  if (!ReadInput(list, io.In, MaxListBytes, text, err))
    why = std::string("cannot be read") + (err != 0 ? std::string(": ") + std::strerror(err) : "");
  else if (text.size() > MaxListBytes)
    why = "larger than 256 MiB, no list of names";
  if (why.empty()) Split(text, nul ? '\0' : '\n', o.Files, why);
  if (!why.empty()) return UsageFault(io, "the list of files " + shown + ": " + why, helpFor);
  o.Listed = true;
  return std::nullopt;
}

}  // namespace vokconf
