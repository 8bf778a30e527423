/*
 * Checks which lines of a registry export are compared with the baseline and what a difference
 * leaves behind. One suite puts single lines to the line filter; a second runs the comparison on
 * small pairs of files and reads back both logs, the screen notice and the progress position. The
 * third builds hives, exports them and compares the exports, so that control bytes pass through
 * the real exporter. In the last two the pair must be open before the comparison runs.
 */
#include "detect/registry_comparison.h"

#include <gtest/gtest.h>

#include <sstream>

#include "creg/hive_key.h"
#include "creg/hive_writer.h"
#include "detect/comparison_fixture.h"
#include "platform/registry/registry_export.h"
#include "support/case_names.h"

namespace ombrelix::detect {
namespace {

struct LineCase {
  const char* name;
  const char* line;
  bool compared;
};

class CompareLineTest : public ::testing::TestWithParam<LineCase> {};

// Positions count from one. In "a"=hex:01,02 the quotes, the name and the equals sign take 1 to 4,
// so "hex" stands at 5 to 7 and the line is left out; a name of two characters shifts it to 6 to 8
// and the line is compared. The test is on position alone: the name "abchex" also puts "hex" at 5
// to 7. A line too short to reach position 7 is compared if it begins with a quote.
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
  // The current copy goes first here, while the case lists its baseline first.
  open_pair("reg.now", c.current, "reg.txt", c.baseline);
  compare_registry(services, state.progress, registry_notice, search());
  Lines records;
  for (const std::string& line : c.reported)
    records.push_back("new\\changed ==>" + line);
  EXPECT_EQ(logged("reg_log.tmp"), records);
  EXPECT_EQ(logged("reg_log.txt"), records);
  // The 30 characters include the trailing blank, and the colour is read at the first cell only.
  // Comparing the result with whether records exist checks both directions: a change must show the
  // notice, and a run without one must not.
  const bool notice = text_at(18, 26, 30) == "Changes found in Win registry " &&
                      colour_at(18, 26) == testing::colour(11, 0);
  EXPECT_EQ(notice, !records.empty());
  // Every line is ticked and stepped, compared or not.
  EXPECT_EQ(state.progress.position(), 22 - static_cast<int>(c.current.size()));
}

const std::string kKey = "[HKEY_LOCAL_MACHINE\\Software\\A]";
const std::string kOtherKey = "[HKEY_LOCAL_MACHINE\\Software\\B]";

// The search only runs forward through the baseline. In the moved case "y" is found on the second
// line, so the search for "x" starts behind its only occurrence and reports it. A removed value
// gives no record, because only lines of the current copy are looked up.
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

struct ControlByteCase {
  const char* name;
  // A \x escape takes in every hex digit that follows it, so the character after \x1a in these
  // literals must not be one; the "t" of "text" ends it.
  std::string note_before;
  std::string note_after;
  bool run_value_added;
  std::string reported;  // the start of the one record the change must give
};

class ControlBytesInAStringTest : public ::testing::TestWithParam<ControlByteCase>,
                                  public ComparisonFixture {
 protected:
  // The export of a registry whose first key holds the note, then the Run key.
  std::string export_with(const std::string& note, bool run_value) {
    // Each call writes both hives before it exports and returns the text by value, so the two
    // exports of one test do not depend on which is made first.
    tools::creg::HiveKey machine;
    machine.key("SOFTWARE\\Notes").set_string("Note", note);
    // Names have no hex form; theirs must not hide anything either.
    machine.key("SOFTWARE\\Key\x1aName").set_string("Value\x1a\r\nName", "x");
    // The values must go into the key inside the hive, so this has to stay a reference.
    auto& run = machine.key("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
    run.set_string("SystemTray", "SysTray.Exe");
    if (run_value)
      run.set_string("Updater", "C:\\WINDOWS\\UPDATER.EXE");
    tools::creg::write_hive(drive.windows() / "SYSTEM.DAT", machine);
    tools::creg::write_hive(drive.windows() / "USER.DAT", tools::creg::HiveKey{});
    std::ostringstream text;
    platform::registry::export_registry(drive.windows() / "SYSTEM.DAT",
                                        drive.windows() / "USER.DAT", text);
    return text.str();
  }
};

// A Ctrl-Z in a value's data would end the export for the reader there, and a CR would move
// the rest of the data onto a line that is not compared: neither hides a change.
TEST_P(ControlBytesInAStringTest, HideNoChange) {
  const ControlByteCase& c = GetParam();
  // Only the current copy can hold the added Run value; the baseline is exported without it.
  open_pair_of_bytes("reg.now", export_with(c.note_after, c.run_value_added), "reg.txt",
                     export_with(c.note_before, false));
  compare_registry(services, state.progress, registry_notice, search());
  const Lines records = logged("reg_log.tmp");
  // This has to stop the test on a wrong count, since the next check reads the first record.
  ASSERT_EQ(records.size(), 1u) << ::testing::PrintToString(records);
  EXPECT_TRUE(records[0].starts_with("new\\changed ==>" + c.reported)) << records[0];
}

const std::string kUpdaterLine = "\"Updater\"=\"C:\\\\WINDOWS\\\\UPDATER.EXE\"";

// With Ctrl-Z the note is equal on both sides, so the added Run value is the one difference. In
// the other cases the hex bytes show the change: 66,69,72,73,74 is "first", 0d the CR, and 63 the
// "c" of "changed" where the baseline has the "s" of "second". Only the start of a record is
// matched, so the bytes may stop there.
INSTANTIATE_TEST_SUITE_P(
    Values, ControlBytesInAStringTest,
    ::testing::Values(ControlByteCase{"CtrlZ", "harmless\x1atext", "harmless\x1atext", true,
                                      kUpdaterLine},
                      ControlByteCase{"CrLf", "first\r\nsecond", "first\r\nchanged", false,
                                      "\"Note\"=hex(1):66,69,72,73,74,0d,0a,63,68,61,6e,67,65,64"},
                      ControlByteCase{"LoneCr", "first\rsecond", "first\rchanged", false,
                                      "\"Note\"=hex(1):66,69,72,73,74,0d,63"}),
    testing::NameOfCase());

}  // namespace
}  // namespace ombrelix::detect
