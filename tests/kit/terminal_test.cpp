#include <gtest/gtest.h>

#include "kit/cp437.h"

TEST(Cp437, AsciiMapsToItself) { EXPECT_EQ(kit::Cp437ToUnicode('A'), U'A'); }
