// A directory of its own for a test's files, removed with everything in it
// when the test ends.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace testsupport {

// For a test that runs code as another user, who must reach the files.
struct ForOtherUsers {};

class ScratchDir {
 public:
  ScratchDir() : ScratchDir(std::filesystem::temp_directory_path()) {}
  // In TMPDIR when other users can pass through every folder down to it;
  // else (a 0700 TMPDIR, as pam_tmpdir gives root) in /tmp, said on
  // standard output. The directory itself is 0755.
  explicit ScratchDir(ForOtherUsers) : ScratchDir(ReachableTemp()) {
    if (chmod(path_.c_str(), 0755) != 0) std::abort();
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  explicit ScratchDir(const std::filesystem::path& in) {
    std::string name = (in / "voksetup-test-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) std::abort();  // nowhere to put the files: nothing can be tested
    path_ = name;
  }
  static std::filesystem::path ReachableTemp() {
    std::filesystem::path temp = std::filesystem::temp_directory_path();
    for (std::filesystem::path p = std::filesystem::absolute(temp);; p = p.parent_path()) {
      struct stat st {};
      if (stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) break;
      if (p == p.root_path()) return temp;
    }
    std::filesystem::path shared = "/tmp";
    std::cout << "note: " << temp.string() << " is closed to other users; their files in " << shared.string() << "\n";
    return shared;
  }
  std::string path_;
};

}  // namespace testsupport
