/*
 * Checks the pure formatting behind a directory listing: entry lines, footers, the serial number
 * line and digit grouping. Expected lines are written out in full, so a field that moves by one
 * column fails the comparison.
 */
#include "platform/command/dir_format.h"

#include <gtest/gtest.h>

#include "support/case_names.h"

namespace ombrelix::platform::command {
namespace {

// Converts calendar values to the offsets of std::tm, where years count from 1900 and months from
// 0: April 1995 becomes 95 and 3. The year 1850 becomes -50, which is where the "--50" in the last
// entry case comes from.
std::tm at(int year, int month, int day, int hour, int minute) {
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  return when;
}

// The entry's fields are short name, long name, folder flag, size and time. The long name also
// names the test case, so it has to differ between cases.
struct LineCase {
  ListingEntry entry;
  const char* line;
};

class EntryLineTest : public ::testing::TestWithParam<LineCase> {};

// The cases also cover the turns of the 12-hour clock: 0:05 is 12:05a, 12:59 is 12:59p and 14:00
// is 2:00p.
TEST_P(EntryLineTest, PutsEveryFieldInItsColumns) {
  EXPECT_EQ(entry_line(GetParam().entry), GetParam().line);
}

//                                              1         2         3         4
//                                     1234567890123456789012345678901234567890123456
INSTANTIATE_TEST_SUITE_P(
    Entries, EntryLineTest,
    ::testing::Values(
        LineCase{{"ACC2NME.EXE", "ACC2NME.EXE", false, 21947, at(1995, 4, 30, 14, 0)},
                 "ACC2NME  EXE        21,947  04-30-95  2:00p ACC2NME.EXE"},
        LineCase{{"SERVERKB.EXE", "SERVERKB.EXE", false, 1435839, at(1995, 4, 30, 14, 0)},
                 "SERVERKB EXE     1,435,839  04-30-95  2:00p SERVERKB.EXE"},
        // Seven digits reach column 18, inside the listing key (columns 1-19).
        LineCase{{"BIG.DLL", "big.dll", false, 1000000, at(1997, 1, 13, 9, 52)},
                 "BIG      DLL     1,000,000  01-13-97  9:52a big.dll"},
        // Ten digits start in column 14.
        LineCase{{"HUGE.DAT", "huge.dat", false, 1234567890, at(2000, 1, 3, 0, 5)},
                 "HUGE     DAT 1,234,567,890  01-03-00 12:05a huge.dat"},
        LineCase{{"EMPTY", "empty", false, 0, at(1998, 12, 31, 12, 59)},
                 "EMPTY                    0  12-31-98 12:59p empty"},
        LineCase{{"LONGFI~1.TXT", "Long File Name.txt", false, 99, at(1999, 6, 1, 23, 1)},
                 "LONGFI~1 TXT            99  06-01-99 11:01p Long File Name.txt"},
        LineCase{{"MMCAT", "MMCAT", true, 0, at(1995, 7, 16, 15, 15)},
                 "MMCAT          <DIR>        07-16-95  3:15p MMCAT"},
        LineCase{{"..", "..", true, 0, at(1996, 6, 15, 15, 22)},
                 "..             <DIR>        06-15-96  3:22p .."},
        // Above 4 GiB, which FAT cannot hold: the size pushes the line to the right.
        LineCase{{"DISK.IMG", "disk.img", false, 123456789012, at(2001, 2, 3, 4, 5)},
                 "DISK     IMG 123,456,789,012  02-03-01  4:05a disk.img"},
        // A year before 1900 has no two digits of its own: it shows as printf shows it.
        LineCase{{"OLD.TXT", "old.txt", false, 1, at(1850, 7, 4, 10, 30)},
                 "OLD      TXT             1  07-04--50 10:30a old.txt"}),
    [](const auto& info) { return testing::case_name(info.param.entry.long_name); });

// "file(s)" is one letter longer than "dir(s)", so its number field is one narrower, 15 columns
// against 16, and both end in column 33.
TEST(FooterTest, CountsEndInColumnTenAndBytesInColumn33) {
  EXPECT_EQ(files_footer(1, 37), "         1 file(s)             37 bytes");
  EXPECT_EQ(files_footer(6, 1823299), "         6 file(s)      1,823,299 bytes");
  EXPECT_EQ(folders_footer(3, 1999896576), "         3 dir(s)   1,999,896,576 bytes free");
  EXPECT_EQ(folders_footer(2, 0), "         2 dir(s)               0 bytes free");
}

// Each half keeps its leading zeros, so 0x00AB000C shows four digits on either side of the dash.
TEST(FooterTest, SerialHighWordFirstInUpperCaseHex) {
  EXPECT_EQ(serial_line(0x391F10E6), " Volume Serial Number is 391F-10E6");
  EXPECT_EQ(serial_line(0x00AB000C), " Volume Serial Number is 00AB-000C");
}

// 999 and 1000 lie on either side of the first comma, and the last value is the largest that 32
// bits hold.
TEST(GroupThousandsTest, CommaEveryThreeDigits) {
  EXPECT_EQ(group_thousands(0), "0");
  EXPECT_EQ(group_thousands(999), "999");
  EXPECT_EQ(group_thousands(1000), "1,000");
  EXPECT_EQ(group_thousands(4294967295u), "4,294,967,295");
}

}  // namespace
}  // namespace ombrelix::platform::command
