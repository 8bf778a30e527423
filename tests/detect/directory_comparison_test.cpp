/*
 * Runs the directory comparison on small listings written to a drive of the test's own and checks
 * what it leaves behind: log lines, counts, screen text and progress position. The helpers build
 * listing entries and the log lines expected for them, so each case gives only a baseline, a
 * current copy and the findings. The fixture writes and opens both listings, then runs the
 * comparison over the stepwise search. A parameterised test covers the findings for the Windows
 * scan; three single tests cover the counters on the screen and the separate results of the system
 * scan.
 */
#include "detect/directory_comparison.h"

#include <gtest/gtest.h>

#include "detect/comparison_fixture.h"
#include "support/case_names.h"
#include "support/listing_fixture.h"

namespace ombrelix::detect {
namespace {

// Both REGEDIT entries have the same first 19 characters, so the grown one is still found in the
// baseline and only its size field differs.
const std::string kRegedit = listing_entry("REGEDIT", "EXE", "120,320");
const std::string kRegeditGrown = listing_entry("REGEDIT", "EXE", "121,856");
const std::string kReadme = listing_entry("README", "TXT", "99");
const std::string kReadmeGrown = listing_entry("README", "TXT", "1,099");
const std::string kNewApp = listing_entry("NEWAPP", "EXE", "4,096");
// The watched extensions are matched in upper case: the same growth in an entry with "exe" is not
// reported.
const std::string kLowerExe = listing_entry("ODD", "exe", "1,000");
const std::string kLowerExeGrown = listing_entry("ODD", "exe", "2,000");
const std::string kBig = listing_entry("BIG", "DLL", "1,234,567");
const std::string kBigTouched = listing_entry("BIG", "DLL", "1,234,568");
// With a size this long the leading digit lies within the 19-character key, so going from
// 1,234,567 to 2,234,567 makes another key, while 1,234,568 keeps the old one.
const std::string kBigIntoKey = listing_entry("BIG", "DLL", "2,234,567");
const std::string kVolume = " Volume in drive C is WIN95";

// A line shorter than 19 characters is its own whole key, as "abc" is in the short-line cases.
std::string key_of(const std::string& line) {
  return line.substr(0, 19);
}
std::string new_file(const std::string& key) {
  return "new file or change ===>" + key;
}
// One size variation takes two log lines: the key, then the old and new size fields, 14 characters
// each from offset 13 with their padding. Both lines must have at least 13 characters, or substr
// throws.
Lines size_variation(const std::string& old_line, const std::string& new_line) {
  return {"size variation =======>" + key_of(new_line),
          old_line.substr(13, 14) + " =======>" + new_line.substr(13, 14) + "bytes"};
}
Lines join(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The baseline comes before the current copy; swapping them would turn an added file into a
// removed one. An empty reported list stands for a log never created as well as for an empty one.
struct DirectoryCase {
  const char* name;
  Lines baseline;
  Lines current;
  Lines reported;
  float new_or_changed;
  float size_variations;
};

// ComparisonFixture is no GoogleTest fixture by itself, so ::testing::Test is added as a second
// base.
class DirectoryComparisonTest : public ::testing::Test, public ComparisonFixture {
 protected:
  // The scan is recognised by its address, so pass kWindowsDirectoryScan itself: a copy of it
  // would get the system directory's files, counters and counts.
  void compare(const DirectoryScan& scan, const Lines& baseline, const Lines& current) {
    const bool windows = &scan == &kWindowsDirectoryScan;
    open_pair(windows ? "wincomp.dir" : "winc_sys.dir", current, windows ? "win.dir" : "winsys.dir",
              baseline);
    // The search exists only once open_pair has created it over the opened baseline, so search()
    // cannot be called earlier.
    compare_directory_listing(services, state.progress,
                              windows ? windows_counters : system_counters, scan,
                              windows ? state.windows : state.system, search());
  }
};

class DirectoryCaseTest : public DirectoryComparisonTest,
                          public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(DirectoryCaseTest, ReportsNewEntriesAndSizeVariations) {
  const DirectoryCase& c = GetParam();
  compare(kWindowsDirectoryScan, c.baseline, c.current);
  EXPECT_EQ(logged("win_log.tmp"), c.reported);
  // The history starts out absent on the fresh drive, so after one comparison it holds the same
  // lines as the run log.
  EXPECT_EQ(logged("win_log.txt"), c.reported);
  EXPECT_EQ(state.windows.new_or_changed, c.new_or_changed);
  EXPECT_EQ(state.windows.size_variations, c.size_variations);
  EXPECT_EQ(state.system.new_or_changed, 0);
  // Each line of the current copy moves the position down by one from 22, whether it is found, new
  // or empty: three lines leave it at 19.
  EXPECT_EQ(state.progress.position(), 22 - static_cast<int>(c.current.size()));
}

// Only current lines are looked up, so a removed file yields nothing. Keys must be equal, not just
// begin alike: "abc" does not match "abcdef". Sizes are compared as text, so 1,000 against 1000 is
// a variation, while a new date alone is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectoryCaseTest,
    ::testing::Values(
        DirectoryCase{
            "Unchanged", {kVolume, kRegedit, kReadme}, {kVolume, kRegedit, kReadme}, {}, 0, 0},
        DirectoryCase{"FileAdded",
                      {kRegedit, kReadme},
                      {kRegedit, kNewApp, kReadme},
                      {new_file(key_of(kNewApp))},
                      1,
                      0},
        DirectoryCase{"FileRemoved", {kRegedit, kNewApp, kReadme}, {kRegedit, kReadme}, {}, 0, 0},
        DirectoryCase{"WatchedFileGrew",
                      {kRegedit},
                      {kRegeditGrown},
                      size_variation(kRegedit, kRegeditGrown),
                      0,
                      1},
        DirectoryCase{"UnwatchedFileGrew", {kReadme}, {kReadmeGrown}, {}, 0, 0},
        DirectoryCase{"LowerCaseExtensionIsNotWatched", {kLowerExe}, {kLowerExeGrown}, {}, 0, 0},
        DirectoryCase{"OnlyDateChanged",
                      {kRegedit},
                      {listing_entry("REGEDIT", "EXE", "120,320", "01-01-00 12:00p")},
                      {},
                      0,
                      0},
        DirectoryCase{"SizeChangeAfterTheKey",
                      {kBig},
                      {kBigTouched},
                      size_variation(kBig, kBigTouched),
                      0,
                      1},
        DirectoryCase{
            "SizeChangeInsideTheKey", {kBig}, {kBigIntoKey}, {new_file(key_of(kBigIntoKey))}, 1, 0},
        DirectoryCase{
            "SizeFieldsDifferingInSeparators",
            {listing_entry("A", "DLL", "1,000")},
            {listing_entry("A", "DLL", "1000")},
            size_variation(listing_entry("A", "DLL", "1,000"), listing_entry("A", "DLL", "1000")),
            0,
            1},
        DirectoryCase{"EmptyLineIsCountedButNotWritten", {kRegedit}, {"", kRegedit}, {}, 1, 0},
        DirectoryCase{"EmptyLineMatchesAnEmptyLine", {"", kRegedit}, {"", kRegedit}, {}, 0, 0},
        DirectoryCase{"ShortLineMatchesOnlyItself", {"abcdef"}, {"abc"}, {new_file("abc")}, 1, 0},
        DirectoryCase{"ShortLineFound", {"x", "abc"}, {"abc"}, {}, 0, 0},
        DirectoryCase{"LineThatIsNoFileEntry",
                      {kRegedit},
                      {kVolume, kRegedit},
                      {new_file(key_of(kVolume))},
                      1,
                      0},
        // The second line with the same key is looked for after the first one's match.
        DirectoryCase{"SameKeyTwice",
                      {kRegedit},
                      {kRegedit, kRegeditGrown},
                      {new_file(key_of(kRegeditGrown))},
                      1,
                      0},
        DirectoryCase{"NewFileAndSizeVariation",
                      {kRegedit, kReadme},
                      {kNewApp, kRegeditGrown, kReadme},
                      join({new_file(key_of(kNewApp))}, size_variation(kRegedit, kRegeditGrown)),
                      1,
                      1}),
    testing::NameOfCase());

TEST_F(DirectoryComparisonTest, CountersShowTheCountsWithThisFinding) {
  compare(kWindowsDirectoryScan, {kRegedit}, {"", kNewApp});
  EXPECT_EQ(text_at(14, 12, 26), "Changes found in Windows  ");
  // The empty line was counted but not shown: the display of the next finding includes it.
  EXPECT_EQ(text_at(15, 12, 25), "new files or changes = 2 ");
  // Columns 12 and 36 are the first and last cells of the 25-character text, so the colour is
  // checked at both ends.
  EXPECT_EQ(colour_at(15, 12), testing::colour(12, 0));
  EXPECT_EQ(colour_at(15, 36), testing::colour(12, 0));
}

TEST_F(DirectoryComparisonTest, SizeVariationShowsTheStoredNewFileCount) {
  compare(kWindowsDirectoryScan, {kRegedit}, {kRegeditGrown});
  EXPECT_EQ(text_at(14, 12, 26), "Changes found in Windows  ");
  // A size variation redraws the new-file row too, with the count unchanged at 0.
  EXPECT_EQ(text_at(15, 12, 25), "new files or changes = 0 ");
  EXPECT_EQ(text_at(16, 12, 19), "size variation = 1 ");
  EXPECT_EQ(colour_at(16, 12), testing::colour(12, 0));
}

TEST_F(DirectoryComparisonTest, SystemDirectoryKeepsItsOwnCountsAndColumn) {
  // Counts that are not zero beforehand would reveal a system finding added to the Windows side:
  // new_or_changed would become 4, or the screen would show more than 1.
  state.windows = {3, 2};
  // NEWAPP is missed first, yet REGEDIT is still found after it, because the search starts over
  // after a miss.
  compare(kSystemDirectoryScan, {kRegedit}, {kNewApp, kRegeditGrown});
  EXPECT_EQ(logged("wsys_log.tmp"),
            join({new_file(key_of(kNewApp))}, size_variation(kRegedit, kRegeditGrown)));
  EXPECT_FALSE(drive.store_has("win_log.tmp"));
  EXPECT_EQ(state.system.new_or_changed, 1);
  EXPECT_EQ(state.system.size_variations, 1);
  EXPECT_EQ(state.windows.new_or_changed, 3);
  // The system counters use the same rows as the Windows ones but begin at column 43 instead of
  // 12.
  EXPECT_EQ(text_at(14, 43, 27), "Changes found in Win\\system");
  EXPECT_EQ(text_at(15, 43, 25), "new files or changes = 1 ");
  EXPECT_EQ(text_at(16, 43, 19), "size variation = 1 ");
}

}  // namespace
}  // namespace ombrelix::detect
