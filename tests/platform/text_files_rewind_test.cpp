#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/text_files.h"
#include "support/error_of.h"
#include "support/temp_folder.h"

// A file open for input is taken back to its first line without closing it only where closing
// and opening it would find the same file: for each change made to it while it is open, the
// rewind-or-reopen gives what closing and opening gives, line for line and error for error.
namespace ombrelix::platform {
namespace {

namespace fs = std::filesystem;

// What a reopened file gives: the error of the reopening, else its lines.
struct Outcome {
  int error = 0;
  std::vector<std::string> lines;
  bool operator==(const Outcome&) const = default;
};

Outcome read_after(const std::function<void()>& reopen, TextFiles& files, int number) {
  Outcome outcome;
  outcome.error = error_of(reopen);
  if (outcome.error != 0) {
    EXPECT_FALSE(files.is_open(number));
    return outcome;
  }
  while (!files.at_end(number))
    outcome.lines.push_back(files.read_line(number));
  return outcome;
}

// Opens `file` as number 1, reads two lines (past a long line's first piece and across
// the buffer's edge), applies the change, and reopens it.
Outcome reopened(const fs::path& file, const std::function<void()>& change, bool rewind_only,
                 bool* rewound = nullptr) {
  TextFiles files;
  files.open(file, FileMode::input, 1);
  files.read_line(1);
  files.read_line(1);
  change();
  return read_after(
      [&] {
        const bool took = !rewind_only && files.rewind_if_unchanged(file, 1);
        if (rewound)
          *rewound = took;
        if (took)
          return;
        files.close(1);
        files.open(file, FileMode::input, 1);
      },
      files, 1);
}

const std::string kLongLine(40000, 'x');
const std::string kText = "first\r\n" + kLongLine + "\r\nthird\n\rfourth\x1a after the end";

struct Change {
  const char* name;
  std::function<void(const TempFolder&, const fs::path&)> apply;
  bool rewinds;  // the file is provably the same: no open is needed
};

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class TextFilesRewindTest : public ::testing::TestWithParam<Change> {};

TEST_P(TextFilesRewindTest, GivesWhatClosingAndOpeningGives) {
  const Change& change = GetParam();
  TempFolder literal_folder;
  TempFolder rewound_folder;
  const fs::path literal = literal_folder.write("reg.txt", kText);
  const fs::path rewinding = rewound_folder.write("reg.txt", kText);
  bool rewound = false;
  const Outcome expected = reopened(
      literal, [&] { change.apply(literal_folder, literal); }, true);
  const Outcome got = reopened(
      rewinding, [&] { change.apply(rewound_folder, rewinding); }, false, &rewound);
  EXPECT_EQ(got.error, expected.error);
  EXPECT_EQ(got.lines, expected.lines);
  EXPECT_EQ(rewound, change.rewinds);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TextFilesRewindTest,
    ::testing::Values(
        Change{"Unchanged", [](const TempFolder&, const fs::path&) {}, true},
        Change{"Removed", [](const TempFolder&, const fs::path& file) { fs::remove(file); }, false},
        Change{"RenamedAway",
               [](const TempFolder& folder, const fs::path& file) {
                 fs::rename(file, folder / "moved.txt");
               },
               false},
        Change{"ReplacedByRename",
               [](const TempFolder& folder, const fs::path& file) {
                 fs::rename(folder.write("new.txt", "other\r\nlines\r\n"), file);
               },
               false},
        Change{"RewrittenInPlace",
               [](const TempFolder&, const fs::path& file) { write_file(file, "short\r\n"); },
               false},
        Change{"ReplacedByAFolder",
               [](const TempFolder&, const fs::path& file) {
                 fs::remove(file);
                 fs::create_directory(file);
               },
               false},
        Change{"ReplacedByAFifo",
               [](const TempFolder&, const fs::path& file) {
                 fs::remove(file);
                 ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0);
               },
               false},
        Change{"FolderRemoved",
               [](const TempFolder& folder, const fs::path&) { fs::remove_all(folder.path()); },
               false},
        Change{"MadeWriteOnly",
               [](const TempFolder&, const fs::path& file) {
                 fs::permissions(file, fs::perms::owner_write);
               },
               false}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST(TextFilesRewindTest, OnlyAFileOpenForInputFromThatPathIsRewound) {
  TempFolder folder;
  const fs::path file = folder.write("a.txt", "a\r\n");
  const fs::path other = folder.write("b.txt", "b\r\n");
  TextFiles files;
  EXPECT_FALSE(files.rewind_if_unchanged(file, 1)) << "not open";
  files.open(file, FileMode::append, 1);
  EXPECT_FALSE(files.rewind_if_unchanged(file, 1)) << "open for append";
  files.close(1);
  files.open(file, FileMode::input, 1);
  EXPECT_FALSE(files.rewind_if_unchanged(other, 1)) << "another path";
  EXPECT_EQ(files.read_line(1), "a");
  EXPECT_TRUE(files.at_end(1)) << "left as it stood";
  EXPECT_FALSE(files.rewind_if_unchanged(file, 0));
  EXPECT_FALSE(files.rewind_if_unchanged(file, 256));
}

}  // namespace
}  // namespace ombrelix::platform
