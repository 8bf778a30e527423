#include "detect/registry_comparison.h"

#include <gtest/gtest.h>

#include "detect/comparison_fixture.h"
#include "support/case_names.h"

namespace ombrelix::detect {
namespace {

struct LineCase {
  const char* name;
  const char* line;
  bool compared;
};

class CompareLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CompareLineTest, ValueLinesWithoutHexAtPositionsFiveToSeven) {
  EXPECT_EQ(is_compared_registry_line(GetParam().line), GetParam().compared) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CompareLineTest,
    ::testing::Values(LineCase{"StringValue", "\"Wallpaper\"=\"C:\\\\WINDOWS\\\\Clouds.bmp\"",
                               true},
                      LineCase{"HexAtFiveToSeven", "\"a\"=hex:01,02", false},
                      LineCase{"HexAtSixToEight", "\"ab\"=hex:01,02", true},
                      LineCase{"HexAtTwoToFour", "\"hexa\"=\"1\"", true},
                      LineCase{"HexAtFiveToSevenInsideTheName", "\"abchex\"=\"1\"", false},
                      LineCase{"DwordValue", "\"a\"=dword:00000001", true},
                      LineCase{"ShorterThanSeven", "\"a\"=he", true},
                      LineCase{"QuoteAlone", "\"", true},
                      LineCase{"DefaultValue", "@=\"default\"", false},
                      LineCase{"KeyLine", "[HKEY_LOCAL_MACHINE\\Software]", false},
                      LineCase{"Header", "REGEDIT4", false}, LineCase{"EmptyLine", "", false},
                      LineCase{"LeadingBlank", " \"a\"=\"1\"", false}),
    testing::NameOfCase());

struct RegistryCase {
  const char* name;
  Lines baseline;
  Lines current;
  Lines reported;
};

class RegistryComparisonTest : public ::testing::TestWithParam<RegistryCase>,
                               public ComparisonFixture {};

TEST_P(RegistryComparisonTest, ComparesOnlyValueLines) {
  const RegistryCase& c = GetParam();
  open_pair("reg.now", c.current, "reg.txt", c.baseline);
  compare_registry(state, search());
  Lines records;
  for (const std::string& line : c.reported)
    records.push_back("new\\changed ==>" + line);
  EXPECT_EQ(logged("reg_log.tmp"), records);
  EXPECT_EQ(logged("reg_log.txt"), records);
  const bool notice = text_at(18, 26, 30) == "Changes found in Win registry " &&
                      colour_at(18, 26) == testing::colour(11, 0);
  EXPECT_EQ(notice, !records.empty());
  // Every line is ticked and stepped, compared or not.
  EXPECT_EQ(state.progress.position(), 22 - static_cast<int>(c.current.size()));
}

const std::string kKey = "[HKEY_LOCAL_MACHINE\\Software\\A]";
const std::string kOtherKey = "[HKEY_LOCAL_MACHINE\\Software\\B]";

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryComparisonTest,
    ::testing::Values(
        RegistryCase{"Identical",
                     {"REGEDIT4", "", kKey, "\"x\"=\"1\""},
                     {"REGEDIT4", "", kKey, "\"x\"=\"1\""},
                     {}},
        RegistryCase{"ChangedValue", {kKey, "\"x\"=\"1\""}, {kKey, "\"x\"=\"2\""}, {"\"x\"=\"2\""}},
        RegistryCase{
            "RemovedValue", {kKey, "\"x\"=\"1\"", "\"y\"=\"2\""}, {kKey, "\"y\"=\"2\""}, {}},
        RegistryCase{"OnlyKeyLinesChanged", {kKey, "\"x\"=\"1\""}, {kOtherKey, "\"x\"=\"1\""}, {}},
        RegistryCase{"OneCharacterHexValueIsNeverCompared", {"\"b\"=hex:00"}, {"\"b\"=hex:ff"}, {}},
        RegistryCase{
            "LongerNameWithHexIsCompared", {"\"bb\"=hex:00"}, {"\"bb\"=hex:ff"}, {"\"bb\"=hex:ff"}},
        // The key line between the two values does not move the baseline's read position.
        RegistryCase{"LinesNotComparedKeepTheReadPosition",
                     {"\"x\"=\"1\"", "\"y\"=\"2\""},
                     {"\"x\"=\"1\"", kOtherKey, "\"y\"=\"2\""},
                     {}},
        RegistryCase{"MovedValueFoundOnlyBeforeTheReadPosition",
                     {"\"x\"=\"1\"", "\"y\"=\"2\""},
                     {"\"y\"=\"2\"", "\"x\"=\"1\""},
                     {"\"x\"=\"1\""}}),
    testing::NameOfCase());

}  // namespace
}  // namespace ombrelix::detect
