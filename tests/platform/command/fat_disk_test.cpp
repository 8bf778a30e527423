// The FAT reader on images made by mkfs.vfat and filled by mtools, without a mount: the label
// and the "." and ".." times that mdir shows, and damaged volumes that must not mislead it.
#include "platform/command/fat_disk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace ombrelix::platform::command {
namespace {

namespace fs = std::filesystem;

// Runs the command with its output dropped and returns the status of std::system, 0 for success.
// The longer PATH stands directly before the command, so in a chain with && it holds for the first
// command alone.
int shell(const std::string& command) {
  return std::system(("{ PATH=$PATH:/usr/sbin:/sbin " + command + "; } > /dev/null 2>&1").c_str());
}

bool have_tools() {
  return shell("command -v mkfs.vfat && command -v mmd && command -v mlabel") == 0;
}

// tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print as "2026-12". The fields have
// fixed widths, which lets the tests cut the text by position.
std::string text_of(const std::tm& time) {
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.tm_year + 1900,
                time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  return text;
}

struct VolumeCase {
  const char* name;
  const char* mkfs_options;
  // The size of the image in blocks of 1024 bytes, as mkfs.vfat takes it: 16 * 1024 is 16 MB.
  int kilobytes;
};

class FatDiskTest : public ::testing::TestWithParam<VolumeCase> {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so no test has to ask for the tools again.
    if (!have_tools())
      GTEST_SKIP() << "mkfs.vfat or mtools is missing (Debian packages dosfstools, mtools)";
  }
  // A volume with C:\WINDOWS\SYSTEM; mtools dates the entries in local time, so both its
  // writing and its reading run at UTC.
  void make_volume(const std::string& label_option) {
    // The option -C creates the image file itself, and -i fixes the volume number that the label
    // test expects back from serial().
    ASSERT_EQ(
        shell("mkfs.vfat -C " + std::string(GetParam().mkfs_options) + " " + label_option +
              " -i 2B1F10E6 '" + image_.string() + "' " + std::to_string(GetParam().kilobytes)),
        0);
    // In mtools "::" is the root of the image given with -i. WINDOWS comes first because SYSTEM is
    // made inside it.
    ASSERT_EQ(shell("TZ=UTC MTOOLS_SKIP_CHECK=1 mmd -i '" + image_.string() +
                    "' ::/WINDOWS ::/WINDOWS/SYSTEM"),
              0);
  }
  // What mdir says of an entry ("." or ".."), as "yyyy-mm-dd hh:mm".
  std::string mdir_time(const std::string& folder, const std::string& entry) {
    const std::string command =
        "TZ=UTC MTOOLS_SKIP_CHECK=1 mdir -i '" + image_.string() + "' " + folder + " 2>/dev/null";
    std::string listing;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, pipe)) {
        const std::string text = line;
        // The blank after the entry name keeps "." from matching the line of "..", and the match
        // must be at the start of the line. What follows the five characters of "<DIR>" is the
        // date and time.
        if (text.rfind(entry + " ", 0) == 0 && text.find("<DIR>") != std::string::npos)
          listing = text.substr(text.find("<DIR>") + 5);
      }
      ::pclose(pipe);
    }
    // "     2026-12-24   3:34 " to "2026-12-24 03:34"
    const std::size_t date = listing.find_first_not_of(' ');
    // An entry that was not found gives an empty text, which equals no real time, so the
    // comparison in the test fails instead of passing by chance.
    if (date == std::string::npos)
      return "";
    // The date takes 10 characters; the rest is trimmed at both ends, and an hour of one digit, as
    // in "3:34", gets a zero in front to match text_of.
    std::string time = listing.substr(date + 10);
    time.erase(0, time.find_first_not_of(' '));
    time.erase(time.find_last_not_of(" \n") + 1);
    if (time.size() == 4)
      time = "0" + time;
    return listing.substr(date, 10) + " " + time;
  }

  // Must stay before image_, whose initial value is built from this folder's path.
  platform::TempFolder temp_;
  fs::path image_ = temp_.path() / "fat.img";
};

TEST_P(FatDiskTest, ReadsTheLabelAndTheDotEntriesAsMdirShowsThem) {
  make_volume("-n WIN98SE");
  const auto disk = FatDisk::of_file(image_, 0);
  ASSERT_TRUE(disk);
  EXPECT_EQ(disk->serial(), 0x2B1F10E6u);
  EXPECT_EQ(disk->label(), "WIN98SE");
  // The second path is in lower case while the folders were made in upper case, so the look-up has
  // to ignore case.
  for (const std::vector<std::string>& path :
       {std::vector<std::string>{"WINDOWS"}, std::vector<std::string>{"windows", "system"}}) {
    const auto times = disk->dot_entry_times(path);
    ASSERT_TRUE(times) << path.back();
    const std::string folder = path.size() == 1 ? "::/WINDOWS" : "::/WINDOWS/SYSTEM";
    // mdir shows no seconds, so "2026-12-24 03:34:10" is cut to its first 16 characters,
    // "2026-12-24 03:34".
    EXPECT_EQ(text_of(times->dot).substr(0, 16), mdir_time(folder, "."));
    EXPECT_EQ(text_of(times->dot_dot).substr(0, 16), mdir_time(folder, ".."));
  }
  EXPECT_FALSE(disk->dot_entry_times({})) << "the root has no dot entries";
  EXPECT_FALSE(disk->dot_entry_times({"NOSUCH"}));
}

TEST_P(FatDiskTest, AVolumeWithoutLabelHasNone) {
  make_volume("");
  const auto disk = FatDisk::of_file(image_, 0);
  ASSERT_TRUE(disk);
  // No label is nullopt, not an empty text.
  EXPECT_EQ(disk->label(), std::nullopt);
}

TEST_P(FatDiskTest, DamagedVolumesMisleadNothing) {
  make_volume("-n WIN98SE");
  std::fstream image(image_, std::ios::in | std::ios::out | std::ios::binary);
  char boot[512];
  image.read(boot, sizeof boot);
  // Both boot sector fields have their low byte first: 0x00 0x02 is 512. The casts keep a byte of
  // 0x80 or more from turning negative where char is signed. The first FAT begins right behind the
  // reserved sectors, so 32 of them at 512 bytes put it at 16384.
  const int reserved = std::uint8_t(boot[14]) | std::uint8_t(boot[15]) << 8;
  const int bytes_per_sector = std::uint8_t(boot[11]) | std::uint8_t(boot[12]) << 8;
  const std::streamoff fat_start = std::streamoff(reserved) * bytes_per_sector;
  // Every FAT entry pointing at cluster 2: every folder's chain is a loop.
  image.seekp(fat_start + 8);
  const std::string loops(4096, '\x02');
  image.write(loops.data(), static_cast<std::streamsize>(loops.size()));
  // Closing writes out what the stream still buffers; the reader opened next would otherwise see
  // the old bytes.
  image.close();
  const auto looped = FatDisk::of_file(image_, 0);
  ASSERT_TRUE(looped);
  EXPECT_EQ(looped->label(), "WIN98SE");
  (void)looped->dot_entry_times({"WINDOWS", "SYSTEM"});  // ends, whatever it finds

  // Cut short right behind the first sectors of the FAT: no root folder is left to read.
  fs::resize_file(image_, fat_start + 512);
  // The boot sector is still whole, so the volume opens; only what lay behind the cut is reported
  // as absent.
  const auto cut = FatDisk::of_file(image_, 0);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->label(), std::nullopt);
  EXPECT_EQ(cut->dot_entry_times({"WINDOWS", "SYSTEM"}), std::nullopt);
  // 100 bytes are less than one boot sector, so here the opening itself is refused.
  fs::resize_file(image_, 100);
  EXPECT_FALSE(FatDisk::of_file(image_, 0));
  EXPECT_FALSE(FatDisk::of_file(temp_.path() / "missing.img", 0));
  // Long enough for a boot sector, but with zero in all its fields, such as the sector size.
  std::ofstream(temp_.path() / "zeros.img", std::ios::binary) << std::string(4096, '\0');
  EXPECT_FALSE(FatDisk::of_file(temp_.path() / "zeros.img", 0));
}

INSTANTIATE_TEST_SUITE_P(Volumes, FatDiskTest,
                         ::testing::Values(VolumeCase{"Fat12", "-F 12", 1440},
                                           VolumeCase{"Fat16", "-F 16", 16 * 1024},
                                           VolumeCase{"Fat32", "-F 32", 64 * 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ombrelix::platform::command
