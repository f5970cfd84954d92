#include "report.h"

#include <limits.h>

#include <ostream>

#include "json.h"
#include "text/text.h"

namespace vokconf {

std::string Report::Shown(const std::string& name) const { return text::PrintableName(name, io_.Utf8); }

void Report::Fail(int code, const std::string& message) {
  // A line in one write: runs side by side into one log (xargs -P) do not
  // cut each other's lines.
  io_.Err << "vokconf: " + text::PrintableName(message, io_.Utf8) + '\n';
  if (code_ == 0) code_ = code;
}

void Report::FileFailed(const std::string& path, int code, const store::Error& e, const char* nameKey) {
  Fail(code, store::Describe(e, path));
  if (!json_) return;
  std::string line = "{" + JsonNameMembers(nameKey, path) + (saysChanged_ ? ",\"changed\":false" : "") +
                     ",\"exit\":" + std::to_string(code) + ",\"error\":";
  AppendJsonString(line, text::PrintableName(e.Reason, true));
  Lines({line + "}\n"});
}

void Report::Lines(const std::vector<std::string>& lines) {
  if (gone_) return;
  size_t total = 0;
  for (const std::string& l : lines) total += l.size();
  if (total <= PIPE_BUF) {
    std::string all;
    all.reserve(total);
    for (const std::string& l : lines) all += l;
    Put(all);
  } else {
    for (const std::string& l : lines) Put(l);
  }
}

void Report::Put(const std::string& text) {
  if (gone_) return;
  io_.Out << text;
  io_.Out.flush();
  if (!io_.Out && onlyReads_ && io_.ReaderGone != nullptr && io_.ReaderGone()) gone_ = true;
}

bool Report::OutputGood() const { return !io_.Out.fail(); }

int Written(Streams io, int code) {
  io.Out.flush();
  if (io.Out) return code;
  io.Err << "vokconf: standard output: cannot be written\n";
  return exit_code::OutputFailed;
}

}  // namespace vokconf
