// The two ways of matching items, directly and through hashes, give the same changes.
#include "detect/keyed_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ombrelix::detect {
namespace {

// Renders one change per text line, so that whole lists compare as strings and a failed check
// shows readable text. Subject and kind print as the numbers of their enumerators, so renumbering
// either enum changes the expected text of the last test. A missing old or new text prints as "~"
// and a missing line as "-".
std::string described(const std::vector<Change>& changes) {
  std::string text;
  for (const Change& change : changes) {
    text += std::to_string(static_cast<int>(change.subject)) + " " +
            std::to_string(static_cast<int>(change.kind)) + (change.reported ? " r " : " - ") +
            change.place + "/" + change.name + " " + change.old_text.value_or("~") + " > " +
            change.new_text.value_or("~") + " @" +
            (change.line ? std::to_string(*change.line) : std::string("-")) + "\n";
  }
  return text;
}

// Few names, places and data, so that duplicates, moves and changes all come up.
std::vector<SnapshotItem> random_items(std::mt19937& random, std::size_t count,
                                       const std::vector<std::string>& words) {
  std::vector<SnapshotItem> items;
  std::uniform_int_distribution<std::size_t> word(0, words.size() - 1);
  std::uniform_int_distribution<int> kind(0, 3);
  for (std::size_t line = 0; line < count; ++line) {
    // Of the four draws 0 is a file, 1 a folder and both 2 and 3 an entry, so about half of the
    // items are entries.
    const int k = kind(random);
    const ChangeSubject subject = k == 0   ? ChangeSubject::kFile
                                  : k == 1 ? ChangeSubject::kFolder
                                           : ChangeSubject::kEntry;
    // The place comes from the first two words only, which makes equal identities frequent. Braces
    // evaluate from left to right, so the three draws keep a fixed order; the line is the item's
    // own index.
    items.push_back(
        {subject, words[word(random) % 2], words[word(random)], words[word(random)], line});
  }
  return items;
}

TEST(KeyedDiffTest, DirectAndHashedMatchingGiveTheSameChanges) {
  const std::vector<std::string> words = {"a", "b", "c", "d", "e"};
  std::mt19937 random(19);
  for (int round = 0; round < 2000; ++round) {
    // Sizes run from 0 to 12, so either list can be empty.
    std::uniform_int_distribution<std::size_t> size(0, 12);
    const std::vector<SnapshotItem> baseline = random_items(random, size(random), words);
    const std::vector<SnapshotItem> current = random_items(random, size(random), words);
    ReportedLines reported;
    for (std::size_t line = 0; line < current.size(); line += 3)
      reported.note(line);
    std::vector<Change> direct;
    std::vector<Change> hashed;
    diff_items(baseline, current, reported, direct, ItemMatching::kDirect);
    diff_items(baseline, current, reported, hashed, ItemMatching::kHashed);
    ASSERT_EQ(described(direct), described(hashed)) << "round " << round;
  }
}

TEST(KeyedDiffTest, PairsByIdentityNotByPosition) {
  const std::vector<SnapshotItem> baseline = {
      {ChangeSubject::kEntry, "s", "once", "1", 0},
      {ChangeSubject::kEntry, "s", "many", "x", 1},
      {ChangeSubject::kEntry, "s", "many", "y", 2},
      {ChangeSubject::kFile, "", "F.TXT", "old", 3},
  };
  const std::vector<SnapshotItem> current = {
      {ChangeSubject::kFolder, "", "F.TXT", "new", 0},
      {ChangeSubject::kEntry, "s", "many", "y", 1},
      {ChangeSubject::kEntry, "s", "many", "z", 2},
      {ChangeSubject::kEntry, "s", "once", "2", 3},
  };
  ReportedLines reported;
  reported.note(1);
  std::vector<Change> changes;
  diff_items(baseline, current, reported, changes);
  // A file that became a folder changed; a key written twice loses and gains single values;
  // an unchanged item on a reported line is reordered; removals come last.
  EXPECT_EQ(described(changes),
            "6 2 - /F.TXT old > new @0\n"
            "3 3 r s/many ~ > y @1\n"
            "3 0 - s/many ~ > z @2\n"
            "3 2 - s/once 1 > 2 @3\n"
            "3 1 - s/many x > ~ @-\n");
}

}  // namespace
}  // namespace ombrelix::detect
