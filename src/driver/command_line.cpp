#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/setup.h"

namespace driver {

std::vector<std::string> SplitArguments(std::string_view commandLine) {
  std::vector<std::string> args;
  std::string current;
  for (const char c : commandLine) {
    if (static_cast<unsigned char>(c) <= 32) {
      if (!current.empty()) args.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) args.push_back(std::move(current));
  return args;
}

void EvaluateCommandLine(Setup& setup, const std::vector<std::string>& args) {
  setup.InMemoryMode = args.size() == 2 && args[0] == "XEQ*SET";
  if (!setup.InMemoryMode && !args.empty()) setup.EditorFileName = store::CutName(args[0], MaxFileNameLength, setup.Utf8Names);
}

}  // namespace driver
