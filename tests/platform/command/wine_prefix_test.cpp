/*
 * Tests how a drive C: that lies in a Wine prefix behaves, through Drive alone and through
 * commands run by the interpreter. The fixture owns a prefix on disk, and each test edits its
 * registry files or folders and then looks at the result. Covered are the recognition of a prefix,
 * the version ver shows, the registry export, and the folder that C:\WINDOWS\SYSTEM leads to. The
 * order of edits within a test matters, since later checks build on the files left by earlier
 * ones.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/command/interpreter.h"
#include "platform/drive.h"
#include "support/crlf_files.h"
#include "support/wine_prefix_files.h"

namespace ombrelix::platform::command {
namespace {

namespace fs = std::filesystem;

class WinePrefixTest : public ::testing::Test {
 protected:
  // Builds a new Drive and Interpreter for every call, so nothing they hold carries over and each
  // call meets the prefix files as they are at that moment. The callback copies each piece of
  // text, because a view need not outlive the call.
  std::vector<std::string> run(std::string_view line) {
    const Drive drive(prefix_.drive_c());
    Interpreter interpreter(drive);
    std::vector<std::string> screen;
    interpreter.run(line, [&](std::string_view text) { screen.emplace_back(text); });
    return screen;
  }
  // The version is the second line, after an empty one. at() throws when there is no second line,
  // so a silent ver fails the test instead of reading past the end.
  std::string ver() { return run("ver").at(1); }

  testing::WinePrefixFiles prefix_;
};

TEST_F(WinePrefixTest, ADriveIsAWinePrefixWhenTheFolderAboveHoldsSystemReg) {
  EXPECT_EQ(Drive(prefix_.drive_c()).wine_prefix(), prefix_.prefix());
  // Joining an empty path adds a trailing slash. The plain parent of such a path is drive_c
  // itself, not the prefix, so the slash has to be allowed for.
  EXPECT_EQ(Drive(prefix_.drive_c() / "").wine_prefix(), prefix_.prefix());
  // Wine's own way in: dosdevices/c: links to ../drive_c.
  fs::create_directory(prefix_.prefix() / "dosdevices");
  // The link's target is relative to dosdevices. The parent of the path as written is dosdevices,
  // which has no system.reg, so the prefix is found only by following the link.
  fs::create_directory_symlink("../drive_c", prefix_.prefix() / "dosdevices" / "c:");
  EXPECT_EQ(Drive(prefix_.prefix() / "dosdevices" / "c:").wine_prefix(), prefix_.prefix());

  // The folder above windows is drive_c, which holds no system.reg, so a folder deeper in the
  // prefix is not taken for its drive.
  EXPECT_EQ(Drive(prefix_.drive_c() / "windows").wine_prefix(), std::nullopt);
  fs::remove(prefix_.prefix() / "system.reg");
  EXPECT_EQ(Drive(prefix_.drive_c()).wine_prefix(), std::nullopt);
  // A folder named system.reg does not count: it has to be a file.
  fs::create_directory(prefix_.prefix() / "system.reg");
  EXPECT_EQ(Drive(prefix_.drive_c()).wine_prefix(), std::nullopt);
}

TEST_F(WinePrefixTest, VerShowsTheVersionWineApplies) {
  // Each run of four backslashes here is two in the file, which is how Wine's registry files write
  // one separator.
  constexpr const char* kNt61 =
      "[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion] 1\n"
      "\"CurrentBuildNumber\"=\"7601\"\n\"CurrentVersion\"=\"6.1\"\n";
  // A null user_version stands for a user.reg that names no version, which leaves the choice to
  // the values in system.reg.
  struct Case {
    const char* user_version;
    std::string system;
    const char* text;
  };
  // The first cases all keep 6.1.7601 in system.reg, so any other result must come from user.reg.
  // In the 19045 case the major number 0x0a and minor number 0 win over the CurrentVersion text
  // 6.3, giving 10.0.19045.
  for (const Case& expected : {
           Case{"win95", kNt61, "Windows 95. [Version 4.00.950]"},
           Case{"win98", kNt61, "Windows 98 [Version 4.10.2222]"},
           Case{"winme", kNt61, "Windows Millennium [Version 4.90.3000]"},
           Case{"win10", kNt61, "Microsoft Windows [Version 10.0.18362]"},
           Case{"nt40", kNt61, "Microsoft Windows [Version 4.0.1381]"},
           // Wine takes its version names exactly; any other text leaves the choice to the
           // registry's own version values.
           Case{"Win98", kNt61, "Microsoft Windows [Version 6.1.7601]"},
           Case{"win11", kNt61, "Microsoft Windows [Version 6.1.7601]"},
           Case{nullptr,
                "[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion] 1\n"
                "\"CurrentMajorVersionNumber\"=dword:0000000a\n"
                "\"CurrentMinorVersionNumber\"=dword:00000000\n"
                "\"CurrentBuildNumber\"=\"19045\"\n\"CurrentVersion\"=\"6.3\"\n",
                "Microsoft Windows [Version 10.0.19045]"},
           Case{nullptr,
                "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion] 1\n"
                "\"VersionNumber\"=\"4.10.1998\"\n",
                "Windows 98 [Version 4.10.1998]"},
           // A Version under HKEY_LOCAL_MACHINE\Software\Wine is not one Wine reads.
           Case{nullptr, "[Software\\\\Wine] 1\n\"Version\"=\"win98\"\n",
                "Microsoft Windows [Version 6.1.7601]"},
       }) {
    prefix_.system(expected.system);
    prefix_.user(expected.user_version == nullptr
                     ? ""
                     : std::string("[Software\\\\Wine] 1\n\"Version\"=\"") + expected.user_version +
                           "\"\n");
    EXPECT_EQ(ver(), expected.text) << (expected.user_version ? expected.user_version : "-");
  }
  // A damaged user.reg counts as one without a version.
  fs::remove(prefix_.prefix() / "user.reg");
  // system.reg is still that of the last case, without any Windows version values, so this is the
  // version given when neither file settles it.
  EXPECT_EQ(ver(), "Microsoft Windows [Version 6.1.7601]");
}

TEST_F(WinePrefixTest, TheExportIsTakenFromWinesFiles) {
  prefix_.user("[Software\\\\Wine] 1\n\"Version\"=\"win98\"\n");
  // A successful export prints nothing; its only result is the file read next.
  EXPECT_TRUE(run("start /w c:\\windows\\regedit -e c:\\windows\\reg.now").empty());
  const std::string text = testing::read_bytes(prefix_.drive_c() / "windows" / "reg.now");
  EXPECT_TRUE(text.starts_with("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE]\r\n\r\n[HKEY_USERS]\r\n"));
  // The file's Software\Wine key belongs to the user, so the export lists it below that user's SID
  // in HKEY_USERS.
  EXPECT_NE(text.find("[HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software\\Wine]\r\n"
                      "\"Version\"=\"win98\"\r\n"),
            std::string::npos);
}

// C:\WINDOWS\SYSTEM is where Wine lets 32-bit programs find their system folder:
// syswow64 where the prefix is 64-bit, system32 where it is 32-bit (no syswow64); every
// other path, and every drive that is not a prefix, keeps its own folder.
TEST_F(WinePrefixTest, TheWindowsSystemFolderIsWhereWineLeadsThirtyTwoBitPrograms) {
  // Both system32 and system exist from the start, so the result for C:\WINDOWS\SYSTEM cannot come
  // from system being absent.
  const fs::path windows = prefix_.drive_c() / "windows";
  fs::create_directories(windows / "system32");
  fs::create_directories(windows / "system");
  struct Case {
    const char* dos_path;
    const char* in_64_bit;  // below windows; the 32-bit prefix gives system32 for syswow64
  };
  // The third path has a doubled backslash, a dot and an x\.. pair, which must all be folded away
  // before the folder is compared. The systemx and c:\system cases show that only the whole name
  // directly below windows counts.
  const std::vector<Case> cases = {
      {"c:\\windows\\system", "syswow64"},
      {"C:\\WINDOWS\\SYSTEM\\OMBR.DLL", "syswow64/OMBR.DLL"},
      {"c:\\windows\\\\System\\.\\x\\..\\y.dll", "syswow64/y.dll"},
      {"c:\\windows\\system32", "system32"},
      {"c:\\windows\\system\\..\\win.ini", "win.ini"},
      {"c:\\windows\\systemx", "systemx"},
      {"c:\\system", "../system"},
  };
  // Makes its own Drive, so that each call sees whether syswow64 exists at that time. For the
  // 32-bit prefix the first eight characters are swapped: syswow64/OMBR.DLL becomes
  // system32/OMBR.DLL. Normalizing turns windows/../system into the system folder next to windows.
  const auto expect_all = [&](const char* wow64_folder, const char* arch) {
    const Drive drive(prefix_.drive_c());
    for (const Case& expected : cases) {
      std::string host = expected.in_64_bit;
      if (host.starts_with("syswow64"))
        host.replace(0, 8, wow64_folder);
      EXPECT_EQ(drive.resolve(expected.dos_path), (windows / host).lexically_normal())
          << arch << ": " << expected.dos_path;
    }
  };
  fs::create_directories(windows / "syswow64");
  expect_all("syswow64", "64-bit prefix");
  // remove() deletes a folder only when it is empty, which holds here because resolving a path
  // creates nothing.
  fs::remove(windows / "syswow64");
  expect_all("system32", "32-bit prefix");

  fs::remove(prefix_.prefix() / "system.reg");
  EXPECT_EQ(Drive(prefix_.drive_c()).resolve("c:\\windows\\system"), windows / "system")
      << "no prefix";
}

TEST_F(WinePrefixTest, DirAndCopyReachTheWindowsSystemFolderWineGivesThirtyTwoBitPrograms) {
  const fs::path wow64 = prefix_.drive_c() / "windows" / "syswow64";
  fs::create_directories(wow64);
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // copy reads them.
  std::ofstream(wow64 / "version.dll") << "MZ";
  run("copy c:\\windows\\system\\version.dll c:\\windows\\system\\ombrtest.dll > nul");
  EXPECT_TRUE(fs::exists(wow64 / "ombrtest.dll"));
  run("dir c:\\windows\\system > c:\\windows\\winsys.dir");
  const std::string listing = testing::read_bytes(prefix_.drive_c() / "windows" / "winsys.dir");
  // Names are listed in upper case with the first part padded to eight characters before the
  // blank: VERSION has seven, hence two blanks before DLL.
  EXPECT_NE(listing.find("\r\nOMBRTEST DLL "), std::string::npos) << listing;
  EXPECT_NE(listing.find("\r\nVERSION  DLL "), std::string::npos) << listing;
}

// The second line of user.reg opens a key without closing it, and the message must give that line
// number. It must not contain the host path of the prefix. The export from before must be gone
// too, or it could pass for the result of this run, so the windows folder has to end up empty.
TEST_F(WinePrefixTest, ADamagedFileIsNamedAsDriveCShowsItAndLeavesNoExport) {
  std::ofstream(prefix_.drive_c() / "windows" / "reg.now") << "an export of an earlier run";
  std::ofstream(prefix_.prefix() / "user.reg") << "WINE REGISTRY Version 2\n[cut";
  const std::vector<std::string> screen =
      run("start /w c:\\windows\\regedit -e c:\\windows\\reg.now");
  ASSERT_EQ(screen.size(), 1u);
  EXPECT_TRUE(screen.front().starts_with("user.reg is damaged: line 2: ")) << screen.front();
  EXPECT_EQ(screen.front().find(prefix_.prefix().string()), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(prefix_.drive_c() / "windows"),
                          fs::directory_iterator()),
            0);
}

}  // namespace
}  // namespace ombrelix::platform::command
