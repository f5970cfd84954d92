#include "kit/notice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kit {

// Failures show the lines, not their bytes.
void PrintTo(const NoticeLine& l, std::ostream* os) { *os << l.Row << ',' << l.Column << " \"" << l.Text << '"'; }

namespace {

std::string Joined(const std::vector<NoticeLine>& notice) {
  std::string all;
  for (const NoticeLine& l : notice) all += (all.empty() ? "" : " ") + l.Text;
  return all;
}

TEST(TooSmallNotice, LayoutAtChosenSizes) {
  using L = std::vector<NoticeLine>;
  EXPECT_EQ(TooSmallNotice(20, 10),
            (L{{3, 2, "The terminal is"}, {4, 6, "20 x 10."}, {5, 1, "Please make it at"}, {6, 3, "least 80 x 24."}}));
  EXPECT_EQ(TooSmallNotice(79, 24),
            (L{{11, 27, "The terminal is 79 x 24."}, {12, 23, "Please make it at least 80 x 24."}}));
  // Too few rows for the whole wording: the shorter one, not a cut one.
  EXPECT_EQ(TooSmallNotice(20, 2), (L{{0, 2, "Terminal 20 x 2."}, {1, 3, "Needs 80 x 24."}}));
  EXPECT_EQ(TooSmallNotice(200, 1), (L{{0, 93, "Needs 80 x 24."}}));
  EXPECT_EQ(TooSmallNotice(6, 1), (L{{0, 0, "80x24"}}));
  EXPECT_EQ(TooSmallNotice(4, 30), L{});
}

// Every size a terminal can have below the limit: the notice stays inside
// it, and read in order it is one whole wording, never a cut one.
TEST(TooSmallNotice, FitsEverySizeAndIsNeverCut) {
  for (int cols = 1; cols <= 130; ++cols) {
    for (int rows = 1; rows <= 60; ++rows) {
      if (!TerminalTooSmall(cols, rows)) continue;
      SCOPED_TRACE(std::to_string(cols) + " x " + std::to_string(rows));
      const std::vector<NoticeLine> notice = TooSmallNotice(cols, rows);
      int lastRow = -1;
      for (const NoticeLine& l : notice) {
        EXPECT_GT(l.Row, lastRow);
        EXPECT_LT(l.Row, rows);
        EXPECT_GE(l.Column, 0);
        EXPECT_LE(l.Column + static_cast<int>(l.Text.size()), cols) << l.Text;
        EXPECT_NE(l.Text.front(), 'x') << "a size split: " << l.Text;
        EXPECT_FALSE(l.Text.ends_with(" x")) << "a size split: " << l.Text;
        lastRow = l.Row;
      }
      const std::string now = std::to_string(cols) + " x " + std::to_string(rows);
      const std::string all = Joined(notice);
      const std::vector<std::string> wordings = {"The terminal is " + now + ". Please make it at least 80 x 24.",
                                                 "Terminal " + now + ". Needs 80 x 24.", "Needs 80 x 24.", "80x24"};
      if (cols >= 5) {
        EXPECT_NE(std::find(wordings.begin(), wordings.end(), all), wordings.end()) << all;
      } else {
        EXPECT_EQ(all, "");
      }
      if (cols >= 32 && rows >= 2) {
        EXPECT_EQ(all, wordings[0]);
      }
    }
  }
}

}  // namespace
}  // namespace kit
