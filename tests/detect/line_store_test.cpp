#include "detect/line_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrelix::detect {
namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;
constexpr std::size_t kLongestText = 32767;

// Lines of the longest text fill blocks unevenly: many of them, among empty and short ones,
// cross from block to block, and each comes back as it went in.
TEST(LineStoreTest, LinesComeBackWholeAcrossBlocks) {
  LineStore store(64 * kBlock, 8);
  std::vector<std::string> lines;
  for (int i = 0; i < 200; ++i) {
    const std::size_t length = i % 3 == 0 ? kLongestText : i % 3 == 1 ? 0 : 1 + i;
    lines.push_back(std::string(length, static_cast<char>('a' + i % 26)));
    ASSERT_TRUE(store.add(lines.back())) << i;
  }
  ASSERT_EQ(store.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(store.line(i), lines[i]) << i;
}

TEST(LineStoreTest, RefusesWhatWouldPassItsBudgetAndTakesNothingOfIt) {
  LineStore store(kBlock + 10 * (6 + 8), 8);
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(store.add("line " + std::to_string(i)));
  EXPECT_FALSE(store.add("one more"));
  EXPECT_EQ(store.size(), 10u);
  EXPECT_EQ(store.line(9), "line 9");
  // A first block would take the whole budget, with no room for the line's own table entry.
  EXPECT_FALSE(LineStore(kBlock, 0).add("x"));
  EXPECT_FALSE(LineStore(64 * kBlock, 0).add(std::string(65536, 'x')));
}

}  // namespace
}  // namespace ombrelix::detect
