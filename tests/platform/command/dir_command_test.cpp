/*
 * Runs the dir command against a temporary folder that plays drive C and checks the text it
 * produces. Most tests redirect the listing into a separate folder, read that file back as lines
 * and compare header, entries and footers by position. Times are set explicitly and the time zone
 * is fixed to UTC, so that whole lines can be compared.
 */
#include <sys/xattr.h>

#include <algorithm>
#include <cstdlib>

#include "platform/command/drive_fixture.h"

namespace ombrelix::platform::command {
namespace {

// Dates are shown in local time; the expectations are written for UTC.
class DirTest : public DriveTest {
 protected:
  void SetUp() override {
    // Copied into a string before setenv, which may invalidate the pointer that getenv returned.
    if (const char* zone = std::getenv("TZ"))
      saved_zone_ = zone;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // Listings are written in here, so the output file neither shows up in the folder being listed
    // nor changes the root's modification time.
    std::filesystem::create_directory(temp_ / "OUT");
  }
  void TearDown() override {
    // A TZ that was not set is removed again rather than set to empty, since the two can mean
    // different zones.
    if (saved_zone_) {
      ::setenv("TZ", saved_zone_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

  // The listing written to a file in a folder of its own, split into lines at CR LF.
  std::vector<std::string> listing(std::string_view folder) {
    // The command names the folder in lower case although it was created as OUT, so this also
    // relies on names being matched without regard to case.
    run("dir " + std::string(folder) + " > c:\\out\\listing.txt");
    const std::string text = read("OUT/listing.txt");
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The start moves past each CR LF: "a\r\nb\r\n" takes it to 3 and then to 6, the size of the
    // text. A last line without an ending would not be collected, and the check after the loop
    // catches that.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
    return lines;
  }

  // Empty when TZ was not set before the test.
  std::optional<std::string> saved_zone_;
};

TEST_F(DirTest, ListsASubfolderInTheWindowsLayout) {
  std::filesystem::create_directory(temp_ / "WINDOWS" / "SYSTEM");
  set_time(temp_ / "WINDOWS" / "SYSTEM", kSomeTime);
  file("WINDOWS/win.ini", std::string(1234, 'x'));
  file("WINDOWS/Long File Name.txt", "");
  file("WINDOWS/EXPLORER.EXE", std::string(1000000, 'e'));
  // Folder times are set after the files are made, because creating an entry updates its folder's
  // time. The offsets tell the dot entries apart: "." shows 2:01p from this folder and ".." shows
  // 2:02p from its parent.
  set_time(temp_ / "WINDOWS", kSomeTime + 60);
  set_time(temp_.path(), kSomeTime + 120);

  const std::vector<std::string> lines = listing("c:\\windows");
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " Volume in drive C has no label");
  EXPECT_EQ(lines[2], " Directory of C:\\WINDOWS");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], ".              <DIR>        04-30-95  2:01p .");
  EXPECT_EQ(lines[5], "..             <DIR>        04-30-95  2:02p ..");
  // The entries come in the host's order; compare them as a set.
  std::vector<std::string> entries(lines.begin() + 6, lines.end() - 2);
  // Six lines come before the entries (four of header and two dot entries) and two footers after
  // them.
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{
                         "EXPLORER EXE     1,000,000  04-30-95  2:00p EXPLORER.EXE",
                         "LONGFI~1 TXT             0  04-30-95  2:00p Long File Name.txt",
                         "SYSTEM         <DIR>        04-30-95  2:00p SYSTEM",
                         "WIN      INI         1,234  04-30-95  2:00p win.ini",
                     }));
  // The bytes are 1,234 + 0 + 1,000,000. The folder count below takes in "." and ".." beside
  // SYSTEM.
  EXPECT_EQ(lines[lines.size() - 2], "         3 file(s)      1,001,234 bytes");
  EXPECT_EQ(lines.back().substr(0, 17), "         3 dir(s)");
  // The free space varies with the host, so the columns of the number are skipped and only the
  // text around it is compared.
  EXPECT_EQ(lines.back().substr(33), " bytes free");
}

TEST_F(DirTest, RootHasNoDotEntriesAndShowsLongFolderNames) {
  std::filesystem::create_directory(temp_ / "Program Files");
  set_time(temp_ / "Program Files", kSomeTime);
  set_time(temp_ / "WINDOWS", kSomeTime);
  const std::vector<std::string> lines = listing("C:\\");
  EXPECT_EQ(lines[2], " Directory of C:\\");
  // The root has no dot entries, so its entries begin right after the four header lines.
  std::vector<std::string> entries(lines.begin() + 4, lines.end() - 2);
  std::sort(entries.begin(), entries.end());
  // OUT sorts first and its time was never set, so its line is counted but not compared.
  ASSERT_EQ(entries.size(), 3u) << "OUT holds the listing";
  EXPECT_EQ(entries[1], "PROGRA~1       <DIR>        04-30-95  2:00p Program Files");
  EXPECT_EQ(entries[2], "WINDOWS        <DIR>        04-30-95  2:00p WINDOWS");
}

TEST_F(DirTest, PathShownWithShortNamesInUpperCaseAndLongNamesAsTheyAre) {
  std::filesystem::create_directories(temp_ / "Program Files" / "system");
  // The typed case does not matter: "program files" is shown as it is stored, while the stored
  // "system" fits a short name and is shown as SYSTEM.
  for (const auto& [folder, shown] :
       {std::pair{"\"c:\\program files\\SYSTEM\"", " Directory of C:\\Program Files\\SYSTEM"},
        std::pair{"c:\\windows\\.", " Directory of C:\\WINDOWS"}}) {
    const std::vector<std::string> lines = listing(folder);
    ASSERT_GE(lines.size(), 3u) << folder;
    EXPECT_EQ(lines[2], shown);
  }
}

TEST_F(DirTest, OddNamesInCodePage437) {
  file("WINDOWS/caf\xC3\xA9 menu.txt", "1");  // e acute exists in code page 437
  file("WINDOWS/\xE2\x82\xAC.txt", "22");     // the euro sign does not
  file("WINDOWS/a.b.c.d", "333");
  file("WINDOWS/lower.dll", "4444");
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // escape before it.
  file(
      "WINDOWS/a\xC0\xAF"
      "b.txt",
      "55555");  // "/" in an overlong form
  std::vector<std::string> lines = listing("c:\\windows");
  std::vector<std::string> entries(lines.begin() + 6, lines.end() - 2);
  std::sort(entries.begin(), entries.end());
  // A character without a code page 437 form becomes "?" in the long name and "_" in the short
  // one, and the overlong form counts as two such characters. The e acute is 0x82 in the long name
  // and its capital 0x90 in the short one. Of several dots only the last starts the extension, so
  // a.b.c.d gives ABC~1 and D.
  EXPECT_EQ(entries, (std::vector<std::string>{
                         "ABC~1    D               3  04-30-95  2:00p a.b.c.d",
                         "A__B~1   TXT             5  04-30-95  2:00p a??b.txt",
                         "CAF\x90"
                         "ME~1 TXT             1  04-30-95  2:00p caf\x82 menu.txt",
                         "LOWER    DLL             4  04-30-95  2:00p lower.dll",
                         "_~1      TXT             2  04-30-95  2:00p ?.txt",
                     }));
}

TEST_F(DirTest, UnchangedFolderGivesTheSameBytesEveryTime) {
  for (int i = 0; i < 30; ++i)
    file("WINDOWS/Some Long Name " + std::to_string(i) + ".dll", "x");
  file("WINDOWS/SYSTEM.INI", "[boot]");
  std::vector<std::string> first = listing("c:\\windows");
  std::vector<std::string> second = listing("c:\\windows");
  // Only the free space may change: the listings themselves take some of it.
  first.pop_back();
  // The free space is the last line, so removing one line from each listing is enough.
  second.pop_back();
  EXPECT_EQ(first, second);
  // Only five letters are compared because a tail such as ~10 takes three of the eight characters
  // of a short name.
  EXPECT_EQ(std::count_if(first.begin(), first.end(),
                          [](const std::string& line) { return line.starts_with("SOMEL"); }),
            30);
}

TEST_F(DirTest, HiddenAndSystemFilesLeftOutWhereTheHostKeepsDosAttributes) {
  const auto system_dat = file("WINDOWS/SYSTEM.DAT", "CREG");
  const auto archive = file("WINDOWS/README.TXT", "read me");
  const std::string hidden_system = "0x27";
  // 0x27 combines the read-only, hidden, system and archive bits. This value is stored with its
  // terminating NUL and the archive-only one below without it, so both forms have to be
  // understood.
  if (::setxattr(system_dat.c_str(), "user.DOSATTRIB", hidden_system.c_str(),
                 hidden_system.size() + 1, 0) != 0) {
    GTEST_SKIP() << "the temporary folder keeps no user extended attributes";
  }
  const std::string archive_only = "0x20";
  ::setxattr(archive.c_str(), "user.DOSATTRIB", archive_only.c_str(), archive_only.size(), 0);
  const std::string text = [&] {
    run("dir c:\\windows > c:\\listing.txt");
    return read("listing.txt");
  }();
  EXPECT_EQ(text.find("SYSTEM   DAT"), std::string::npos);
  EXPECT_NE(text.find("README   TXT"), std::string::npos);
  // The hidden file must be missing from the count as well as from the entries.
  EXPECT_NE(text.find("         1 file(s)"), std::string::npos);
}

TEST_F(DirTest, MissingFolderOrPatternListsNothing) {
  for (const char* line : {"dir c:\\nowhere", "dir c:\\windows\\*.exe", "dir c:\\windows /w"}) {
    // Cleared for each command, so that the count below covers the messages of that command alone.
    screen_.clear();
    run(std::string(line) + " > c:\\listing.txt");
    // The redirection still creates the file, but it stays empty: the message goes to the screen.
    EXPECT_EQ(read("listing.txt"), "") << line;
    EXPECT_EQ(screen_.size(), 1u) << line;
  }
  // Still holds the message of the last command in the loop, with the switch in upper case.
  EXPECT_EQ(screen_.front(), "Invalid switch - /W");
}

TEST_F(DirTest, WithoutRedirectionTheListingGoesToTheScreen) {
  run("dir c:\\windows");
  ASSERT_GE(screen_.size(), 7u);
  EXPECT_EQ(screen_[2], " Directory of C:\\WINDOWS");
}

}  // namespace
}  // namespace ombrelix::platform::command
