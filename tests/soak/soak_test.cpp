// Random key sequences through the whole headless program, on editor files
// holding random records: the program always ends through its exit report,
// and a saved record differs from the loaded one only where a screen or the
// factory restore may write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "driver/setup.h"
#include "kit/scripted_keys.h"
#include "scratch_dir.h"
#include "testdata.h"

namespace {

namespace f = config::field;

const config::Field Foregrounds[] = {f::RulerFg,           f::TextFg,       f::EditedTextFg,    f::BorderFg,
                                     f::BorderHighlightFg, f::AddressFg,    f::StatusLineFg,    f::FilenameLineFg,
                                     f::PromptLineFg,      f::HelpScreenFg, f::CursorPositionFg};
const config::Field Backgrounds[] = {f::OverallBackground, f::RulerBg,           f::TextBg,       f::EditedTextBg,
                                     f::BorderBg,          f::BorderHighlightBg, f::AddressBg,    f::StatusLineBg,
                                     f::FilenameLineBg,    f::PromptLineBg,      f::HelpScreenBg, f::CursorPositionBg};
const config::Field Flags[] = {f::EbcdicTranslation,   f::AutoWriteEdits,      f::SnowChecking,
                               f::AlphaFilter,         f::GroupedHex,          f::DecimalAddresses,
                               f::ExactSearchMatching, f::ReversePresentation, f::ReuseFindStrings};

enum class Kind { Foreground, Background, Flag, Other };

Kind KindOf(size_t offset) {
  for (const auto& c : Foregrounds)
    if (c.Offset == offset) return Kind::Foreground;
  for (const auto& c : Backgrounds)
    if (c.Offset == offset) return Kind::Background;
  for (const auto& c : Flags)
    if (c.Offset == offset) return Kind::Flag;
  return Kind::Other;
}

// Why byte i of the saved record may not hold what it holds, or "".
std::string BadByte(size_t i, const config::ConfigRecord& loaded, const config::ConfigRecord& saved) {
  const uint8_t now = saved[i];
  if (now == loaded[i]) return "";
  const config::ConfigRecord& factory = config::CompiledInRecord();
  const size_t textLength = std::min<size_t>(loaded[f::OpaqueText55.Offset], config::OpaqueText55Max);
  if (i >= f::OpaqueWord.Offset && i < f::OpaqueWord.Offset + f::OpaqueWord.Width) return "the opaque word changed";
  if (i == f::OpaqueText55.Offset) return now == textLength ? "" : "the kept text's length changed";
  if (i > f::OpaqueText55.Offset && i <= f::OpaqueText55.Offset + textLength) return "the kept text changed";
  switch (KindOf(i)) {
    case Kind::Foreground: return now <= 15 ? "" : "a foreground over 15";
    case Kind::Background: return now <= 7 ? "" : "a background over 7";
    case Kind::Flag: return now <= 1 || now == factory[i] ? "" : "a flag neither switched nor restored";
    case Kind::Other: return now == factory[i] ? "" : "a byte no screen writes";
  }
  return "";
}

uint8_t RandomKey(std::mt19937& rng) {
  static const uint8_t moves[] = {kit::key::Up,   kit::key::Down, kit::key::Left, kit::key::Right,
                                  kit::key::Home, kit::key::End,  kit::key::Space};
  const int r = static_cast<int>(rng() % 100);
  if (r < 30) return moves[rng() % std::size(moves)];
  if (r < 50) return kit::key::Enter;
  if (r < 62) return kit::key::Escape;
  if (r < 77) return static_cast<uint8_t>((rng() % 2 ? 'A' : 'a') + rng() % 17);  // the menus' letters and some more
  if (r < 82) return static_cast<uint8_t>(kit::key::MouseUp + rng() % 6);
  if (r < 87) return static_cast<uint8_t>(kit::key::F1 + rng() % 10);
  return static_cast<uint8_t>(rng() % 256);
}

std::string Describe(const std::vector<uint8_t>& keys) {
  std::ostringstream s;
  for (const uint8_t k : keys) s << int{k} << ' ';
  return s.str();
}

TEST(Soak, RandomSessionsReportAndWriteOnlyWhatTheyMay) {
  const char* env = std::getenv("VOK_SOAK_SEQUENCES");
  const int sequences = env ? std::atoi(env) : 10000;
  const testsupport::ScratchDir dir;  // removed also when an assertion ends the test
  const std::string path = dir.File("VOK.EXE");
  std::mt19937 rng(20240611);
  int saves = 0;

  for (int n = 0; n < sequences; ++n) {
    config::ConfigRecord loaded;
    for (auto& b : loaded.Bytes) b = static_cast<uint8_t>(rng());
    for (size_t i = 0; i < config::SignatureText.size(); ++i)
      loaded[1 + i] = static_cast<uint8_t>(config::SignatureText[i]);
    const size_t size = rng() % 2 ? store::TailSize : store::TailSize + rng() % 8000;
    const size_t offset = rng() % (store::TailSize - config::RecordSize + 1);
    const auto before =
        testdata::EditorFile(size, {{size - store::TailSize + offset, loaded}}, static_cast<uint32_t>(n + 1));
    ASSERT_TRUE(testdata::WriteFile(path, before));
    const timespec times[2] = {{1000000000, 5}, {1000000000, 5}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    std::vector<uint8_t> script(rng() % 41);
    for (auto& k : script) k = RandomKey(rng);
    // From any depth, four Escapes reach the main menu. Then either D, which
    // saves what was changed, or End and Enter, which quit without saving.
    for (int i = 0; i < 4; ++i) script.push_back(kit::key::Escape);
    if (rng() % 2)
      script.push_back('D');
    else
      script.insert(script.end(), {kit::key::End, kit::key::Enter});

    kit::Screen screen;
    kit::ScriptedKeys keys(script);
    driver::Setup setup(screen, keys);
    int code = -1;
    try {
      code = driver::RunSetup(setup, {path});
    } catch (const kit::ScriptExhausted&) {
      FAIL() << "sequence " << n << " did not end; keys: " << Describe(script);
    }
    const std::string context = "sequence " + std::to_string(n) + ", keys: " + Describe(script);
    ASSERT_TRUE(code == driver::code::NotChanged || code == driver::code::Saved) << code << "; " << context;
    ASSERT_EQ(setup.ReportLine, path + (code == driver::code::Saved ? " Changes Saved" : " Not Changed")) << context;

    const auto after = testdata::ReadFile(path);
    ASSERT_EQ(after.size(), before.size()) << context;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    ASSERT_EQ(st.st_mtim.tv_sec, 1000000000) << context;
    ASSERT_EQ(st.st_mtim.tv_nsec, 5) << context;
    const size_t at = size - store::TailSize + offset;
    for (size_t i = 0; i < after.size(); ++i) {
      if (i >= at && i < at + config::RecordSize) continue;
      ASSERT_EQ(after[i], before[i]) << "byte " << i << " outside the record; " << context;
    }
    if (code == driver::code::NotChanged) {
      ASSERT_EQ(after, before) << context;
      continue;
    }
    ++saves;
    config::ConfigRecord saved;
    saved.CopyFrom(&after[at]);
    ASSERT_NE(saved, loaded) << "saved without a change; " << context;
    for (size_t i = 0; i < config::RecordSize; ++i) {
      const std::string why = BadByte(i, loaded, saved);
      ASSERT_EQ(why, "") << "record byte " << i << ": " << int{loaded[i]} << " -> " << int{saved[i]} << "; " << context;
    }
  }
  // A soak that never saved would check nothing about the record.
  RecordProperty("saves", saves);
  EXPECT_GT(saves, sequences / 10);
}

}  // namespace
