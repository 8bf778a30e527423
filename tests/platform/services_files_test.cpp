#include <gtest/gtest.h>

#include <functional>

#include "platform/error.h"
#include "platform/services.h"
#include "support/error_of.h"
#include "support/recording_runner.h"
#include "support/temp_folder.h"
#include "support/test_device.h"

namespace ombrelix::platform {
namespace {

class ServicesFilesTest : public ::testing::Test {
 protected:
  ServicesFilesTest() : drive_(folder_.path()), services_(device_, drive_, runner_) {
    std::filesystem::create_directories(folder_ / "WINDOWS");
    folder_.write("WINDOWS/Win.ini", "[windows]\r\nload=\r\n");
  }

  TempFolder folder_;
  TestDevice device_;
  Drive drive_;
  testing::RecordingRunner runner_;
  Services services_;
};

TEST_F(ServicesFilesTest, DosPathsFindFilesWhateverTheirCase) {
  services_.open_input("c:\\windows\\win.ini", 1);
  EXPECT_EQ(services_.read_line(1), "[windows]");
  EXPECT_FALSE(services_.at_end(1));
  EXPECT_EQ(services_.read_line(1), "load=");
  EXPECT_TRUE(services_.at_end(1));
  services_.close(1);
}

// The store folder is missing on a first run: both modes meet a missing folder first.
TEST_F(ServicesFilesTest, MissingStoreFolderIsAMissingPath) {
  EXPECT_EQ(error_of([&] { services_.open_input("c:\\windows\\ombrelix\\win.1st", 1); }),
            kPathNotFound);
  EXPECT_EQ(error_of([&] { services_.open_append("c:\\windows\\ombrelix\\w_inilog.txt", 3); }),
            kPathNotFound);
  EXPECT_EQ(error_of([&] { services_.open_input("c:\\windows\\nothere.ini", 1); }), kFileNotFound);
}

TEST_F(ServicesFilesTest, AppendedRecordsLandInTheStoreFolder) {
  std::filesystem::create_directory(folder_ / "WINDOWS" / "ombrelix");
  services_.open_append("C:\\WINDOWS\\OMBRELIX\\w_inilog.txt", 3);
  services_.write_line(3, "new\\changed ==>");
  services_.print_to_file(3, "load=", false);
  services_.print_to_file(3, "x", true);
  services_.open_append("c:\\windows\\ombrelix\\w_inilog.tmp", 4);
  services_.write_line(4, "run");
  services_.close_all();
  EXPECT_EQ(folder_.read("WINDOWS/ombrelix/w_inilog.txt"), "new\\changed ==>\r\nload=x\r\n");
  EXPECT_EQ(folder_.read("WINDOWS/ombrelix/w_inilog.tmp"), "run\r\n");
  EXPECT_EQ(error_of([&] { services_.write_line(3, "late"); }), kBadFileNameOrNumber);
}

}  // namespace
}  // namespace ombrelix::platform
