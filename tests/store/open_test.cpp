// How the store opens a name: what it leads to is judged before anything is
// opened, and run as root no other user's symbolic link leads it to a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "store/store.h"
#include "testdata.h"

namespace {

using store::Failure;
using testsupport::ScratchDir;

std::vector<uint8_t> EditorBytes() { return testdata::EditorFileWithRecord(4096, 200, testdata::DistinctRecord()); }

// Counts the opens of a file (not the looks: an O_PATH descriptor opens
// nothing of the file's).
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(inotify_add_watch(fd_, path.c_str(), IN_OPEN), 0) << path;
  }
  ~OpenWatch() { close(fd_); }
  int Opens() const {
    alignas(inotify_event) char buffer[4096];
    int count = 0;
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;)
      for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(sizeof(inotify_event)) + ReadLength(buffer + at))
        ++count;
    return count;
  }

 private:
  static ssize_t ReadLength(const char* event) {
    inotify_event e{};
    std::memcpy(&e, event, sizeof e);
    return static_cast<ssize_t>(e.len);
  }
  int fd_;
};

struct Loader {
  const char* Name;
  std::function<store::Error(const std::string&, store::LoadedFile&, store::FileServices&)> Load;
  int CannotOpenExit, NotRegularExit;
};

const Loader kLoaders[] = {
    {"to change", [](auto& p, auto& f, auto& s) { return store::LoadEditorFile(p, f, s); }, 4, 2},
    {"to read", [](auto& p, auto& f, auto& s) { return store::ReadEditorFile(p, f, s); }, 4, 2},
    {"for a dry run", [](auto& p, auto& f, auto& s) { return store::LoadForDryRun(p, f, s); }, 4, 2},
    {"as memory image", [](auto& p, auto& f, auto& s) { return store::LoadMemoryImage(p, 0, f, s); }, 241, 241},
};

// A serial line without carrier would hang an open; a FIFO would wait for
// a writer; a directory opens for reading. None is opened, whatever the load.
TEST(Open, ADirectoryDeviceOrFifoIsJudgedWithoutBeingOpened) {
  ScratchDir dir;
  const std::string directory = dir.File("dir"), fifo = dir.File("fifo"), device = dir.File("null");
  ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  // A device node of our own, so that no other program's opens are counted.
  const bool ownDevice = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  struct Case {
    std::string Path;
    bool Directory;
  };
  const Case cases[] = {{directory, true}, {fifo, false}, {ownDevice ? device : "/dev/null", false}};
  for (const bool guard : {false, true}) {
    for (const Loader& loader : kLoaders) {
      for (const Case& c : cases) {
        SCOPED_TRACE(c.Path + " " + loader.Name + (guard ? ", links guarded" : ""));
        const bool watched = c.Path.rfind(dir.Path(), 0) == 0;
        OpenWatch watch(watched ? c.Path : dir.Path());
        store::LoadedFile file;
        const store::Error e = loader.Load(c.Path, file, store::SystemFilesGuardingLinks(guard));
        EXPECT_EQ(e.What, c.Directory ? Failure::CannotOpen : Failure::NotRegular);
        EXPECT_EQ(e.ExitCode, c.Directory ? loader.CannotOpenExit : loader.NotRegularExit);
        EXPECT_EQ(e.Reason, c.Directory ? "Is a directory" : "not a regular file");
        EXPECT_LT(file.Handle, 0);
        if (watched) {
          EXPECT_EQ(watch.Opens(), 0);
        }
      }
    }
  }
}

// The walk that guards links must reach what the kernel reaches, or fail
// as it fails, for every shape of name.
TEST(Open, TheGuardedWalkResolvesNamesAsTheKernelDoes) {
  ScratchDir dir;
  const std::string root = dir.Path();
  ASSERT_EQ(mkdir((root + "/sub").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root + "/sub/deeper").c_str(), 0755), 0);
  ASSERT_TRUE(testdata::WriteFile(root + "/VOK.EXE", EditorBytes()));
  ASSERT_TRUE(testdata::WriteFile(root + "/sub/deeper/VOK.EXE", EditorBytes()));
  const std::vector<std::pair<const char*, const char*>> links = {
      {"here", "VOK.EXE"},
      {"absolute", ""},  // filled in below: this directory's VOK.EXE by its full name
      {"up", "sub/deeper/../../VOK.EXE"},
      {"sub/toparent", "../VOK.EXE"},
      {"sub/deeplink", "deeper"},
      {"chain", "here"},
      {"dangling", "nothing"},
      {"loop1", "loop2"},
      {"loop2", "loop1"},
      {"todir", "sub/"},
      {"empty-dir-link", "sub/deeper/."},
  };
  for (const auto& [name, target] : links) {
    const std::string to = std::string(target).empty() ? root + "/VOK.EXE" : target;
    ASSERT_EQ(symlink(to.c_str(), (root + "/" + name).c_str()), 0) << name;
  }
  const std::string names[] = {
      "VOK.EXE", "./VOK.EXE", "sub/../VOK.EXE", "sub/deeper//VOK.EXE", "here", "absolute", "up",
      "sub/toparent", "sub/deeplink/VOK.EXE", "chain", "todir/deeper/VOK.EXE", "empty-dir-link/VOK.EXE",
      "dangling", "loop1", "VOK.EXE/", "here/", "VOK.EXE/x", "missing/VOK.EXE", "sub", "sub/", "",
  };
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(root.c_str()), 0);
  for (const bool absolute : {false, true}) {
    for (const std::string& relative : names) {
      const std::string path = absolute && !relative.empty() ? root + "/" + relative : relative;
      SCOPED_TRACE("'" + path + "'");
      const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
      const int kernelError = fd < 0 ? errno : 0;
      struct stat expected {};
      if (fd >= 0) {
        fstat(fd, &expected);
        close(fd);
      }
      store::OpenRefusal refusal;
      const int handle = store::SystemFilesGuardingLinks(true).Open(path, store::Access::Read, refusal);
      EXPECT_EQ(refusal.What, store::OpenRefusal::Kind::None);
      if (kernelError != 0 || S_ISDIR(expected.st_mode)) {
        EXPECT_EQ(-handle, kernelError != 0 ? kernelError : EISDIR);
        continue;
      }
      ASSERT_GE(handle, 0) << strerror(-handle);
      struct stat got {};
      fstat(handle, &got);
      close(handle);
      EXPECT_EQ(got.st_ino, expected.st_ino);
      EXPECT_EQ(got.st_dev, expected.st_dev);
    }
  }
  ASSERT_EQ(chdir(cwd), 0);
}

// Run as root, a link that neither root nor the file's owner made is not
// followed: a user's VOK.EXE linked to root's file must not make root write
// it. Making links of other owners needs root.
TEST(Open, AsRootAnotherUsersLinkOnTheWayIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "files of other owners can only be made as root";
  constexpr uid_t User = 1000, Other = 2000;
  ScratchDir dir;
  const std::string d = dir.Path();
  const auto file = [&](const std::string& name, uid_t owner) {
    ASSERT_TRUE(testdata::WriteFile(d + "/" + name, EditorBytes()));
    ASSERT_EQ(chown((d + "/" + name).c_str(), owner, owner), 0);
  };
  const auto link = [&](const std::string& name, const std::string& target, uid_t owner) {
    ASSERT_EQ(symlink(target.c_str(), (d + "/" + name).c_str()), 0);
    ASSERT_EQ(lchown((d + "/" + name).c_str(), owner, owner), 0);
  };
  file("root.EXE", 0);
  file("user.EXE", User);
  file("other.EXE", Other);
  ASSERT_EQ(mkdir((d + "/rootdir").c_str(), 0755), 0);
  file("rootdir/VOK.EXE", 0);
  link("to-root", "root.EXE", User);
  link("to-own", "user.EXE", User);
  link("root-to-user", "user.EXE", 0);
  link("to-other", d + "/other.EXE", User);
  link("dirlink", "rootdir", User);
  link("users-hop", "root.EXE", User);
  link("root-to-hop", "users-hop", 0);
  link("own-hop", "to-own", User);
  struct Case {
    const char* Name;
    std::string Refused;  // the link named, or empty: followed
  };
  const Case cases[] = {
      {"to-root", d + "/to-root"},         {"to-own", ""},
      {"root-to-user", ""},                {"to-other", d + "/to-other"},
      {"dirlink/VOK.EXE", d + "/dirlink"}, {"root-to-hop", d + "/users-hop"},
      {"own-hop", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = d + "/" + c.Name;
    store::LoadedFile loaded;
    const store::Error e = store::LoadEditorFile(path, loaded);  // as root: guarded
    if (c.Refused.empty()) {
      EXPECT_FALSE(e) << e.Reason;
      continue;
    }
    EXPECT_EQ(e.What, Failure::ForeignLink);
    EXPECT_EQ(e.ExitCode, 4);
    EXPECT_EQ(e.Reason, "the symbolic link " + c.Refused +
                            " belongs to uid 1000, neither root nor the file's owner; root does not follow it");
    EXPECT_LT(loaded.Handle, 0);
    // Every way in refuses it, as a name that cannot be opened; a user who
    // runs the program follows it.
    for (const Loader& loader : kLoaders) {
      const store::Error again = loader.Load(path, loaded, store::SystemFiles());
      EXPECT_EQ(again.What, Failure::ForeignLink) << loader.Name;
      EXPECT_EQ(again.ExitCode, loader.CannotOpenExit) << loader.Name;
    }
    EXPECT_FALSE(store::ReadEditorFile(path, loaded, store::SystemFilesGuardingLinks(false)));
  }
}

}  // namespace
