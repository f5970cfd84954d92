// Built with VOK_LAYOUT_TRIAL: the editor's word narrowed to one byte and a
// new option, off at the factory, in the byte it gave up. Whatever writes or
// copies an opaque field over a width of its own puts a byte of the word
// into the option: the factory record, the restore, and vokconf, which
// reads every record through the same table.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "config/config_record.h"
#include "scratch_dir.h"
#include "store/store.h"

namespace {

namespace f = config::field;

static_assert(f::OpaqueWord.Width == 1 && f::TrialOption.Offset == f::OpaqueWord.Offset + 1,
              "the trial's option stands in the word's second byte");

struct Result {
  int Code;
  std::string Out, Err;
};

Result Vokconf(const std::vector<std::string>& args) {
  std::istringstream in;
  std::ostringstream out, err;
  const int code = vokconf::Run(args, {in, out, err, true});
  return {code, out.str(), err.str()};
}

// An editor file of zeros, which hold no signature, with the record at
// RecordAt, in its tail.
constexpr size_t RecordAt = 1100;

std::string EditorFile(const testsupport::ScratchDir& dir, const config::ConfigRecord& r) {
  std::string bytes(1000 + store::TailSize, '\0');
  r.CopyTo(reinterpret_cast<uint8_t*>(bytes.data()) + RecordAt);
  std::string path = dir.File("VOK.EXE");
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

config::ConfigRecord RecordIn(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  config::ConfigRecord r;
  if (bytes.size() >= RecordAt + config::RecordSize)
    r.CopyFrom(reinterpret_cast<const uint8_t*>(bytes.data()) + RecordAt);
  return r;
}

TEST(LayoutTrial, FactoryRecordFillsTheNarrowedWordOnly) {
  const config::ConfigRecord& factory = config::CompiledInRecord();
  EXPECT_EQ(factory.At(f::TrialOption), 0);
  EXPECT_NE(factory.At(f::OpaqueWord), 0) << "the word still holds the factory's own value";
}

TEST(LayoutTrial, RestoreKeepsTheWordAndPutsTheOptionBack) {
  config::ConfigRecord working = config::CompiledInRecord();
  working.At(f::OpaqueWord) = 0x99;
  working.At(f::TrialOption) = 1;
  const config::ConfigRecord restored = config::FactoryRestored(working, config::CompiledInRecord());
  EXPECT_EQ(restored.At(f::OpaqueWord), 0x99);
  EXPECT_EQ(restored.At(f::TrialOption), 0);
}

TEST(LayoutTrial, VokconfShowsChecksAndRestoresTheOption) {
  const Result shown = Vokconf({"show", "--factory"});
  EXPECT_EQ(shown.Code, 0) << shown.Err;
  EXPECT_NE(shown.Out.find("\ntrial-option = false\n"), std::string::npos) << shown.Out;

  testsupport::ScratchDir dir;
  config::ConfigRecord edited = config::CompiledInRecord();
  edited.At(f::OpaqueWord) = 0x99;
  const std::string path = EditorFile(dir, edited);
  const Result checked = Vokconf({"check", path});
  EXPECT_EQ(checked.Code, 0) << checked.Out << checked.Err;
  EXPECT_EQ(checked.Out.find("holds"), std::string::npos) << checked.Out;

  ASSERT_EQ(Vokconf({"set", path, "trial-option=on"}).Code, 0);
  EXPECT_EQ(Vokconf({"get", path, "trial-option"}).Out, "true\n");
  const Result restored = Vokconf({"factory", path});
  EXPECT_EQ(restored.Code, 0) << restored.Err;
  EXPECT_EQ(Vokconf({"get", path, "trial-option"}).Out, "false\n");
  EXPECT_EQ(RecordIn(path).At(f::OpaqueWord), 0x99) << "the editor's word kept";
}

}  // namespace
