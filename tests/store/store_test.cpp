// The checked save on real files in a scratch directory: whatever was done
// to the file while it was loaded, a save either writes exactly the record
// or writes nothing and changes no date.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "faulty_files.h"
#include "scratch_dir.h"
#include "store/store.h"
#include "testdata.h"

namespace {

using storetest::FaultyFiles;
using Step = FaultyFiles::Step;
using store::Failure;

using testsupport::ScratchDir;

void SetTimes(const std::string& path, time_t sec, long nsec) {
  const timespec times[2] = {{sec, nsec}, {sec, nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Every regular file of the directory: its bytes and its date. (Access
// times are left out: the reads of the load and of the check may move them.)
struct FileState {
  std::vector<uint8_t> Bytes;
  time_t Sec = 0;
  long Nsec = 0;
  bool operator==(const FileState&) const = default;
};
std::map<std::string, FileState> Snapshot(const ScratchDir& dir) {
  std::map<std::string, FileState> out;
  DIR* d = opendir(dir.Path().c_str());
  while (const dirent* e = readdir(d)) {
    const std::string path = dir.File(e->d_name);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out[e->d_name] = FileState{testdata::ReadFile(path), st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  }
  closedir(d);
  return out;
}

long ModifiedNanoseconds(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mtim.tv_nsec;
}

// The record crosses byte 4096, where a 4096-byte size limit would tear it.
constexpr size_t FileSize = 4096 + 200;
constexpr size_t OffsetInTail = 200;
constexpr int64_t RecordAt = FileSize - store::TailSize + OffsetInTail;

constexpr uint32_t ImageRecordAt = 4660;

config::ConfigRecord Changed(config::ConfigRecord r, uint8_t textFg) {
  r.At(config::field::TextFg) = textFg;
  return r;
}

struct Scene {
  ScratchDir Dir;
  std::string Path = Dir.File("VOK.EXE");
  std::string Image = Dir.File("memory");
  std::vector<uint8_t> Original = testdata::EditorFileWithRecord(FileSize, OffsetInTail, testdata::DistinctRecord());
  std::vector<uint8_t> Other = testdata::EditorFile(FileSize, {{RecordAt, Changed(testdata::DistinctRecord(), 12)}}, 9);
  int Holder = -1;  // a descriptor of another session, holding the lock
  void HoldLock(const std::string& path, int openFlags, short type) {
    Holder = open(path.c_str(), openFlags);
    struct flock lock {};
    lock.l_type = type;
    ASSERT_EQ(fcntl(Holder, F_OFD_SETLK, &lock), 0);
  }
  ~Scene() {
    if (Holder >= 0) close(Holder);
  }
};

// A window as the programs keep it: every signal waits inside.
void HoldEverySignal(bool hold) {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &all, nullptr);
}

// Runs the save in a child process under a file size limit; without the
// signal ignored, a write past the limit would kill the child.
Failure SaveUnderLimit(store::LoadedFile& file, const config::ConfigRecord& record, rlim_t limit) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit r{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(100);
    _exit(static_cast<int>(store::Save(file, record).What));
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return static_cast<Failure>(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
}

// A program started with its standard descriptors closed: the file must not
// become its standard output or error, which the exit report writes to.
TEST(FindRecord, TooFewBytesForAnyRecord) {
  const uint8_t none[20] = {};
  EXPECT_FALSE(store::FindRecord(none, 0).has_value());
  EXPECT_FALSE(store::FindRecord(none, sizeof none).has_value());
}

TEST(Load, NeverTakesAStandardDescriptor) {
  Scene scene;
  testdata::WriteFile(scene.Path, scene.Original);
  const pid_t child = fork();
  if (child == 0) {
    for (int fd = 0; fd <= 2; ++fd) close(fd);
    store::LoadedFile file, onlyRead;
    if (store::LoadEditorFile(scene.Path, file) || store::ReadEditorFile(scene.Path, onlyRead)) _exit(100);
    _exit(file.Handle > 2 && onlyRead.Handle > 2 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(CheckedSave, RefusalsWriteNothingAndMoveNoDate) {
  struct Case {
    const char* What;
    std::function<void(Scene&)> Before;  // before the load
    std::function<void(Scene&)> Meddle;  // while the menu is up
    Failure Expected;
    Step Fault = Step::None;
    int FaultError = EIO;
    rlim_t Limit = 0;  // > 0: saved in a child process under this size limit
    bool Memory = false;
  };
  const auto keepOld = [](Scene& s) { ASSERT_EQ(link(s.Path.c_str(), s.Dir.File("old").c_str()), 0); };
  const Case cases[] = {
      {"another file renamed over it", keepOld,
       [](Scene& s) {
         testdata::WriteFile(s.Dir.File("other"), s.Other);
         ASSERT_EQ(rename(s.Dir.File("other").c_str(), s.Path.c_str()), 0);
       },
       Failure::Replaced},
      {"removed", keepOld, [](Scene& s) { unlink(s.Path.c_str()); }, Failure::Replaced},
      {"rewritten in place, same length", nullptr, [](Scene& s) { testdata::WriteFile(s.Path, s.Other); },
       Failure::Changed},
      {"rewritten in place, same length, date put back", nullptr,
       [](Scene& s) {
         testdata::WriteFile(s.Path, s.Other);
         SetTimes(s.Path, 1500000000, 987654321);
       },
       Failure::Changed},
      {"a link, retargeted",
       [](Scene& s) {
         testdata::WriteFile(s.Dir.File("a"), s.Original);
         SetTimes(s.Dir.File("a"), 1500000000, 987654321);
         testdata::WriteFile(s.Dir.File("b"), s.Original);
         SetTimes(s.Dir.File("b"), 1400000000, 5);
         unlink(s.Path.c_str());
         ASSERT_EQ(symlink("a", s.Path.c_str()), 0);
       },
       [](Scene& s) {
         unlink(s.Path.c_str());
         ASSERT_EQ(symlink("b", s.Path.c_str()), 0);
       },
       Failure::Replaced},
      {"a second session saved first", nullptr,
       [](Scene& s) {
         store::LoadedFile second;
         ASSERT_FALSE(store::LoadEditorFile(s.Path, second));
         ASSERT_FALSE(store::Save(second, Changed(second.Record(), 3)));
       },
       Failure::Changed},
      {"lengthened", nullptr,
       [](Scene& s) {
         auto longer = s.Original;
         longer.push_back(0);
         testdata::WriteFile(s.Path, longer);
         SetTimes(s.Path, 1500000000, 987654321);
       },
       Failure::Changed},
      {"another session holds the lock", nullptr, [](Scene& s) { s.HoldLock(s.Path, O_RDWR, F_WRLCK); }, Failure::Busy},
      {"file size limit below the record's end", nullptr, nullptr, Failure::SizeLimit, Step::None, 0, 4096},
      {"disk full", nullptr, nullptr, Failure::NoSpace, Step::Allocate, ENOSPC},
      {"its date cannot be set", nullptr, nullptr, Failure::CannotSetDate, Step::SetTime, EPERM},
      {"the write fails half-way", nullptr, nullptr, Failure::WriteFailed, Step::PartialWrite, EIO},
      {"the write fails at once", nullptr, nullptr, Failure::WriteFailed, Step::Write, ENOSPC},
      {"memory image shrunk", nullptr, [](Scene& s) { ASSERT_EQ(truncate(s.Image.c_str(), 100), 0); }, Failure::Changed,
       Step::None, 0, 0, true},
      {"memory image lengthened", nullptr, [](Scene& s) { ASSERT_EQ(truncate(s.Image.c_str(), 8000), 0); },
       Failure::Changed, Step::None, 0, 0, true},
      {"memory image: a second session saved first", nullptr,
       [](Scene& s) {
         store::LoadedFile second;
         ASSERT_FALSE(store::LoadMemoryImage(s.Image, ImageRecordAt, second));
         auto other = second.Record();
         other.At(config::field::GroupedHex) ^= 1;
         ASSERT_FALSE(store::Save(second, other));
       },
       Failure::Changed, Step::None, 0, 0, true},
      // Any reader may lock the file it reads: the image, here.
      {"memory image: a reader holds a read lock", nullptr, [](Scene& s) { s.HoldLock(s.Image, O_RDONLY, F_RDLCK); },
       Failure::Busy, Step::None, 0, 0, true},
      {"memory image on a full disk", nullptr, nullptr, Failure::NoSpace, Step::Allocate, ENOSPC, 0, true},
      // A fault of the mapping where the image still reaches is no shrink.
      {"memory image: its page cannot be had", nullptr, nullptr, Failure::WriteFailed, Step::Write, EFAULT, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Scene s;
    testdata::WriteFile(s.Path, s.Original);
    SetTimes(s.Path, 1500000000, 987654321);
    if (c.Before) c.Before(s);
    FaultyFiles files;
    store::LoadedFile file;
    if (c.Memory) {
      testdata::WriteFile(s.Image, testdata::MemoryImage(4797, ImageRecordAt, testdata::DistinctRecord()));
      ASSERT_FALSE(store::LoadMemoryImage(s.Image, ImageRecordAt, file, files));
    } else {
      ASSERT_FALSE(store::LoadEditorFile(s.Path, file, files));
    }
    if (c.Meddle) c.Meddle(s);
    const auto before = Snapshot(s.Dir);
    files.Fail = c.Fault;
    files.Error = c.FaultError;
    files.OverAHole = c.Fault == Step::Allocate;
    const auto record = Changed(file.Record(), 14);
    if (c.Limit > 0) {
      EXPECT_EQ(SaveUnderLimit(file, record, c.Limit), c.Expected);
    } else {
      const store::Error e = store::Save(file, record);
      EXPECT_EQ(e.What, c.Expected) << e.Reason;
      EXPECT_EQ(e.ExitCode, 3);
      EXPECT_FALSE(e.Reason.empty());
    }
    const auto after = Snapshot(s.Dir);
    for (const auto& [name, state] : before) {
      EXPECT_EQ(after.at(name).Bytes, state.Bytes) << name;
      // A memory image has no date to keep: the allocation may move it.
      if (c.Memory && s.Dir.File(name) == s.Image) continue;
      EXPECT_EQ(after.at(name).Sec, state.Sec) << name;
      EXPECT_EQ(after.at(name).Nsec, state.Nsec) << name;
    }
  }
}

class SaveTest : public testing::Test {
 protected:
  ScratchDir dir;
  std::string path = dir.File("VOK.EXE");
  std::vector<uint8_t> original = testdata::EditorFileWithRecord(FileSize, OffsetInTail, testdata::DistinctRecord());
  FaultyFiles files;
  store::LoadedFile file;

  void SetUp() override {
    LoadAfresh(files, file);
    files.Calls.clear();
  }
  // The file as made, with its date, loaded through `services`, which then
  // fail at the step given.
  void LoadAfresh(FaultyFiles& services, store::LoadedFile& into, Step fault = Step::None) {
    testdata::WriteFile(path, original);
    SetTimes(path, 1500000000, 987654321);
    ASSERT_FALSE(store::LoadEditorFile(path, into, services));
    services.Fail = fault;
  }
  std::vector<uint8_t> WithRecord(const config::ConfigRecord& r) const {
    auto out = original;
    r.CopyTo(&out[RecordAt]);
    return out;
  }
};

TEST_F(SaveTest, WritesOnlyTheRecordAndKeepsBothDates) {
  const auto record = Changed(file.Record(), 9);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  // The caller's window spans the write and the date put back, nothing else.
  const auto window = [this](bool writing) { files.Calls.push_back(writing ? "window" : "end of window"); };
  ASSERT_FALSE(store::Save(file, record, window));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(testdata::ReadFile(path), WithRecord(record));
  EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
  EXPECT_EQ(st.st_atim.tv_sec, before.st_atim.tv_sec);
  EXPECT_EQ(st.st_atim.tv_nsec, before.st_atim.tv_nsec);
  ASSERT_EQ(files.Writes.size(), 1u);
  EXPECT_EQ(files.Writes[0], std::make_pair(RecordAt, config::RecordSize));
  // Every check before the one write; the date on the same descriptor right
  // after the write, so that the flush stores it too; no second opening. The
  // record's bytes have their blocks: no allocation, which would move the
  // date before the write.
  EXPECT_EQ(files.Calls,
            (std::vector<std::string>{"lock", "statname", "status", "read", "limit", "settime", "window", "hole",
                                      "write", "settime", "flush", "end of window", "unlock", "close"}));
  EXPECT_EQ(file.Record(), record);
  EXPECT_FALSE(file.Differs(record));
  EXPECT_LT(file.Handle, 0);
}

// A record over a hole gets its blocks before the write, and the date the
// allocation moved is put back at once.
TEST_F(SaveTest, OnlyARecordOverAHoleIsAllocated) {
  files.OverAHole = true;
  const auto record = Changed(file.Record(), 9);
  ASSERT_FALSE(store::Save(file, record));
  EXPECT_EQ(files.Calls,
            (std::vector<std::string>{"lock", "statname", "status", "read", "limit", "settime", "hole", "allocate",
                                      "settime", "write", "settime", "flush", "unlock", "close"}));
  EXPECT_EQ(testdata::ReadFile(path), WithRecord(record));
  EXPECT_EQ(ModifiedNanoseconds(path), 987654321);

  // What the filesystem says: a hole anywhere in the range counts.
  const std::string sparse = dir.File("sparse");
  const int fd = open(sparse.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 65536), 0);
  ASSERT_EQ(pwrite(fd, original.data(), 4096, 0), 4096);
  ASSERT_EQ(pwrite(fd, original.data(), 4096, 4096), 4096);
  store::FileServices& real = store::SystemFiles();
  EXPECT_EQ(real.HasHole(fd, 4000, 137), 0);
  EXPECT_EQ(real.HasHole(fd, 8100, 137), 1);
  EXPECT_EQ(real.HasHole(fd, 20000, 137), 1);
  close(fd);
}

// Inode numbers are only unique within one filesystem: a link retargeted to
// a file on another disk may show the same number.
TEST_F(SaveTest, TheSameInodeNumberOnAnotherFilesystemIsAnotherFile) {
  files.NameOnAnotherDevice = true;
  const store::Error e = store::Save(file, Changed(file.Record(), 9));
  EXPECT_EQ(e.What, Failure::Replaced);
  EXPECT_EQ(e.Reason, "now names another file; nothing written");
  EXPECT_EQ(testdata::ReadFile(path), original);
  EXPECT_EQ(ModifiedNanoseconds(path), 987654321);
}

// A touch while the menu was up moved the date alone: the session's changes
// are written, and the date the file has then is the one kept.
TEST_F(SaveTest, ADateThatAloneMovedIsKeptNotRefused) {
  SetTimes(path, 1600000000, 5);
  const auto record = Changed(file.Record(), 9);
  ASSERT_FALSE(store::Save(file, record));
  EXPECT_EQ(testdata::ReadFile(path), WithRecord(record));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 5);
}

TEST_F(SaveTest, TheSizeLimitMayEndExactlyAtTheRecordsEnd) {
  const int64_t end = RecordAt + static_cast<int64_t>(config::RecordSize);
  files.SizeLimit = end - 1;
  EXPECT_EQ(store::Save(file, Changed(file.Record(), 9)).What, Failure::SizeLimit);
  EXPECT_EQ(testdata::ReadFile(path), original);

  store::LoadedFile again;
  ASSERT_FALSE(store::LoadEditorFile(path, again, files));
  files.SizeLimit = end;
  EXPECT_FALSE(store::Save(again, Changed(again.Record(), 9)));
}

// A file one may not write, or on a read-only disk: only a read-write open
// fails there. A FIFO must not hold the read-only open until a writer comes.
TEST_F(SaveTest, AFileOnlyReadNeedsNoWriteAccessAndIsNotSaved) {
  files.Fail = Step::Open;
  files.Error = EROFS;
  store::LoadedFile read;
  ASSERT_FALSE(store::ReadEditorFile(path, read, files));
  EXPECT_EQ(read.Record(), file.Record());
  EXPECT_EQ(store::Save(read, Changed(read.Record(), 9)).What, Failure::WriteFailed);
  EXPECT_EQ(testdata::ReadFile(path), original);
  EXPECT_EQ(store::LoadEditorFile(path, read, files).What, Failure::CannotOpen);

  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(store::ReadEditorFile(fifo, read).What, Failure::NotRegular);
}

TEST_F(SaveTest, StepsAFilesystemMayLackDoNotStopTheSave) {
  struct Case {
    Step Fault;
    int Error;
  };
  const Case cases[] = {{Step::Allocate, EOPNOTSUPP}, {Step::Lock, ENOLCK}, {Step::Close, EIO}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Fault));
    FaultyFiles faulty;
    store::LoadedFile fresh;
    LoadAfresh(faulty, fresh, c.Fault);
    faulty.Error = c.Error;
    faulty.OverAHole = c.Fault == Step::Allocate;
    const auto record = Changed(fresh.Record(), 9);
    EXPECT_FALSE(store::Save(fresh, record));
    EXPECT_EQ(testdata::ReadFile(path), WithRecord(record));
  }
}

TEST_F(SaveTest, FailuresAfterTheWriteAreReportedAndKeepTheDate) {
  struct Case {
    Step Fault;
    Failure Expected;
  };
  const Case cases[] = {{Step::Flush, Failure::NotFlushed}, {Step::SetTimeAfterWrite, Failure::CannotSetDate}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Fault));
    FaultyFiles faulty;
    store::LoadedFile fresh;
    LoadAfresh(faulty, fresh, c.Fault);
    const store::Error e = store::Save(fresh, Changed(fresh.Record(), 9));
    EXPECT_EQ(e.What, c.Expected);
    EXPECT_EQ(e.ExitCode, 3);
    EXPECT_EQ(e.OsError, EIO);
    if (c.Fault == Step::Flush) {
      EXPECT_EQ(ModifiedNanoseconds(path), 987654321);
    }
  }
}

TEST(MemoryImageSave, WritesInPlaceAndNeverGrows) {
  ScratchDir dir;
  const std::string image = dir.File("memory");
  const auto before = testdata::MemoryImage(0x1000, 0x1000 - config::RecordSize, testdata::DistinctRecord());
  testdata::WriteFile(image, before);
  FaultyFiles files;
  store::LoadedFile file;
  ASSERT_FALSE(store::LoadMemoryImage(image, 0x1000 - config::RecordSize, file, files));
  files.Calls.clear();
  const auto record = Changed(file.Record(), 2);
  const auto window = [&files](bool writing) { files.Calls.push_back(writing ? "window" : "end of window"); };
  ASSERT_FALSE(store::Save(file, record, window));
  auto expected = before;
  record.CopyTo(&expected[0x1000 - config::RecordSize]);
  EXPECT_EQ(testdata::ReadFile(image), expected);
  // Checked under the lock before, and its length looked at again after.
  EXPECT_EQ(files.Calls, (std::vector<std::string>{"lock", "status", "read", "hole", "window", "write", "flush",
                                                   "status", "end of window", "unlock", "close"}));
}

// The image is the editor's memory: a failure reported to it must leave that
// memory as it was, or the editor, told nothing was stored, would run on a
// record it never took.
TEST(MemoryImageSave, AFailedFlushPutsTheRecordBack) {
  ScratchDir dir;
  const std::string image = dir.File("memory");
  const auto before = testdata::MemoryImage(0x2000, 0x1000, testdata::DistinctRecord());
  testdata::WriteFile(image, before);
  FaultyFiles files;
  store::LoadedFile file;
  ASSERT_FALSE(store::LoadMemoryImage(image, 0x1000, file, files));
  files.Fail = Step::Flush;
  const store::Error e = store::Save(file, Changed(file.Record(), 2));
  EXPECT_EQ(e.What, Failure::NotFlushed);
  EXPECT_EQ(e.ExitCode, 3);
  EXPECT_NE(e.Reason.find("the record as it was put back"), std::string::npos) << e.Reason;
  EXPECT_EQ(testdata::ReadFile(image), before);
}

// Another program shrinks the image while the record is being written: the
// mapping faults where the image no longer reaches, or drops the bytes past
// its new end. Either way the image keeps its new length, what it still
// holds of the record is put back, and the save says why. The window holds
// every signal, as the programs' windows do: a fault's signal must still
// reach the save.
TEST(MemoryImageSave, AnImageShrunkDuringTheWriteIsNeverLengthened) {
  constexpr size_t ImageSize = 0x3000;
  constexpr uint32_t At = 0x2000 - 60;  // 60 bytes in one page, the rest in the next
  struct Case {
    const char* What;
    off_t ShrinkTo;
    const char* ReasonEnd;
  };
  const Case cases[] = {
      {"before the record's pages", 1000, "nothing written"},
      {"inside the record, at a page's end", 0x2000, "the record as it was put back"},
      {"inside the record's last page", 0x2000 + 20, "the record as it was put back"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ScratchDir dir;
    const std::string image = dir.File("memory");
    const auto before = testdata::MemoryImage(ImageSize, At, testdata::DistinctRecord());
    testdata::WriteFile(image, before);
    const pid_t child = fork();
    if (child == 0) {
      FaultyFiles files;
      store::LoadedFile file;
      if (store::LoadMemoryImage(image, At, file, files)) _exit(100);
      files.BeforeWrite = [&] {
        if (truncate(image.c_str(), c.ShrinkTo) != 0) _exit(104);
      };
      // Every byte differs, so that any byte left of the new record shows.
      config::ConfigRecord record = file.Record();
      for (auto& b : record.Bytes) b ^= 0x5A;
      const store::Error e = store::Save(file, record, HoldEverySignal);
      const std::string end = std::string("memory shrank during the save, below the record's end; ") + c.ReasonEnd;
      _exit(e.What != Failure::Changed ? 101 : e.ExitCode != 3 ? 102 : store::Describe(e, "memory") != end ? 103 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "killed by signal " : "exit ")
        << (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    const auto after = testdata::ReadFile(image);
    ASSERT_EQ(after.size(), static_cast<size_t>(c.ShrinkTo));
    EXPECT_TRUE(std::equal(after.begin(), after.end(), before.begin())) << "the loaded bytes are not back";
  }
}

// A SIGBUS that another program sends during the copy is no fault of the
// copy: it still acts, once the window that held it ends.
TEST(MemoryImageSave, ASentSigbusIsNotTakenForTheImagesFault) {
  ScratchDir dir;
  const std::string image = dir.File("memory");
  testdata::WriteFile(image, testdata::MemoryImage(0x1000, 0x800, testdata::DistinctRecord()));
  const pid_t child = fork();
  if (child == 0) {
    FaultyFiles files;
    store::LoadedFile file;
    if (store::LoadMemoryImage(image, 0x800, file, files)) _exit(100);
    files.BeforeWrite = [] { raise(SIGBUS); };
    signal(SIGBUS, SIG_DFL);  // whatever a sanitizer put there
    _exit(store::Save(file, Changed(file.Record(), 2), HoldEverySignal) ? 101 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) << status;
  // Written whole before the signal ended the program.
  EXPECT_EQ(testdata::ReadFile(image)[0x800 + config::field::TextFg.Offset], 2);
}

}  // namespace
