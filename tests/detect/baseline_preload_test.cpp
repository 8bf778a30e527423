#include "detect/baseline_preload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "detect/baseline_search.h"
#include "detect/indexed_search.h"
#include "support/store_fixture.h"

// When the lines read ahead may stand for file 2, and when they must not.
namespace ombrelix::detect {
namespace {

constexpr std::string_view kPath = "c:\\windows\\ombrelix\\reg.txt";

BaselinePreload::Options settled_at_once() {
  BaselinePreload::Options options = IndexedSearch::preload_options({});
  options.settle_time = {};
  return options;
}

// What happens between the start of the reading and its taking, and whether the lines may
// then be taken. The changes come after file 2 was opened, before or after the reading got
// to the file: either way the lines must not be taken.
struct TakeCase {
  const char* name;
  std::function<void(testing::StoreFixture& side)> meanwhile;
  bool taken;
  BaselinePreload::Options options = settled_at_once();
};

void PrintTo(const TakeCase& take_case, std::ostream* out) {
  *out << take_case.name;
}

const std::string kBaseline =
    testing::crlf_text({"REGEDIT4", "", "[HKEY_LOCAL_MACHINE]", "\"a\"=\"1\""});

std::vector<TakeCase> take_cases() {
  return {
      {"NothingHappens", [](testing::StoreFixture&) {}, true},
      {"RewrittenLonger",
       [](testing::StoreFixture& side) {
         testing::write_bytes(side.drive.store("reg.txt"), kBaseline + "\"b\"=\"2\"\r\n");
       },
       false},
      {"ReplacedByTheSameBytes",
       [](testing::StoreFixture& side) {
         testing::write_bytes(side.drive.store("reg.new"), kBaseline);
         std::filesystem::rename(side.drive.store("reg.new"), side.drive.store("reg.txt"));
       },
       false},
      {"Removed",
       [](testing::StoreFixture& side) { std::filesystem::remove(side.drive.store("reg.txt")); },
       false},
      {"MadeReadOnly",
       [](testing::StoreFixture& side) {
         std::filesystem::permissions(side.drive.store("reg.txt"),
                                      std::filesystem::perms::owner_write,
                                      std::filesystem::perm_options::remove);
       },
       false},
      {"FileTwoClosed", [](testing::StoreFixture& side) { side.services.close(kBaselineNumber); },
       false},
      {"FileTwoIsAnotherFile",
       [](testing::StoreFixture& side) {
         side.services.close(kBaselineNumber);
         testing::write_bytes(side.drive.store("reg.now"), kBaseline);
         side.services.open_input("c:\\windows\\ombrelix\\reg.now", kBaselineNumber);
       },
       false},
      // Changed a moment before the reading: a change within the same tick of its change time
      // would go unseen, so the reading does not count.
      {"JustWritten", [](testing::StoreFixture&) {}, false, IndexedSearch::preload_options({})},
  };
}

class BaselinePreloadTakeTest : public ::testing::TestWithParam<TakeCase> {};

TEST_P(BaselinePreloadTakeTest, TakesTheLinesOnlyWhereTheyAreFileTwos) {
  testing::StoreFixture side;
  testing::write_bytes(side.drive.store("reg.txt"), kBaseline);
  side.services.open_input(kPath, kBaselineNumber);
  BaselinePreload preload(side.services, kPath, GetParam().options);
  GetParam().meanwhile(side);
  const std::optional<PreloadedBaseline> taken =
      preload.take(side.services.files(), kBaselineNumber);
  ASSERT_EQ(taken.has_value(), GetParam().taken);
  if (taken) {
    ASSERT_EQ(taken->lines.size(), 4u);
    EXPECT_EQ(taken->lines.line(2), "[HKEY_LOCAL_MACHINE]");
    EXPECT_EQ(taken->index.first_from(taken->lines, "\"a\"=\"1\"", 0), 3u);
  }
  EXPECT_FALSE(preload.take(side.services.files(), kBaselineNumber)) << "taken twice";
}

INSTANTIATE_TEST_SUITE_P(Changes, BaselinePreloadTakeTest, ::testing::ValuesIn(take_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A path that resolves to nothing, or that cannot be read, leaves the preload empty and the
// error to the comparison's own open.
TEST(BaselinePreloadTest, MissingOrOddBaselineGivesNothing) {
  testing::StoreFixture side;
  std::filesystem::create_directory(side.drive.store("reg.txt"));
  BaselinePreload folder(side.services, kPath, settled_at_once());
  EXPECT_FALSE(folder.take(side.services.files(), kBaselineNumber));
  BaselinePreload missing(side.services, "c:\\windows\\ombrelix\\none\\reg.txt", settled_at_once());
  EXPECT_FALSE(missing.take(side.services.files(), kBaselineNumber));
}

// A baseline larger than the search's budget is left to the search's own reading.
TEST(BaselinePreloadTest, BaselineOverTheBudgetGivesNothing) {
  testing::StoreFixture side;
  testing::write_bytes(side.drive.store("reg.txt"), std::string(3 << 20, 'x'));
  side.services.open_input(kPath, kBaselineNumber);
  BaselinePreload::Options options = settled_at_once();
  options.budget = std::size_t{2} << 20;
  BaselinePreload preload(side.services, kPath, options);
  EXPECT_FALSE(preload.take(side.services.files(), kBaselineNumber));
}

}  // namespace
}  // namespace ombrelix::detect
