// Whole-screen golden files: the text rows (code page 437 shown as UTF-8),
// then the same rows of attributes in hex, so that a wrong colour or shadow
// shows as plainly as a wrong character. Kept in tests/golden/NAME.txt, with
// their pictures in docs/screens/NAME.svg.
//
// VOK_UPDATE_GOLDEN=1 writes both from what the program draws now, in place
// of comparing; read the diff before committing it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/cp437.h"
#include "kit/screen.h"
#include "screen_svg.h"
#include "screen_text.h"

namespace golden {

inline std::string SourcePath(const std::string& relative) { return std::string(VOK_SOURCE_DIR) + "/" + relative; }
inline std::string DumpPath(const std::string& name) { return SourcePath("tests/golden/" + name + ".txt"); }
inline std::string PicturePath(const std::string& name) { return SourcePath("docs/screens/" + name + ".svg"); }

inline bool Updating() {
  const char* v = std::getenv("VOK_UPDATE_GOLDEN");
  return v != nullptr && *v != '\0' && std::string(v) != "0";
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// Rows of text, then rows of attributes.
inline std::string DumpScreen(const kit::Screen& s) {
  return screentext::Dump(s, 1, 1, kit::ScreenColumns, s.ScreenRows());
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The rows that differ, each as the golden file has it and as drawn now.
inline std::string DifferingRows(const std::string& expected, const std::string& actual) {
  const auto want = SplitLines(expected), got = SplitLines(actual);
  const size_t half = std::max(want.size(), got.size()) / 2;
  std::string out;
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string w = i < want.size() ? want[i] : "(none)";
    const std::string g = i < got.size() ? got[i] : "(none)";
    if (w == g) continue;
    const bool text = half == 0 || i < half;
    out += (text ? "text row " : "attribute row ") + std::to_string((text ? i : i - half) + 1) + "\n";
    out += "  golden: " + w + "\n  now:    " + g + "\n";
  }
  return out;
}

// Compares a dump with its golden file, or (when updating) writes the file
// and its picture.
inline void ExpectMatches(const std::string& name, const std::string& dump) {
  if (Updating()) {
    const auto parsed = screensvg::ParseDump(dump);
    ASSERT_TRUE(parsed) << name << ": not a dump";
    EXPECT_TRUE(WriteText(DumpPath(name), dump)) << DumpPath(name);
    EXPECT_TRUE(WriteText(PicturePath(name), screensvg::RenderSvg(*parsed))) << PicturePath(name);
    return;
  }
  const std::string expected = ReadText(DumpPath(name));
  ASSERT_FALSE(expected.empty()) << DumpPath(name) << " is missing; VOK_UPDATE_GOLDEN=1 makes it";
  EXPECT_TRUE(expected == dump) << name << " differs from " << DumpPath(name) << ":\n"
                                << DifferingRows(expected, dump)
                                << "(VOK_UPDATE_GOLDEN=1 rewrites the golden files when the change is meant)";
}

}  // namespace golden
