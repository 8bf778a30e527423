#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/text_files.h"
#include "support/error_of.h"
#include "support/temp_folder.h"

// Appends kept open between records against the plain open, write and close: the same bytes
// on disk after every step and the same error numbers, whatever the logs held before (a Ctrl-Z
// at or before the end, more text behind it), whichever numbers the records go through, and
// with two names for one file.
namespace ombrelix::platform {
namespace {

using namespace std::string_literals;

const std::vector<std::string> kLogNames{"h.log", "r.log", "link.log", "new.log"};

// What a log can hold before the scan: nothing, a Ctrl-Z where writing starts, a Ctrl-Z with
// text after it that a short record leaves standing, one too far back to count.
const std::vector<std::string> kBefore{
    ""s,
    "x\r\n\x1a"s,
    "abc\x1aWXYZ-a-longer-tail-than-a-record\r\n"s,
    "\x1a"s + std::string(130, 'o'),
    std::string(100, 'p') + "\x1a\x1a" + std::string(20, 'q'),
};

const std::vector<std::string> kTexts{
    "new\\changed ==>\"a\"=\"1\"", "", "x", "with a Ctrl-Z \x1a inside", std::string(600, 'r'),
};

// The two sides: one appends as the records were always written, one keeps its appends open.
struct Side {
  explicit Side(bool keeping) { files.keep_appends_open(keeping); }
  TempFolder folder;
  TextFiles files;
};

void lay_out(Side& side, std::mt19937& random) {
  for (const std::string name : {"h.log", "r.log"}) {
    if (random() % 5 != 0)
      side.folder.write(name, kBefore[random() % kBefore.size()]);
  }
  if (std::filesystem::exists(side.folder / "h.log"))
    std::filesystem::create_hard_link(side.folder / "h.log", side.folder / "link.log");
}

void expect_same_files(const Side& plain, const Side& kept) {
  for (const std::string& name : kLogNames) {
    ASSERT_EQ(std::filesystem::exists(kept.folder / name),
              std::filesystem::exists(plain.folder / name))
        << name;
    EXPECT_EQ(kept.folder.read(name), plain.folder.read(name)) << name;
  }
}

TEST(TextFilesKeptAppendsTest, EveryStepLeavesTheSameBytesAndErrors) {
  std::mt19937 random(20260324);
  for (int script = 0; script < 150; ++script) {
    SCOPED_TRACE("script " + std::to_string(script));
    Side plain(false);
    Side kept(true);
    const std::uint32_t layout_seed = random();
    std::mt19937 plain_layout(layout_seed), kept_layout(layout_seed);
    lay_out(plain, plain_layout);
    lay_out(kept, kept_layout);
    for (int step = 0; step < 50; ++step) {
      const int number = std::vector<int>{3, 4, 6}[random() % 3];
      const std::string& name = kLogNames[random() % kLogNames.size()];
      const std::string& text = kTexts[random() % kTexts.size()];
      const bool end_line = random() % 4 != 0;
      const int action = static_cast<int>(random() % 10);
      auto act = [&](Side& side) {
        return error_of([&] {
          if (action < 3)
            side.files.open(side.folder / name, FileMode::append, number);
          else if (action < 7)
            side.files.print(number, text, end_line);
          else if (action < 9)
            side.files.close(number);
          else
            side.files.forget_kept();  // what running a command does
        });
      };
      ASSERT_EQ(act(kept), act(plain)) << "step " << step << " action " << action;
      expect_same_files(plain, kept);
      if (HasFailure())
        return;
    }
    plain.files.close_all();
    kept.files.close_all();
    expect_same_files(plain, kept);
  }
}

// A kept handle is the file's, not the name's: the checks of an open for append still see a
// file open under another number, however it is named.
TEST(TextFilesKeptAppendsTest, FileOpenUnderAnotherNumberIsStillRefused) {
  TempFolder folder;
  folder.write("h.log", "");
  std::filesystem::create_hard_link(folder / "h.log", folder / "link.log");
  TextFiles files;
  files.keep_appends_open(true);
  files.open(folder / "h.log", FileMode::append, 3);
  files.write_line(3, "one");
  files.close(3);
  files.open(folder / "link.log", FileMode::input, 1);
  EXPECT_EQ(error_of([&] { files.open(folder / "h.log", FileMode::append, 4); }), kFileAlreadyOpen);
  files.close(1);
  files.open(folder / "h.log", FileMode::append, 3);
  EXPECT_EQ(error_of([&] { files.open(folder / "h.log", FileMode::append, 4); }), kFileAlreadyOpen);
  files.write_line(3, "two");
  files.close(3);
  EXPECT_EQ(folder.read("link.log"), "one\r\ntwo\r\n");
}

}  // namespace
}  // namespace ombrelix::platform
