// Screen dumps read back, and their pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_svg.h"

namespace {

using screensvg::ParseDump;

TEST(ParseDump, ReadsCharactersAndAttributes) {
  const auto d = ParseDump("a\xE2\x96\x88\n<&\n1F07\n4E70\n");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Columns, 2);
  EXPECT_EQ(d->Rows, 2);
  EXPECT_EQ(d->At(1, 0).Ch, U'\u2588');
  EXPECT_EQ(d->At(1, 0).Attr, 0x07);
  EXPECT_EQ(d->At(0, 1).Attr, 0x4E);
}

TEST(ParseDump, RefusesWhatIsNotADump) {
  const char* bad[] = {
      "",                   // nothing
      "ab\n0707\ncd\n",     // odd number of rows
      "ab\nc\n0707\n07\n",  // rows of different widths
      "ab\n070\n",          // attributes not two digits a cell
      "ab\n07G7\n",         // not hex
      "a\xE2\x96\n0707\n",  // cut UTF-8 sequence
  };
  for (const char* text : bad) EXPECT_FALSE(ParseDump(text)) << text;
}

// A dump, what its picture must hold and what it must not.
struct SvgCase {
  const char* name;
  const char* dump;
  std::vector<std::string> present, absent;
};

const SvgCase kSvgCases[] = {
    // Row: "<&" on blue, then "x" on red; the blink bit is not a colour.
    {"OneRectanglePerColourRunAndEscapedText",
     "<&x\n1F9F4E\n",
     {"<rect x=\"0\" y=\"0\" width=\"18\" height=\"18\" fill=\"#0000aa\"/>",
      "<rect x=\"18\" y=\"0\" width=\"9\" height=\"18\" fill=\"#aa0000\"/>", "fill=\"#ffffff\">&lt;&amp;</text>",
      "fill=\"#ffff55\">x</text>"},
     {}},
    // Two full blocks join into one rectangle; an upper half is half a cell.
    {"ShadowBlocksAreRectanglesInTheForeground",
     "\xE2\x96\x88\xE2\x96\x88\xE2\x96\x80\n080808\n",
     {"<rect x=\"0\" y=\"0\" width=\"18\" height=\"18\" fill=\"#555555\"/>",
      "<rect x=\"18\" y=\"0\" width=\"9\" height=\"9\" fill=\"#555555\"/>"},
     {"<text"}},
};

void PrintTo(const SvgCase& c, std::ostream* os) { *os << c.name; }

class RenderSvg : public testing::TestWithParam<SvgCase> {};

TEST_P(RenderSvg, Draws) {
  const SvgCase& c = GetParam();
  const auto d = ParseDump(c.dump);
  ASSERT_TRUE(d);
  const std::string svg = screensvg::RenderSvg(*d);
  for (const std::string& want : c.present) EXPECT_NE(svg.find(want), std::string::npos) << want << "\n" << svg;
  for (const std::string& unwanted : c.absent)
    EXPECT_EQ(svg.find(unwanted), std::string::npos) << unwanted << "\n" << svg;
  EXPECT_EQ(svg, screensvg::RenderSvg(*d)) << "the same dump, another picture";
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderSvg, testing::ValuesIn(kSvgCases),
                         [](const testing::TestParamInfo<SvgCase>& p) { return std::string(p.param.name); });

}  // namespace
