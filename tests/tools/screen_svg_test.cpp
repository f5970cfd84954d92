// Screen dumps read back, and their pictures.
#include <gtest/gtest.h>

#include "screen_svg.h"

namespace {

using screensvg::ParseDump;
using screensvg::RenderSvg;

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

TEST(RenderSvg, OneRectanglePerColourRunAndEscapedText) {
  // Row: "<&" on blue, then "x" on red; the blink bit is not a colour.
  const auto d = ParseDump("<&x\n1F9F4E\n");
  ASSERT_TRUE(d);
  const std::string svg = RenderSvg(*d);
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"18\" height=\"18\" fill=\"#0000aa\"/>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<rect x=\"18\" y=\"0\" width=\"9\" height=\"18\" fill=\"#aa0000\"/>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("fill=\"#ffffff\">&lt;&amp;</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("fill=\"#ffff55\">x</text>"), std::string::npos) << svg;
  EXPECT_EQ(svg, RenderSvg(*d));
}

TEST(RenderSvg, ShadowBlocksAreRectanglesInTheForeground) {
  // Two full blocks join into one rectangle; an upper half is half a cell.
  const auto d = ParseDump("\xE2\x96\x88\xE2\x96\x88\xE2\x96\x80\n080808\n");
  ASSERT_TRUE(d);
  const std::string svg = RenderSvg(*d);
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"18\" height=\"18\" fill=\"#555555\"/>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<rect x=\"18\" y=\"0\" width=\"9\" height=\"9\" fill=\"#555555\"/>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("<text"), std::string::npos) << svg;
}

}  // namespace
