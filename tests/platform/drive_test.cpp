/*
 * Exercises the mapping between DOS paths on drive C: and host paths in both directions, with a
 * real temporary folder as the drive root. The fixture lays down WINDOWS, WINDOWS/System and
 * WINDOWS/win.ini, and single tests add other spellings or links to that tree. Links are followed
 * only while they stay on the drive. The tests with competing spellings need a case-sensitive host
 * file system.
 */
#include "platform/drive.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "support/temp_folder.h"

namespace ombrelix::platform {
namespace {

namespace fs = std::filesystem;

class DriveResolveTest : public ::testing::Test {
 protected:
  DriveResolveTest() : drive_(temp_.path()) {
    fs::create_directories(temp_ / "WINDOWS" / "System");
    temp_.write("WINDOWS/win.ini", "[windows]");
  }
  // Declared ahead of drive_, because members are initialised in this order and drive_ is built
  // from temp_.path().
  TempFolder temp_;
  Drive drive_;
};

TEST_F(DriveResolveTest, ComponentsMatchWithoutRegardToCase) {
  struct Case {
    const char* dos_path;
    const char* host_path;
  };
  // Names that exist take the spelling on disk; missing ones keep the spelling given, as Reg.Now
  // does. Going up stops at the root: two folders down and four up leave the root itself, which
  // has no win.ini, so the name comes back as typed.
  for (const Case& expected : {
           Case{"c:\\windows\\win.ini", "WINDOWS/win.ini"},
           Case{"C:\\WINDOWS\\WIN.INI", "WINDOWS/win.ini"},
           Case{"c:\\windows\\\\system", "WINDOWS/System"},
           Case{"c:\\windows\\ombrelix\\Reg.Now", "WINDOWS/ombrelix/Reg.Now"},
           Case{"c:\\windows\\system\\..\\..\\..\\..\\win.ini", "win.ini"},
           Case{"c:\\.\\windows\\.\\win.ini", "WINDOWS/win.ini"},
       }) {
    EXPECT_EQ(drive_.resolve(expected.dos_path), temp_.path() / expected.host_path)
        << expected.dos_path;
  }
  EXPECT_EQ(drive_.resolve("c:\\"), temp_.path());
}

TEST_F(DriveResolveTest, HostPathsAreShownAsDriveCShowsThem) {
  struct Case {
    fs::path host_path;
    const char* shown;
  };
  // A host path outside the root is shown by its file name alone. The last case shares the root's
  // leading characters but lies in a sibling folder, so a plain text prefix test would take it for
  // a path on the drive.
  for (const Case& expected : {
           Case{temp_ / "WINDOWS/SYSTEM.DAT", "C:\\WINDOWS\\SYSTEM.DAT"},
           Case{temp_ / "WINDOWS/ombrelix/win.dir", "C:\\WINDOWS\\ombrelix\\win.dir"},
           Case{temp_ / "WINDOWS/System/", "C:\\WINDOWS\\System"},
           Case{temp_ / "WINDOWS/./System/../win.ini", "C:\\WINDOWS\\win.ini"},
           Case{temp_.path(), "C:\\"},
           Case{temp_.path() / "", "C:\\"},
           Case{"/elsewhere/on/the/host/SYSTEM.DAT", "SYSTEM.DAT"},
           Case{temp_.path().string() + "-other/file.txt", "file.txt"},
       }) {
    EXPECT_EQ(drive_.dos_path_of(expected.host_path), expected.shown) << expected.host_path;
  }
  EXPECT_EQ(drive_.dos_path_of(drive_.resolve("c:\\windows\\WIN.INI")), "C:\\WINDOWS\\win.ini");
}

TEST(DriveDosPathTest, ARelativeDriveRootIsShownTheSameWay) {
  TempFolder temp;
  fs::create_directories(temp / "drive/WINDOWS");
  const fs::path before = fs::current_path();
  fs::current_path(temp.path());
  const Drive drive(fs::path("drive") / "");
  const std::string shown = drive.dos_path_of(drive.resolve("c:\\windows\\user.dat"));
  // The current folder belongs to the whole process, so it is put back once the relative root has
  // been used, before temp is destroyed.
  fs::current_path(before);
  EXPECT_EQ(shown, "C:\\WINDOWS\\user.dat");
}

TEST_F(DriveResolveTest, AnExactMatchWinsOverAFoldedOne) {
  temp_.write("WINDOWS/WIN.INI", "upper");
  EXPECT_EQ(drive_.resolve("c:\\windows\\WIN.INI"), temp_ / "WINDOWS/WIN.INI");
  EXPECT_EQ(drive_.resolve("c:\\windows\\win.ini"), temp_ / "WINDOWS/win.ini");
}

// Without an exact match, the upper-case spelling wins over the others, whatever the folder's
// order of them.
TEST_F(DriveResolveTest, TheUpperCaseSpellingWinsOverOtherFoldedOnes) {
  for (const char* name : {"Win.Ini", "wIN.iNI", "WIN.INI", "WIn.inI"})
    temp_.write(std::string("WINDOWS/") + name, name);
  EXPECT_EQ(drive_.resolve("c:\\windows\\win.INI"), temp_ / "WINDOWS/WIN.INI");
  fs::remove(temp_ / "WINDOWS/WIN.INI");
  // With the upper-case file gone, four folded spellings remain, the fixture's win.ini among them.
  // No winner is fixed, so the checks ask only for an existing file in WINDOWS.
  const fs::path folded = drive_.resolve("c:\\windows\\win.INI");
  EXPECT_EQ(folded.parent_path(), temp_ / "WINDOWS");
  EXPECT_TRUE(fs::exists(folded));
}

TEST_F(DriveResolveTest, LinksLeadingOffTheDriveAreRefused) {
  TempFolder outside;
  outside.write("secret.txt", "x");
  fs::create_directory_symlink(outside.path(), temp_ / "WINDOWS" / "away");
  fs::create_symlink(outside / "secret.txt", temp_ / "WINDOWS" / "secret.lnk");
  fs::create_symlink(outside / "not-yet.txt", temp_ / "WINDOWS" / "dangling.lnk");
  // Counted from WINDOWS/System, the three steps up reach WINDOWS, the root and then the folder
  // above it, so this relative link leaves the drive too.
  fs::create_symlink("../../..", temp_ / "WINDOWS" / "System" / "up");
  for (const char* dos_path :
       {"c:\\windows\\away", "c:\\windows\\AWAY\\secret.txt", "c:\\windows\\away\\missing.txt",
        "c:\\windows\\secret.lnk", "c:\\windows\\dangling.lnk", "c:\\windows\\system\\up\\x"}) {
    try {
      drive_.resolve(dos_path);
      ADD_FAILURE() << dos_path << " resolved";
    } catch (const Error& error) {
      EXPECT_EQ(error.number(), kPathFileAccessError) << dos_path;
    }
  }
}

TEST_F(DriveResolveTest, LinksWithinTheDriveAreFollowed) {
  fs::create_directory_symlink("System", temp_ / "WINDOWS" / "sys");
  fs::create_symlink("../win.ini", temp_ / "WINDOWS" / "System" / "win.lnk");
  // The answer keeps the links' own names, sys and win.lnk, instead of the places they lead to.
  EXPECT_EQ(drive_.resolve("c:\\windows\\SYS\\win.lnk"), temp_ / "WINDOWS/sys/win.lnk");
}

TEST_F(DriveResolveTest, ADriveReachedThroughALinkIsItselfNoEscape) {
  TempFolder elsewhere;
  fs::create_directory_symlink(temp_.path(), elsewhere / "drive");
  const Drive linked(elsewhere / "drive");
  EXPECT_TRUE(linked.has_windows_folder());
  EXPECT_EQ(linked.resolve("c:\\windows\\win.ini"), elsewhere / "drive" / "WINDOWS/win.ini");
}

TEST_F(DriveResolveTest, WindowsFolderBehindAnEscapingLinkDoesNotCount) {
  TempFolder other;
  fs::create_directory(other / "WINDOWS");
  const Drive drive(other / "C");
  fs::create_directory(other / "C");
  fs::create_directory_symlink(other / "WINDOWS", other / "C" / "WINDOWS");
  EXPECT_FALSE(drive.has_windows_folder());
}

}  // namespace
}  // namespace ombrelix::platform
