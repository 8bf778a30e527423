/*
 * Drives the numbered-file calls of Services with DOS paths, where a temporary folder plays drive
 * C:, and checks what reaches the host's files, which error code a bad call raises and how that
 * error is reported. The fixture builds a new folder and a new Services for each test, so file
 * numbers left open in one test don't reach the next. Written text is compared on the host after
 * close_all, and failures are caught as Error and compared by code or as full report text.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/error.h"
#include "platform/services.h"
#include "support/error_of.h"
#include "support/full_disk.h"
#include "support/recording_runner.h"
#include "support/temp_folder.h"
#include "support/test_device.h"

namespace ombrelix::platform {
namespace {

class ServicesFilesTest : public ::testing::Test {
 protected:
  // The mixed case of WINDOWS and Win.ini matters: tests open c:\windows\win.ini, which a
  // case-sensitive host finds only if the drive matches names without regard to case.
  ServicesFilesTest() : drive_(folder_.path()), services_(device_, drive_, runner_) {
    std::filesystem::create_directories(folder_ / "WINDOWS");
    folder_.write("WINDOWS/Win.ini", "[windows]\r\nload=\r\n");
  }

  // Declaration order is construction order: drive_ takes the path of folder_, and services_ takes
  // the device, drive and runner, so it comes last and is destroyed first.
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
  // The CR LF after load= ends the second line and does not start an empty third one.
  EXPECT_TRUE(services_.at_end(1));
  services_.close(1);
}

// The store folder is missing on a first run: both modes meet a missing folder first.
TEST_F(ServicesFilesTest, MissingStoreFolderIsAMissingPath) {
  EXPECT_EQ(error_of([&] { services_.open_input("c:\\windows\\ombrelix\\win.1st", 1); }),
            kPathNotFound);
  EXPECT_EQ(error_of([&] { services_.open_append("c:\\windows\\ombrelix\\w_inilog.txt", 3); }),
            kPathNotFound);
  // Here the folder exists and just the last name is missing, which gives a different code from a
  // missing folder.
  EXPECT_EQ(error_of([&] { services_.open_input("c:\\windows\\nothere.ini", 1); }), kFileNotFound);
}

TEST_F(ServicesFilesTest, AppendedRecordsLandInTheStoreFolder) {
  std::filesystem::create_directory(folder_ / "WINDOWS" / "ombrelix");
  services_.open_append("C:\\WINDOWS\\OMBRELIX\\w_inilog.txt", 3);
  services_.write_line(3, "new\\changed ==>");
  // With false the line stays open, so the next print completes it: load= and x become the one
  // record load=x.
  services_.print_to_file(3, "load=", false);
  services_.print_to_file(3, "x", true);
  services_.open_append("c:\\windows\\ombrelix\\w_inilog.tmp", 4);
  services_.write_line(4, "run");
  services_.close_all();
  EXPECT_EQ(folder_.read("WINDOWS/ombrelix/w_inilog.txt"), "new\\changed ==>\r\nload=x\r\n");
  EXPECT_EQ(folder_.read("WINDOWS/ombrelix/w_inilog.tmp"), "run\r\n");
  // close_all has freed number 3, so a late write fails instead of reaching the log.
  EXPECT_EQ(error_of([&] { services_.write_line(3, "late"); }), kBadFileNameOrNumber);
}

// The report of an error that ends a run names the primitive and the file as drive C: shows
// it, then as the host names it, so that the user finds the file on either side.
TEST_F(ServicesFilesTest, ErrorsNameTheirPrimitiveAndTheirFile) {
  const auto on_host = [&](std::string_view below_drive) {
    return " (" + (folder_ / below_drive).string() + ")";
  };
  // A call that throws nothing yields "no error", which matches no expected report and so fails
  // the check.
  const auto report_of = [](const std::function<void()>& action) {
    try {
      action();
    } catch (const Error& error) {
      return error_report(error);
    }
    return std::string("no error");
  };
  // Parts that exist take the host's spelling and the rest keep the caller's: windows becomes
  // WINDOWS, while ombrelix\win.1st stays as typed.
  const std::string missing_folder =
      report_of([&] { services_.open_input("c:\\windows\\ombrelix\\win.1st", 1); });
  EXPECT_EQ(missing_folder,
            "error 76 (Path not found) in open for input of "
            "C:\\WINDOWS\\ombrelix\\win.1st" +
                on_host("WINDOWS/ombrelix/win.1st"));
  // Win.ini is a file, so using it as a folder counts as a missing path.
  EXPECT_EQ(report_of([&] { services_.open_append("c:\\windows\\win.ini\\x", 2); }),
            "error 76 (Path not found) in open for append of C:\\WINDOWS\\Win.ini\\x" +
                on_host("WINDOWS/Win.ini/x"));
  // Number 4 was never opened, so there is no file to name and the report ends after the
  // primitive.
  EXPECT_EQ(report_of([&] { services_.read_line(4); }),
            "error 52 (Bad file name or number) in read line");
  // Number 1 stays open for the next checks: writing meets the wrong mode, and opening again meets
  // a number in use.
  services_.open_input("c:\\windows\\win.ini", 1);
  EXPECT_EQ(report_of([&] { services_.write_line(1, "x"); }),
            "error 54 (Bad file mode) in write line of C:\\WINDOWS\\Win.ini" +
                on_host("WINDOWS/Win.ini"));
  EXPECT_EQ(report_of([&] { services_.open_input("c:\\windows\\WIN.INI", 1); }),
            "error 55 (File already open) in open for input of C:\\WINDOWS\\Win.ini" +
                on_host("WINDOWS/Win.ini"));
  // These reads use up the file's two lines, so the third meets its end. The refused write and
  // open above must not have moved the position.
  services_.read_line(1);
  services_.read_line(1);
  EXPECT_EQ(report_of([&] { services_.read_line(1); }),
            "error 62 (Input past end of file) in read line of C:\\WINDOWS\\Win.ini" +
                on_host("WINDOWS/Win.ini"));
  EXPECT_EQ(report_of([&] { services_.move_cursor(26, 1); }),
            "error 5 (Illegal function call) in move cursor");
  EXPECT_EQ(report_of([&] { services_.run_command(std::string(125, 'x')); }),
            "error 5 (Illegal function call) in run command");
}

// Closing all at the end of a run writes out the logs' last records: a failure there names
// the log it lost, as a failure of one close would.
TEST_F(ServicesFilesTest, AFailedCloseAllNamesItsFile) {
  std::filesystem::create_directory(folder_ / "WINDOWS" / "ombrelix");
  const std::string report = testing::run_with_full_disk(
      folder_ / "WINDOWS" / "ombrelix", testing::FullDiskKind::kFileSizeLimit,
      [&](testing::FullDisk& disk) {
        services_.open_input("c:\\windows\\win.ini", 1);
        services_.open_append("c:\\windows\\ombrelix\\w_inilog.txt", 3);
        services_.write_line(3, "new\\changed ==>");
        // The disk fills after the write, so the record is still waiting and the failure surfaces
        // in close_all.
        disk.fill();
        try {
          services_.close_all();
        } catch (const Error& error) {
          // The added text spoils the comparison if number 1 is still open: one failed close must
          // not keep the other files from being closed.
          return error_report(error) + (services_.files().is_open(1) ? ", 1 left open" : "");
        }
        return std::string("no error");
      });
  EXPECT_EQ(report, "error 61 (Disk full) in close file of C:\\WINDOWS\\ombrelix\\w_inilog.txt (" +
                        (folder_ / "WINDOWS/ombrelix/w_inilog.txt").string() + ")");
}

}  // namespace
}  // namespace ombrelix::platform
