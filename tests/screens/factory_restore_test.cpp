#include <algorithm>
#include <span>
#include <string>

#include "fixture.h"

namespace screens_test {
namespace {

namespace f = config::field;
constexpr size_t kText = f::OpaqueText55.Offset;

// The editor's own word and a text of `length` (its stored length byte)
// whose characters, beyond it too, differ from the factory's.
void SetEditorsFields(config::ConfigRecord& r, uint8_t length) {
  std::span<uint8_t> word = r.Of(f::OpaqueWord);
  for (size_t i = 0; i < word.size(); ++i) word[i] = static_cast<uint8_t>(0x5678 >> (8 * i));  // little-endian
  r[kText] = length;
  for (size_t i = 1; i < f::OpaqueText55.Width; ++i) r[kText + i] = static_cast<uint8_t>('a' + i % 26);
}

TEST_F(ScreensTest, RestoreKeepsTheWordAndTheTextWithinItsLength) {
  for (const uint8_t length : {uint8_t{0}, uint8_t{5}, uint8_t{54}, uint8_t{55}, uint8_t{56}, uint8_t{200}}) {
    SCOPED_TRACE(static_cast<int>(length));
    working = testdata::DistinctRecord();
    SetEditorsFields(working, length);
    const config::ConfigRecord edited = working;
    Press({'B'});

    screens::FactoryRestore(ctx);

    const size_t kept = std::min<size_t>(length, config::OpaqueText55Max);
    config::ConfigRecord expected = factory;
    std::ranges::copy(edited.Of(f::OpaqueWord), expected.Of(f::OpaqueWord).begin());
    expected[kText] = static_cast<uint8_t>(kept);
    for (size_t i = 1; i <= kept; ++i) expected[kText + i] = edited[kText + i];
    EXPECT_EQ(working, expected);
  }
}

TEST_F(ScreensTest, RestoreDifferingOnlyInKeptFieldsGivesItBack) {
  working = factory;
  SetEditorsFields(working, 20);
  for (size_t i = 21; i <= 55; ++i) working[kText + i] = factory[kText + i];
  const config::ConfigRecord loaded = working;
  Press({'B', 'B'});
  screens::FactoryRestore(ctx);
  EXPECT_EQ(working, loaded);
  screens::FactoryRestore(ctx);
  EXPECT_EQ(working, loaded);
}

}  // namespace
}  // namespace screens_test
