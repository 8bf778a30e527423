/*
 * Checks how long file names become 8.3 names with numeric tails. assign_short_names takes all
 * names of a folder at once, because a tail depends on the neighbours, and returns the short names
 * in the order of its input. A table covers names that stand alone, small folders cover collisions
 * and ordering, and generated folders compare the result with assign_short_names_stepwise, which
 * serves as the reference.
 */
#include "platform/command/short_names.h"

#include <gtest/gtest.h>

#include <random>

#include "support/case_names.h"

namespace ombrelix::platform::command {
namespace {

struct ShortNameCase {
  // Given in UTF-8, whereas the expected short name holds code page 437 bytes, so an accented
  // letter takes two bytes here and one there.
  const char* long_name;
  const char* short_name;
};

class LoneShortNameTest : public ::testing::TestWithParam<ShortNameCase> {};

// One name alone in its folder.
TEST_P(LoneShortNameTest, FollowsTheWindows95Rules) {
  EXPECT_EQ(assign_short_names({GetParam().long_name}).front(), GetParam().short_name);
}

// A change of case alone costs no tail, but a dropped, replaced or cut character does. For "ver
// +1.2.text" the blank and the first dot go, the plus sign becomes an underscore and the extension
// is cut to three letters, which gives VER_12~1.TEX.
INSTANTIATE_TEST_SUITE_P(
    Names, LoneShortNameTest,
    ::testing::Values(ShortNameCase{"WIN.INI", "WIN.INI"},          // already 8.3
                      ShortNameCase{"win_ini.tmp", "WIN_INI.TMP"},  // 8.3 in lower case: no tail
                      ShortNameCase{"Readme", "README"}, ShortNameCase{"PROGRA~1", "PROGRA~1"},
                      ShortNameCase{"Program Files", "PROGRA~1"},
                      ShortNameCase{"Long File Name.txt", "LONGFI~1.TXT"},
                      ShortNameCase{"a b", "AB~1"},  // a blank always costs a tail
                      ShortNameCase{"ver +1.2.text", "VER_12~1.TEX"},
                      ShortNameCase{"This is a really long filename.123.456.789.", "THISIS~1.789"},
                      ShortNameCase{".profile", "PROFIL~1"},
                      ShortNameCase{"archive.tar.gz", "ARCHIV~1.GZ"},
                      ShortNameCase{"a[1];b=c,d.txt", "A_1__B~1.TXT"},
                      ShortNameCase{"TOOLONGNAME", "TOOLON~1"}, ShortNameCase{"x.html", "X~1.HTM"},
                      ShortNameCase{"caf\xC3\xA9.txt", "CAF\x90.TXT"},  // e acute: code page 437
                      ShortNameCase{"\xE2\x82\xAC"
                                    "uro.txt",
                                    "_URO~1.TXT"},  // euro sign: lossy
                      ShortNameCase{"name.", "NAME~1"}),
    [](const auto& info) { return testing::case_name(info.param.long_name); });

TEST(ShortNamesTest, CollisionsTakeTheLowestFreeTailInLongNameOrder) {
  const std::vector<std::string> names = {"Long Name 3.txt", "Long Name 1.txt", "LONGNA~1.TXT",
                                          "Long Name 2.txt"};
  // LONGNA~1.TXT is already a valid short name and keeps it, so tail 1 is taken. The others follow
  // in long name order, not input order: name 1 gets ~2, name 2 gets ~3 and name 3 gets ~4.
  EXPECT_EQ(assign_short_names(names), (std::vector<std::string>{"LONGNA~4.TXT", "LONGNA~2.TXT",
                                                                 "LONGNA~1.TXT", "LONGNA~3.TXT"}));
}

TEST(ShortNamesTest, SameNamesWhateverOrderTheHostGives) {
  const std::vector<std::string> forward = {"alpha beta.doc", "alpha gamma.doc", "alphabetic.doc"};
  const std::vector<std::string> backward(forward.rbegin(), forward.rend());
  std::vector<std::string> turned = assign_short_names(backward);
  // Results line up with the input, so those of the reversed list are turned round before
  // comparing.
  std::reverse(turned.begin(), turned.end());
  EXPECT_EQ(assign_short_names(forward), turned);
}

TEST(ShortNamesTest, NamesDifferingOnlyInCaseGetATail) {
  // Both would become README.TXT; the name that already has exactly that form keeps it, although
  // it comes second.
  EXPECT_EQ(assign_short_names({"readme.txt", "README.TXT"}),
            (std::vector<std::string>{"README~1.TXT", "README.TXT"}));
}

TEST(ShortNamesTest, TailOfTenCutsTheBaseShorter) {
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i)
    names.push_back("Document " + std::to_string(i) + ".txt");
  // A base has eight characters at most: ~1 to ~9 leave six for the name, ~10 leaves five, hence
  // DOCUM.
  EXPECT_EQ(assign_short_names(names).back(), "DOCUM~10.TXT");
}

// A folder of names drawn to collide: few starts, tails written by hand, case twins, names
// that cut to one basis at different lengths, and more than ten per basis.
std::vector<std::string> generated_folder(std::mt19937& random) {
  static const std::vector<std::string> starts = {
      "Long Name ", "LONGNA~",       "longna",  "Longname", "Document ", "DOCUM~",
      "docum",      "Program Files", "PROGRA~", "a b",      "AB~",       ".profile",
      "x",          "Readme",        "README"};
  static const std::vector<std::string> ends = {"",  ".txt",     ".TXT",    ".text",       ".t x t",
                                                ".", ".doc.txt", ".tar.gz", "\xC3\xA9.txt"};
  std::vector<std::string> names;
  const std::size_t count = 1 + random() % 120;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = starts[random() % starts.size()];
    // Two names in three get a number from 0 to 39, a range small enough for numbers to repeat
    // within a folder. Even whole names can be drawn twice.
    if (random() % 3 != 0)
      name += std::to_string(random() % 40);
    name += ends[random() % ends.size()];
    names.push_back(name);
  }
  return names;
}

TEST(ShortNamesTest, TheSameNamesAsTheStepwiseSearchOnGeneratedFolders) {
  // A fixed seed, with plain remainders instead of library distributions, yields the same folders
  // on each run, so the folder number in a failure message can be found again.
  std::mt19937 random(1995);
  for (int folder = 0; folder < 2000; ++folder) {
    const std::vector<std::string> names = generated_folder(random);
    ASSERT_EQ(assign_short_names(names), assign_short_names_stepwise(names))
        << "folder " << folder << ": " << ::testing::PrintToString(names);
  }
  // 3000 names on one basis push the tails from one digit to four, shrinking the base step by
  // step: LONGCO~9, LONGC~10, LONG~100, LON~1000.
  std::vector<std::string> common_start;
  for (int i = 0; i < 3000; ++i)
    common_start.push_back("Long common start name " + std::to_string(i) + ".txt");
  EXPECT_EQ(assign_short_names(common_start), assign_short_names_stepwise(common_start));
}

}  // namespace
}  // namespace ombrelix::platform::command
