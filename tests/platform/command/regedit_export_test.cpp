/*
 * Exports a small registry through start and regedit lines and checks the REGEDIT4 text, the
 * messages and what is left on the drive. The fixture supplies sound hives and an output folder;
 * the failure tests then damage or remove a hive, or vary the arguments. A failed export has to
 * show one message and leave no output file, not even one from an earlier run.
 */
#include "platform/command/drive_fixture.h"

namespace ombrelix::platform::command {
namespace {

class RegeditExportTest : public DriveTest {
 protected:
  RegeditExportTest() {
    // create_directory makes only the last level, so the WINDOWS folder must already exist when
    // this constructor runs.
    std::filesystem::create_directory(temp_ / "WINDOWS" / "ombrelix");
    write_small_registry();
  }
};

TEST_F(RegeditExportTest, WritesTheWholeRegistry) {
  // The spellings vary the switch (-e or /E), letter case, the path and extension of regedit, and
  // the presence of /w; all must give the same export.
  for (const char* line : {"start /w c:\\windows\\regedit -e c:\\windows\\ombrelix\\reg.now",
                           "START /W C:\\WINDOWS\\REGEDIT.EXE /E c:\\windows\\ombrelix\\reg.now",
                           "start regedit /e c:\\windows\\ombrelix\\reg.now"}) {
    // Without this, the file of the previous pass could satisfy the checks below.
    std::filesystem::remove(temp_ / "WINDOWS" / "ombrelix" / "reg.now");
    screen_.clear();
    run(line);
    EXPECT_TRUE(screen_.empty()) << line;
    const std::string text = read("WINDOWS/ombrelix/reg.now");
    EXPECT_TRUE(text.starts_with("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE]\r\n")) << line;
    EXPECT_NE(text.find("\"Version\"=\"Windows 98\"\r\n"), std::string::npos) << line;
    EXPECT_NE(text.find("[HKEY_USERS\\.DEFAULT\\Control Panel\\Desktop]\r\n"), std::string::npos);
  }
}

TEST_F(RegeditExportTest, ABrokenHiveLeavesNoExportBehind) {
  file("WINDOWS/ombrelix/reg.now", "REGEDIT4\r\n\r\nan export of an earlier run\r\n");
  // SYSTEM.DAT stays sound, so the fault only appears once one hive has already been read.
  file("WINDOWS/USER.DAT", "CREG, cut short");
  run("start /w c:\\windows\\regedit -e c:\\windows\\ombrelix\\reg.now");
  ASSERT_EQ(screen_.size(), 1u);
  EXPECT_NE(screen_.front().find("USER.DAT"), std::string::npos) << screen_.front();
  EXPECT_FALSE(exists("WINDOWS/ombrelix/reg.now"));
  // Counting the whole folder also catches a partial file left under some other name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_ / "WINDOWS" / "ombrelix"),
                          std::filesystem::directory_iterator()),
            0);
}

TEST_F(RegeditExportTest, HiveFaultsNameTheFileAsDriveCShowsIt) {
  struct Case {
    const char* file;
    const char* bytes;
    const char* message;
  };
  // USER.DAT first: SYSTEM.DAT is read first, so its fault would hide the other.
  for (const Case& fault : {
           Case{"WINDOWS/USER.DAT", "", "C:\\WINDOWS\\USER.DAT is not a registry file"},
           Case{"WINDOWS/SYSTEM.DAT", "not a hive",
                "C:\\WINDOWS\\SYSTEM.DAT is not a registry file"},
       }) {
    // The damage adds up: in the second pass USER.DAT is still empty, yet the message must name
    // SYSTEM.DAT.
    file(fault.file, fault.bytes);
    screen_.clear();
    run("start /w c:\\windows\\regedit -e c:\\windows\\ombrelix\\reg.now");
    EXPECT_EQ(screen_, std::vector<std::string>{fault.message});
    // The message must use the DOS path and not reveal the host folder behind the drive.
    EXPECT_EQ(screen_.front().find(temp_.path().string()), std::string::npos);
  }
}

TEST_F(RegeditExportTest, MissingHivesLeaveNoExportEither) {
  std::filesystem::remove(temp_ / "WINDOWS" / "SYSTEM.DAT");
  run("start /w c:\\windows\\regedit -e c:\\windows\\ombrelix\\reg.now");
  EXPECT_EQ(screen_.size(), 1u);
  EXPECT_FALSE(exists("WINDOWS/ombrelix/reg.now"));
}

TEST_F(RegeditExportTest, OtherFormsAreRefused) {
  struct Case {
    const char* line;
    const char* message;
  };
  // Too few arguments, one too many and an unknown switch are regedit's errors; start without a
  // program is refused as a bad command instead.
  for (const Case& refused : {
           Case{"start /w c:\\windows\\regedit", "Invalid parameter"},
           Case{"start /w c:\\windows\\regedit -e", "Invalid parameter"},
           Case{"start /w c:\\windows\\regedit -e c:\\out.reg HKEY_USERS", "Invalid parameter"},
           Case{"start /w c:\\windows\\regedit -x c:\\out.reg", "Invalid parameter"},
           Case{"start /w", "Bad command or file name"},
       }) {
    screen_.clear();
    run(refused.line);
    EXPECT_EQ(screen_, std::vector<std::string>{refused.message}) << refused.line;
  }
  EXPECT_FALSE(exists("out.reg"));
}

}  // namespace
}  // namespace ombrelix::platform::command
