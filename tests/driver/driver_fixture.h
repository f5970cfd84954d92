// Shared pieces of the driver tests: a scratch directory, a Setup on an
// in-memory screen, and file services that fail on request.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/setup.h"
#include "kit/scripted_keys.h"
#include "testdata.h"

namespace drivertest {

class ScratchDir {
 public:
  ScratchDir() {
    char name[] = "/tmp/voksetup-test-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~ScratchDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Passes every call through to the real services, except the one step told
// to fail (with an error number, or a short count for reads and writes).
class FaultyFiles : public driver::FileServices {
 public:
  enum class Step { None, Open, Reopen, GetTime, GetLength, Seek, Read, Write, ShortWrite, Flush, Close, SetTime };
  Step Fail = Step::None;
  int Error = EIO;
  int Opens = 0;
  std::vector<std::string> Calls;
  std::vector<std::pair<int64_t, size_t>> Writes;  // position, count

  int Open(const std::string& path) override {
    ++Opens;
    Calls.push_back("open");
    if ((Fail == Step::Open && Opens == 1) || (Fail == Step::Reopen && Opens == 2)) return -Error;
    return real().Open(path);
  }
  int GetModificationTime(int h, timespec& t) override {
    Calls.push_back("gettime");
    return Fail == Step::GetTime ? -Error : real().GetModificationTime(h, t);
  }
  int GetLength(int h, int64_t& length) override {
    Calls.push_back("length");
    return Fail == Step::GetLength ? -Error : real().GetLength(h, length);
  }
  int Seek(int h, int64_t offset) override {
    Calls.push_back("seek");
    position_ = offset;
    return Fail == Step::Seek ? -Error : real().Seek(h, offset);
  }
  ssize_t Read(int h, uint8_t* b, size_t n) override {
    Calls.push_back("read");
    return Fail == Step::Read ? -Error : real().Read(h, b, n);
  }
  ssize_t Write(int h, const uint8_t* b, size_t n) override {
    Calls.push_back("write");
    Writes.emplace_back(position_, n);
    if (Fail == Step::Write) return -Error;
    if (Fail == Step::ShortWrite) return real().Write(h, b, n / 2);
    return real().Write(h, b, n);
  }
  int Flush(int h) override {
    Calls.push_back("flush");
    return Fail == Step::Flush ? -Error : real().Flush(h);
  }
  int Close(int h) override {
    Calls.push_back("close");
    const int r = real().Close(h);
    return Fail == Step::Close ? -Error : r;
  }
  int SetModificationTime(int h, const timespec& t) override {
    Calls.push_back("settime");
    return Fail == Step::SetTime ? -Error : real().SetModificationTime(h, t);
  }

 private:
  static driver::FileServices& real() { return driver::SystemFiles(); }
  int64_t position_ = 0;
};

// A whole program run on an in-memory screen, from the scratch directory.
struct Program {
  explicit Program(driver::FileServices& files = driver::SystemFiles(), int rows = 25)
      : Screen(rows), Setup(Screen, Keys, files) {}
  kit::Screen Screen;
  kit::ScriptedKeys Keys;
  driver::Setup Setup;
  int Code = -1;

  int Start(const std::vector<std::string>& args) {
    Code = driver::RunSetup(Setup, args);
    return Code;
  }
  std::string Row(int y) const {
    std::string s;
    for (int x = 1; x <= 80; ++x) s.push_back(static_cast<char>(Screen.At(x, y).Ch));
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

// Loads only: the ProgramEnd it ended with, if any.
inline std::optional<driver::ProgramEnd> Load(driver::Setup& setup, const std::vector<std::string>& args) {
  try {
    driver::EvaluateCommandLine(setup, args);
    driver::LoadRecord(setup, args);
  } catch (const driver::ProgramEnd& end) {
    return end;
  }
  return std::nullopt;
}

inline timespec ModificationTime(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mtim;
}

inline void SetModificationTime(const std::string& path, time_t sec, long nsec) {
  const timespec times[2] = {{sec, nsec}, {sec, nsec}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// VOK_MEMORY names the image for as long as it lives, even when an
// assertion ends the test early.
class MemoryImageVariable {
 public:
  explicit MemoryImageVariable(const std::string& image) { setenv("VOK_MEMORY", image.c_str(), 1); }
  ~MemoryImageVariable() { unsetenv("VOK_MEMORY"); }
  MemoryImageVariable(const MemoryImageVariable&) = delete;
  MemoryImageVariable& operator=(const MemoryImageVariable&) = delete;
};

// Runs the test body with the scratch directory as the current directory.
class InScratchDir {
 public:
  explicit InScratchDir(const ScratchDir& dir) {
    old_ = getcwd(nullptr, 0);
    if (chdir(dir.Path().c_str()) != 0) ADD_FAILURE() << "chdir";
  }
  ~InScratchDir() {
    if (chdir(old_) != 0) ADD_FAILURE() << "chdir back";
    std::free(old_);
  }

 private:
  char* old_;
};

}  // namespace drivertest
