// Every screen of the program, whole, against its golden file; and the
// pictures in docs/screens made from those files kept current.
#include <csignal>

#include "driver_fixture.h"
#include "golden.h"
#include "kit/notice.h"

namespace {

namespace key = kit::key;

struct Scene {
  const char* Name;
  std::vector<uint8_t> Keys;  // the screen is taken once they are all read
  bool Monochrome = false;
};

// On the factory record, as a new user first sees each screen.
const Scene kScenes[] = {
    {"main_menu", {}},
    {"main_menu_changed", {'b', key::Enter, key::Escape}},
    {"main_menu_monochrome", {}, true},
    {"colour_roles", {'a'}},
    {"colour_fore_back", {'a', 'c'}},
    {"colour_foreground", {'a', 'c', 'a'}},
    {"colour_background", {'a', 'c', 'b'}},
    {"operating_selections", {'b'}},
    {"factory_settings", {'c'}},
};

// The notice on a terminal of 70 × 20, in the terminal's own colours.
std::string SizeNoticeDump() {
  constexpr int width = 70, height = 20;
  std::vector<std::string> rows(height, std::string(width, ' '));
  for (const auto& line : kit::TooSmallNotice(width, height))
    rows[static_cast<size_t>(line.Row)].replace(static_cast<size_t>(line.Column), line.Text.size(), line.Text);
  std::string out;
  for (const auto& r : rows) out += r + '\n';
  std::string plain;
  for (int x = 0; x < width; ++x) plain += "07";
  for (int y = 0; y < height; ++y) out += plain + '\n';
  return out;
}

std::string Shot(const Scene& scene) {
  drivertest::ScratchDir dir;
  drivertest::InScratchDir here{dir};
  testdata::WriteFile(dir.File("VOK.EXE"), testdata::EditorFileWithRecord(6000, 150, config::CompiledInRecord()));
  drivertest::Program run;
  if (scene.Monochrome) run.Screen.SetVideoSegment(kit::MonochromeSegment);
  std::string dump;
  for (uint8_t k : scene.Keys) run.Keys.Add(k);
  run.Keys.Add(key::Escape);  // never read: the run stops as it is asked for
  run.Keys.BeforeKey = [&](size_t i) {
    if (i < scene.Keys.size()) return;
    dump = golden::DumpScreen(run.Screen);
    throw kit::Interrupt{SIGINT};
  };
  run.Start({});
  return dump;
}

TEST(Golden, Screens) {
  for (const auto& scene : kScenes) {
    SCOPED_TRACE(scene.Name);
    const std::string dump = Shot(scene);
    ASSERT_FALSE(dump.empty()) << "the program ended before the screen was reached";
    golden::ExpectMatches(scene.Name, dump);
  }
  golden::ExpectMatches("too_small", SizeNoticeDump());
}

// A picture is its golden file rendered: one left behind after a change of
// the screens fails here.
TEST(Golden, PicturesAreCurrent) {
  std::vector<std::string> names{"too_small"};
  for (const auto& scene : kScenes) names.push_back(scene.Name);
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const auto dump = screensvg::ParseDump(golden::ReadText(golden::DumpPath(name)));
    ASSERT_TRUE(dump) << golden::DumpPath(name) << " is not a screen dump";
    EXPECT_TRUE(golden::ReadText(golden::PicturePath(name)) == screensvg::RenderSvg(*dump))
        << golden::PicturePath(name) << " is stale: VOK_UPDATE_GOLDEN=1 redraws it";
  }
}

}  // namespace
