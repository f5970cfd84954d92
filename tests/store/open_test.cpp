// How the store opens a name: what it leads to is judged before anything is
// opened, and run as root no other user's symbolic link leads it to a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "faulty_files.h"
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
      for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(sizeof(inotify_event)) + ReadLength(buffer + at)) ++count;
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

// The handle an open gave is of the file `expected` describes; closed.
void ExpectOpenOf(int handle, const struct stat& expected) {
  ASSERT_GE(handle, 0) << strerror(-handle);
  struct stat got {};
  fstat(handle, &got);
  close(handle);
  EXPECT_EQ(got.st_ino, expected.st_ino);
  EXPECT_EQ(got.st_dev, expected.st_dev);
}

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
  const std::string& root = dir.Path();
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
      "VOK.EXE",
      "./VOK.EXE",
      "sub/../VOK.EXE",
      "sub/deeper//VOK.EXE",
      "here",
      "absolute",
      "up",
      "sub/toparent",
      "sub/deeplink/VOK.EXE",
      "chain",
      "todir/deeper/VOK.EXE",
      "empty-dir-link/VOK.EXE",
      "dangling",
      "loop1",
      "VOK.EXE/",
      "here/",
      "VOK.EXE/x",
      "missing/VOK.EXE",
      "sub",
      "sub/",
      "",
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
      ExpectOpenOf(handle, expected);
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
  const std::string& d = dir.Path();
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
      {"to-root", d + "/to-root"},
      {"to-own", ""},
      {"root-to-user", ""},
      {"to-other", d + "/to-other"},
      {"dirlink/VOK.EXE", d + "/dirlink"},
      {"root-to-hop", d + "/users-hop"},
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

// Opens 3000 times while another thread swaps links or directories on the
// way: root's file is never reached, some opens succeed and some are
// refused for a user's link.
void ExpectNeverReached(const std::function<void()>& swap, const std::function<int(store::OpenRefusal&)>& open,
                        const struct stat& root) {
  std::atomic<bool> stop = false;
  std::thread swapper([&] {
    while (!stop) swap();
  });
  int opened = 0, refused = 0, wrong = 0;
  for (int i = 0; i < 3000; ++i) {
    store::OpenRefusal refusal;
    const int fd = open(refusal);
    refused += refusal.What == store::OpenRefusal::Kind::ForeignLink;
    if (fd < 0) continue;
    ++opened;
    struct stat st {};
    fstat(fd, &st);
    wrong += st.st_ino == root.st_ino && st.st_dev == root.st_dev;
    close(fd);
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
}

// The link is looked at and the file opened in one walk: swapping the link
// between the two cannot lead root to the file the link was not allowed to.
TEST(Open, ALinkSwappedDuringTheOpenCannotLeadElsewhere) {
  if (geteuid() != 0) GTEST_SKIP() << "files of other owners can only be made as root";
  constexpr uid_t User = 1000;
  ScratchDir dir;
  const std::string users = dir.File("user.EXE"), roots = dir.File("root.EXE"), name = dir.File("VOK.EXE");
  ASSERT_TRUE(testdata::WriteFile(users, EditorBytes()));
  ASSERT_EQ(chown(users.c_str(), User, User), 0);
  ASSERT_TRUE(testdata::WriteFile(roots, EditorBytes()));
  struct stat root {};
  ASSERT_EQ(stat(roots.c_str(), &root), 0);
  // The user's link, now to the user's file, now to root's.
  for (const auto& [version, target] : {std::pair{"to-user", users}, std::pair{"to-root", roots}}) {
    ASSERT_EQ(symlink(target.c_str(), dir.File(version).c_str()), 0);
    ASSERT_EQ(lchown(dir.File(version).c_str(), User, User), 0);
  }
  int i = 0;
  ExpectNeverReached(
      [&] {
        const std::string spare = dir.File(++i % 2 ? "spare-user" : "spare-root");
        unlink(spare.c_str());
        if (link(dir.File(i % 2 ? "to-user" : "to-root").c_str(), spare.c_str()) == 0)
          rename(spare.c_str(), name.c_str());
      },
      [&](store::OpenRefusal& refusal) {
        return store::SystemFilesGuardingLinks(true).Open(name, store::Access::Read, refusal);
      },
      root);
}

// The same with a directory on the way swapped, between a user's own
// directory and that user's link to root's, while one process opens name
// after name in it (the directory reached first may be kept for the next).
TEST(Open, ADirectorySwappedDuringTheRunCannotLeadElsewhere) {
  if (geteuid() != 0) GTEST_SKIP() << "files of other owners can only be made as root";
  constexpr uid_t User = 1000;
  ScratchDir dir;
  const std::string users = dir.File("users"), roots = dir.File("roots"), spare = dir.File("spare");
  const std::string name = dir.File("name");
  ASSERT_EQ(mkdir(users.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(roots.c_str(), 0755), 0);
  ASSERT_TRUE(testdata::WriteFile(users + "/VOK.EXE", EditorBytes()));
  ASSERT_EQ(chown((users + "/VOK.EXE").c_str(), User, User), 0);
  ASSERT_EQ(chown(users.c_str(), User, User), 0);
  ASSERT_TRUE(testdata::WriteFile(roots + "/VOK.EXE", EditorBytes()));
  struct stat root {};
  ASSERT_EQ(stat((roots + "/VOK.EXE").c_str(), &root), 0);
  ASSERT_EQ(rename(users.c_str(), name.c_str()), 0);
  ASSERT_EQ(symlink(roots.c_str(), spare.c_str()), 0);
  ASSERT_EQ(lchown(spare.c_str(), User, User), 0);
  // A name elsewhere in between, so that each open reaches the directory
  // afresh.
  const std::string elsewhere = dir.File("elsewhere.EXE");
  ASSERT_TRUE(testdata::WriteFile(elsewhere, EditorBytes()));
  ExpectNeverReached([&] { renameat2(AT_FDCWD, spare.c_str(), AT_FDCWD, name.c_str(), RENAME_EXCHANGE); },
                     [&](store::OpenRefusal& refusal) {
                       store::FileServices& files = store::SystemFilesGuardingLinks(true);
                       close(files.Open(elsewhere, store::Access::Read, refusal));
                       return files.Open(name + "/VOK.EXE", store::Access::Read, refusal);
                     },
                     root);
}

// A directory kept from one name to the next, moved away meanwhile, does
// not hide a name that is now where it was.
TEST(Open, ADirectoryMovedAwayIsLookedUpAfresh) {
  ScratchDir dir;
  const std::string d = dir.File("d");
  ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
  ASSERT_TRUE(testdata::WriteFile(d + "/a.EXE", EditorBytes()));
  store::FileServices& files = store::SystemFilesGuardingLinks(true);
  store::OpenRefusal refusal;
  const int first = files.Open(d + "/a.EXE", store::Access::Read, refusal);
  ASSERT_GE(first, 0) << strerror(-first);
  close(first);
  ASSERT_EQ(rename(d.c_str(), dir.File("old").c_str()), 0);
  ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
  ASSERT_TRUE(testdata::WriteFile(d + "/b.EXE", EditorBytes()));
  struct stat expected {};
  ASSERT_EQ(stat((d + "/b.EXE").c_str(), &expected), 0);
  ExpectOpenOf(files.Open(d + "/b.EXE", store::Access::Read, refusal), expected);
}

// An open file's link in /proc (as a caller passes a descriptor on with
// VOK_MEMORY=/dev/fd/N) leads to that file even once another is renamed over
// its name, whose text then reads "... (deleted)": root's walk opens it
// through, as the kernel does, rather than read its text.
TEST(Open, AnOpenFilesLinkInProcLeadsToThatFile) {
  ScratchDir dir;
  const std::string image = dir.File("image"), other = dir.File("other");
  ASSERT_TRUE(testdata::WriteFile(image, EditorBytes()));
  ASSERT_TRUE(testdata::WriteFile(other, EditorBytes()));
  const int held = open(image.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  struct stat expected {};
  ASSERT_EQ(fstat(held, &expected), 0);
  ASSERT_EQ(rename(other.c_str(), image.c_str()), 0);
  for (const bool guard : {false, true}) {
    for (const std::string links : {"/dev/fd/", "/proc/self/fd/"}) {
      const std::string name = links + std::to_string(held);
      SCOPED_TRACE(name + (guard ? ", guarded" : ""));
      store::OpenRefusal refusal;
      const int fd = store::SystemFilesGuardingLinks(guard).Open(name, store::Access::ReadWrite, refusal);
      ExpectOpenOf(fd, expected);
    }
  }
  close(held);
}

config::ConfigRecord Changed(config::ConfigRecord r) {
  r.At(config::field::TextFg) = static_cast<uint8_t>((r.At(config::field::TextFg) + 1) % 16);
  return r;
}

// A file's bytes and both its dates: setting the date, even to the same
// value, moves the change time.
std::string Trace(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  const auto bytes = testdata::ReadFile(path);
  return std::string(bytes.begin(), bytes.end()) + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + "/" + std::to_string(st.st_ctim.tv_sec) + "." +
         std::to_string(st.st_ctim.tv_nsec);
}

// The dry run, then the real run, of a change to `path`, in a child process
// with the ids `uid` and under a file size limit: each outcome as "ExitCode
// Reason", and whether the dry run touched the file.
std::string DryThenReal(const std::string& path, uid_t uid, rlim_t limit) {
  // The child's words come back in memory it shares with the parent.
  constexpr size_t Room = 4096;
  void* shared = mmap(nullptr, Room, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return "no shared memory";
  auto* words = static_cast<char*>(shared);
  const pid_t child = fork();
  if (child == 0) {
    const rlimit r{limit, limit};
    if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0 || setrlimit(RLIMIT_FSIZE, &r) != 0)
      _exit(100);
    std::ostringstream said;
    const auto say = [&said](const store::Error& e) { said << e.ExitCode << ' ' << e.Reason << '\n'; };
    const std::string before = Trace(path);
    store::LoadedFile dry;
    store::Error e = store::LoadForDryRun(path, dry);
    if (!e) e = store::ForeseeSave(dry);
    dry.Close();
    say(e);
    const bool touched = Trace(path) != before;
    store::LoadedFile real;
    e = store::LoadEditorFile(path, real);
    if (!e) e = store::Save(real, Changed(real.Record()));
    say(e);
    said << (touched ? "touched" : "untouched");
    std::snprintf(words, Room, "%s", said.str().c_str());
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::string text = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? words : "child failed";
  munmap(shared, Room);
  return text;
}

// Append-only and immutable are taken off again, or the scratch directory
// could not be removed.
class Attributes {
 public:
  Attributes(const std::string& path, int flags) : path_(path), flags_(flags) { ok_ = flags == 0 || Set(true); }
  ~Attributes() {
    if (flags_ != 0) Set(false);
  }
  bool Ok() const { return ok_; }

 private:
  bool Set(bool on) {
    const int fd = open(path_.c_str(), O_RDONLY);
    int now = 0;
    bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &now) == 0;
    now = on ? now | flags_ : now & ~flags_;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &now) == 0;
    if (fd >= 0) close(fd);
    return done;
  }
  std::string path_;
  int flags_;
  bool ok_;
};

// What the real run would refuse, a dry run refuses with the same code and
// words, having written nothing and set no date. Files of other owners and
// users without CAP_FOWNER need root to make.
TEST(DryRun, RefusesWhatTheRealRunWouldAndTouchesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "files of other owners can only be made as root";
  constexpr uid_t User = 1000, Other = 2000;
  ScratchDir dir{testsupport::ForOtherUsers{}};
  struct Case {
    const char* What;
    uid_t Owner;
    mode_t Mode;
    int Flags;        // FS_IOC_SETFLAGS
    uid_t Runner;     // who runs both
    rlim_t Limit;     // the file size limit
    std::string Dry;  // the dry run's outcome, which the real run's must equal
  };
  const std::string saved = "0 \n", dateKept = "3 its date cannot be kept (Operation not permitted); nothing written\n";
  const Case cases[] = {
      {"one's own file", User, 0644, 0, User, RLIM_INFINITY, saved},
      {"another owner's file that anyone may write", Other, 0666, 0, User, RLIM_INFINITY, dateKept},
      {"one's own file, read-only", User, 0444, 0, User, RLIM_INFINITY, "4 Permission denied\n"},
      {"another owner's file", Other, 0644, 0, User, RLIM_INFINITY, "4 Permission denied\n"},
      {"append-only", User, 0644, FS_APPEND_FL, User, RLIM_INFINITY, "4 Operation not permitted\n"},
      {"immutable", User, 0644, FS_IMMUTABLE_FL, User, RLIM_INFINITY, "4 Operation not permitted\n"},
      {"a size limit below the record", User, 0644, 0, User, 1000,
       "3 file size limit (ulimit -f) below the record; nothing written\n"},
      {"another owner's file, as root", Other, 0644, 0, 0, RLIM_INFINITY, saved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string path = dir.File("VOK.EXE");
    unlink(path.c_str());
    ASSERT_TRUE(testdata::WriteFile(path, EditorBytes()));
    ASSERT_EQ(chown(path.c_str(), c.Owner, c.Owner), 0);
    ASSERT_EQ(chmod(path.c_str(), c.Mode), 0);
    const Attributes attributes(path, c.Flags);
    if (!attributes.Ok()) {
      std::cout << "skipped: the filesystem of " << path << " takes no such attribute\n";
      continue;
    }
    EXPECT_EQ(DryThenReal(path, c.Runner, c.Limit), c.Dry + c.Dry + "untouched");
  }
}

// Locking needs a descriptor open for writing; the date is not set.
TEST(DryRun, OpensForReadingAndNeitherLocksNorWritesNorSetsTheDate) {
  ScratchDir dir;
  const std::string path = dir.File("VOK.EXE");
  ASSERT_TRUE(testdata::WriteFile(path, EditorBytes()));
  storetest::FaultyFiles files;
  store::LoadedFile file;
  ASSERT_FALSE(store::LoadForDryRun(path, file, files));
  EXPECT_TRUE(file.ReadOnly);
  EXPECT_FALSE(store::ForeseeSave(file));
  EXPECT_EQ(store::Save(file, Changed(file.Record())).What, Failure::WriteFailed);
  file.Close();
  EXPECT_EQ(files.Calls,
            (std::vector<std::string>{"open-read", "status", "may-open", "read", "limit", "may-settime", "close"}));
}

}  // namespace
