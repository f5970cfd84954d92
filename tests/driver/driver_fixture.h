// Shared pieces of the driver tests: a scratch directory, a Setup on an
// in-memory screen, and file services that fail on request.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/setup.h"
#include "faulty_files.h"
#include "kit/scripted_keys.h"
#include "scratch_dir.h"
#include "testdata.h"

namespace drivertest {

using testsupport::ScratchDir;

using storetest::FaultyFiles;

// A whole program run on an in-memory screen, from the scratch directory.
struct Program {
  explicit Program(store::FileServices& files = store::SystemFiles(), int rows = 25)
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

// VOK_MEMORY names the image (or is unset, for nullptr) for as long as it
// lives, even when an assertion ends the test early.
class MemoryImageVariable {
 public:
  explicit MemoryImageVariable(const std::string& image) : MemoryImageVariable(image.c_str()) {}
  explicit MemoryImageVariable(const char* image) {
    if (image != nullptr)
      setenv("VOK_MEMORY", image, 1);
    else
      unsetenv("VOK_MEMORY");
  }
  ~MemoryImageVariable() { unsetenv("VOK_MEMORY"); }
  MemoryImageVariable(const MemoryImageVariable&) = delete;
  MemoryImageVariable& operator=(const MemoryImageVariable&) = delete;
};

// A memory image in a scratch directory of its own, `size` bytes with the
// factory record at `at`, named by VOK_MEMORY while it lives.
struct MemoryImageFile {
  MemoryImageFile(size_t size, size_t at)
      : Before(testdata::MemoryImage(size, at, config::CompiledInRecord())), Variable(Path) {
    if (!testdata::WriteFile(Path, Before)) ADD_FAILURE() << "cannot write " << Path;
  }
  ScratchDir Dir;
  const std::string Path = Dir.File("memory");
  const std::vector<uint8_t> Before;
  MemoryImageVariable Variable;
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
