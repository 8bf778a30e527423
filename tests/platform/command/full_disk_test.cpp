#include "support/full_disk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/command/drive_fixture.h"

namespace ombrelix::platform::command {
namespace {

namespace fs = std::filesystem;

class FullDiskTest : public DriveTest, public ::testing::WithParamInterface<testing::FullDiskKind> {
 protected:
  FullDiskTest() {
    fs::create_directories(temp_ / "WINDOWS" / "ombrelix");
    file("WINDOWS/WIN.INI", "[windows]\r\nload=\r\nrun=\r\n");
    file("WINDOWS/NOTEPAD.EXE", std::string(4000, 'n'));
    write_small_registry();
  }

  // What the child saw: the screen lines, then the names left in the store folder.
  std::string run_on_full_disk(const std::string& line) {
    return testing::run_with_full_disk(
        temp_ / "WINDOWS" / "ombrelix", GetParam(), [&](testing::FullDisk& disk) {
          file("WINDOWS/ombrelix/out.txt", "an older output\r\n");
          disk.fill();
          run(line);
          std::string seen;
          for (const std::string& shown : screen_)
            seen += shown + "\n";
          for (const auto& entry : fs::directory_iterator(temp_ / "WINDOWS" / "ombrelix")) {
            if (entry.path().filename() != testing::FullDisk::kFillerName)
              seen += "left: " + entry.path().filename().string();
          }
          return seen;
        });
  }
};

// Each command that writes a file: on a full disk it says so and leaves neither a part of its
// output nor the older file of that name, which a reader would take for this output.
TEST_P(FullDiskTest, AWriteThatFailsLeavesNoFileAndSaysWhy) {
  struct Case {
    const char* line;
    const char* shown;
  };
  for (const Case& command : {
           Case{"dir c:\\windows > c:\\windows\\ombrelix\\out.txt", "Insufficient disk space\n"},
           Case{"ver > c:\\windows\\ombrelix\\out.txt", "Insufficient disk space\n"},
           Case{"copy c:\\windows\\win.ini c:\\windows\\ombrelix\\out.txt > nul",
                "Insufficient disk space\n"},
           Case{"start /w c:\\windows\\regedit -e c:\\windows\\ombrelix\\out.txt",
                "Insufficient disk space\n"},
       }) {
    EXPECT_EQ(run_on_full_disk(command.line), command.shown) << command.line;
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskTest,
                         ::testing::Values(testing::FullDiskKind::kSmallFileSystem,
                                           testing::FullDiskKind::kFileSizeLimit),
                         [](const auto& info) {
                           return info.param == testing::FullDiskKind::kSmallFileSystem
                                      ? std::string("SmallFileSystem")
                                      : std::string("FileSizeLimit");
                         });

}  // namespace
}  // namespace ombrelix::platform::command
