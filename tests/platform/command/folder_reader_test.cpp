/*
 * Fills a folder with 2000 files, a subfolder and a dangling link, then compares the listing with
 * the names a plain readdir gives. Both readings take the host's order, so the folder must not
 * change between them.
 */
#include "platform/command/folder_reader.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace ombrelix::platform::command {
namespace {

namespace fs = std::filesystem;

// A folder far larger than one stretch of entries looked at side by side: its listing is
// each entry dir shows, in the host's order, with its own size, whichever thread looked.
TEST(FolderReaderTest, ListsALargeFolderEntryByEntryInTheHostsOrder) {
  const TempFolder drive;
  const fs::path folder = drive.path() / "SYSTEM";
  fs::create_directory(folder);
  bool keeps_attributes = true;
  for (int i = 0; i < 2000; ++i) {
    char name[16];
    // The number in the name is also the size: F0000123.DLL holds 123 bytes, so each listed size
    // can be checked from its name alone.
    std::snprintf(name, sizeof name, "F%07d.DLL", i);
    std::ofstream(folder / name) << std::string(static_cast<std::size_t>(i), 'x');
    if (i % 7 == 0)
      keeps_attributes &= ::setxattr((folder / name).c_str(), "user.DOSATTRIB", "0x22", 4, 0) == 0;
  }
  fs::create_directory(folder / "SUB");
  fs::create_symlink("NOWHERE", folder / "DANGLING");

  std::vector<std::string> expected;
  DIR* stream = ::opendir(folder.c_str());
  ASSERT_NE(stream, nullptr);
  while (const dirent* entry = ::readdir(stream)) {
    const std::string name = entry->d_name;
    // The test for 'F' comes before std::stoi, which would throw on SUB or DANGLING. Where
    // attributes are kept, every seventh file, 286 in all, is expected to be left out.
    const bool hidden = keeps_attributes && name[0] == 'F' && std::stoi(name.substr(1, 7)) % 7 == 0;
    if (name != "." && name != ".." && !hidden)
      expected.push_back(name);
  }
  ::closedir(stream);

  const std::vector<ListingEntry> listed = read_listing_entries(folder, true);
  // Fatal on purpose, because the loop indexes both lists.
  ASSERT_EQ(listed.size(), expected.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(listed[i].long_name, expected[i]);
    EXPECT_EQ(listed[i].is_folder, expected[i] == "SUB");
    if (expected[i][0] == 'F') {
      EXPECT_EQ(listed[i].size, std::stoul(expected[i].substr(1, 7)));
    }
  }
}

}  // namespace
}  // namespace ombrelix::platform::command
