// What a run prints and how it ends: lines written a file at a time, the
// first failing file's code, and a reader that went away.
#pragma once

#include <string>
#include <vector>

#include "commands.h"
#include "store/store.h"

namespace vokconf {

class Report {
 public:
  // `saysChanged`: every JSON line of the command tells whether the file
  // changed (or would), a failed file's too.
  Report(Streams io, bool json, bool onlyReads, bool saysChanged)
      : io_(io), json_(json), onlyReads_(onlyReads), saysChanged_(saysChanged) {}

  bool Json() const { return json_; }
  std::string Shown(const std::string& name) const;

  void Fail(int code, const std::string& message);
  // The file's line on standard error; with --json its record on standard
  // output too, so that a script sees every file it named.
  void FileFailed(const std::string& path, int code, const store::Error& e, const char* nameKey = "file");

  // One file's lines, out before the next file is touched: in one write when
  // they fit in what a pipe keeps whole, else a write a line.
  void Lines(const std::vector<std::string>& lines);

  // A command that only reads stops once its reader is gone: nothing it
  // would print can reach anyone.
  bool Stopped() const { return gone_; }
  int Code() const { return code_; }
  // Whether every line so far could be written.
  bool OutputGood() const;

 private:
  void Put(const std::string& text);

  Streams io_;
  bool json_, onlyReads_, saysChanged_;
  bool gone_ = false;
  int code_ = 0;
};

// `code`, or 74 when the output (help too) could not be written.
int Written(Streams io, int code);

}  // namespace vokconf
