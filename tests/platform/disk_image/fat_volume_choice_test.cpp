// Which volume of a disk is drive C:, on images made by mkfs.vfat, with partition tables
// changed byte by byte where a case needs it.
#include "platform/disk_image/fat_volume_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "disk_image/fat_image.h"
#include "platform/disk_image/image_refusal.h"
#include "support/case_names.h"
#include "support/temp_folder.h"

namespace ombrelix::platform::disk_image {
namespace {

namespace fs = std::filesystem;
namespace images = tools::disk_image;

constexpr std::size_t kFirstEntry = 446;
constexpr std::size_t kEntrySize = 16;

// Overwrites bytes of a file in place.
void patch(const fs::path& file, std::size_t at, const std::string& bytes) {
  // Opening for both reading and writing keeps the rest of the file; opening for output alone
  // would empty it.
  std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
  io.seekp(static_cast<std::streamoff>(at));
  io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The result always has count bytes; any that the file does not hold stay zero.
std::string read_at(const fs::path& file, std::size_t at, std::size_t count) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(at));
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  return bytes;
}

// A Linux partition in front of the FAT one: entry 1 moves to entry 2.
void put_linux_partition_first(const fs::path& image) {
  // The FAT entry has to be copied before the first slot is overwritten below, or it would be
  // lost.
  patch(image, kFirstEntry + kEntrySize, read_at(image, kFirstEntry, kEntrySize));
  std::string linux_entry(kEntrySize, '\0');
  // Byte 4 of an entry is the partition type. Bytes 8 and 12 are the low bytes of the start sector
  // and the sector count, both small enough to need no other byte. Sector 1 plus 62 sectors ends
  // right before sector 63, where the FAT partition begins.
  linux_entry[4] = '\x83';
  linux_entry[8] = 1;    // sector 1
  linux_entry[12] = 62;  // to the FAT partition's start
  patch(image, kFirstEntry, linux_entry);
}

// A disk to make and the choice expected from it. A null change leaves the image as made, and
// partition 0 means that the volume fills the whole disk without a partition table.
struct ChoiceCase {
  std::string name;
  images::FatImageLayout layout;
  std::function<void(const fs::path&)> change;
  int partition;
  int fat_bits;
  std::string label;
};

class DiskFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so no test goes on without the
    // tools that make its image.
    if (!images::can_make_fat_images())
      GTEST_SKIP() << "mkfs.vfat or mtools is missing (Debian packages dosfstools, mtools)";
    fs::create_directories(temp_ / "drive" / "WINDOWS");
    std::ofstream(temp_ / "drive" / "WINDOWS" / "WIN.INI") << "[windows]\r\n";
  }
  // Each call writes the same file name in the test's own folder, so a second image in one test
  // would take the place of the first.
  fs::path make(const images::FatImageLayout& layout) {
    const fs::path image = temp_ / "disk.img";
    images::make_fat_image(temp_ / "drive", image, layout);
    return image;
  }

  TempFolder temp_;
};

class FatVolumeChoiceTest : public DiskFixture, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(FatVolumeChoiceTest, TakesTheVolumeDosMakesDriveC) {
  const ChoiceCase& c = GetParam();
  const fs::path image = make(c.layout);
  // Calling an empty std::function throws, so cases without a change are passed over.
  if (c.change)
    c.change(image);
  const FatVolumeChoice choice = choose_fat_volume(image, "disk.img");
  EXPECT_EQ(choice.partition, c.partition);
  // The partition starts at sector 63, so its offset is 63 * 512 = 32256 bytes. This holds after
  // the Linux partition case as well, since there the entry moves but the volume does not.
  EXPECT_EQ(choice.offset, c.partition == 0 ? 0u : 63u * 512);
  EXPECT_EQ(choice.fat_bits, c.fat_bits);
  EXPECT_EQ(choice.label, c.label);
}

INSTANTIATE_TEST_SUITE_P(
    Disks, FatVolumeChoiceTest,
    ::testing::Values(
        ChoiceCase{"Fat32Partition", {32, 65536, true, "WIN98SE"}, nullptr, 1, 32, "WIN98SE"},
        ChoiceCase{"Fat16Partition", {16, 32768, true, "WIN95"}, nullptr, 1, 16, "WIN95"},
        ChoiceCase{"WholeDiskVolume", {16, 32768, false, "FLOPPYC"}, nullptr, 0, 16, "FLOPPYC"},
        ChoiceCase{"NoLabel", {32, 65536, true, ""}, nullptr, 1, 32, ""},
        ChoiceCase{"AfterALinuxPartition",
                   {32, 65536, true, "WIN98SE"},
                   put_linux_partition_first,
                   2,
                   32,
                   "WIN98SE"}),
    testing::NameOfCase());

// An image that must be refused, with the full text of the refusal. Unlike in ChoiceCase, the
// change must be set, as the test calls it without checking.
struct RefusalCase {
  std::string name;
  std::function<void(const fs::path&)> change;
  std::string why;
};

class FatVolumeRefusalTest : public DiskFixture,
                             public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(FatVolumeRefusalTest, NamesTheImageAndWhatIsWrong) {
  const fs::path image = make({32, 65536, true, "WIN98SE"});
  GetParam().change(image);
  try {
    // The name given differs from the file's own, disk.img, so the message shows that it uses the
    // given name and not the path. An exception of another type is not caught here and fails the
    // test.
    choose_fat_volume(image, "win98.img");
    FAIL() << "taken";
  } catch (const ImageRefusal& refusal) {
    EXPECT_EQ(std::string(refusal.what()), GetParam().why);
  }
}

// Each change breaks one thing in an otherwise good disk. Cutting the file short leaves the table
// with the old partition length, now past the end. Zeroing sector 63 removes the volume's boot
// sector while the table still calls it FAT. Zeroing bytes 510 and 511 removes the signature that
// marks a partition table.
INSTANTIATE_TEST_SUITE_P(
    Disks, FatVolumeRefusalTest,
    ::testing::Values(
        RefusalCase{"OnlyALinuxPartition",
                    [](const fs::path& image) { patch(image, kFirstEntry + 4, "\x83"); },
                    "win98.img has no FAT partition (Windows 95 and 98 are installed on FAT16 "
                    "or FAT32)"},
        RefusalCase{"CutShort",
                    [](const fs::path& image) { fs::resize_file(image, 20 * 1024 * 1024); },
                    "partition 1 of win98.img goes past the end of the disk: the image is "
                    "damaged or cut short"},
        RefusalCase{"NeverFormatted",
                    [](const fs::path& image) { patch(image, 63 * 512, std::string(512, '\0')); },
                    "win98.img has a FAT partition without a FAT volume in it (damaged, or "
                    "never formatted)"},
        RefusalCase{"NoTableNoVolume",
                    [](const fs::path& image) { patch(image, 510, std::string(2, '\0')); },
                    "win98.img has neither a partition table nor a FAT volume"},
        RefusalCase{"Empty", [](const fs::path& image) { fs::resize_file(image, 0); },
                    "win98.img is too short to hold a disk"}),
    testing::NameOfCase());

TEST(ChoiceDescriptionTest, SaysWhichVolumeOfWhichImage) {
  // The byte offset, 32256, is left out of the text. Partition 0 reads as the whole of the image,
  // and an empty label as no label.
  EXPECT_EQ(describe_choice({1, 32256, 32, "WIN98SE"}, "win98.vdi"),
            "C: is partition 1 of win98.vdi, FAT32, label WIN98SE");
  EXPECT_EQ(describe_choice({0, 0, 16, ""}, "c.img"), "C: is the whole of c.img, FAT16, no label");
}

}  // namespace
}  // namespace ombrelix::platform::disk_image
