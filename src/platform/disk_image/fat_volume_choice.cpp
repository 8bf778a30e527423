/*
 * Reads the first sector of a disk and picks a volume from it: the whole disk is tried first, then
 * the primary partition entries in table order. Each candidate offset goes through volume_at,
 * which asks command::FatDisk whether a volume is there. The search ends in a FatVolumeChoice or
 * in an ImageRefusal whose text tells the cases apart.
 */
#include "platform/disk_image/fat_volume_choice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/command/fat_disk.h"
#include "platform/cp437.h"
#include "platform/disk_image/image_refusal.h"
#include "platform/unique_fd.h"

namespace ombrelix::platform::disk_image {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSectorSize = 512;
// Four entries of 16 bytes from here end at 446 + 64 = 510, where the two signature bytes begin.
constexpr std::size_t kPartitionTable = 446;
constexpr std::size_t kPartitionEntrySize = 16;
constexpr int kPrimaryPartitions = 4;

// The partition types DOS and Windows 9x give a FAT volume, hidden ones included.
bool is_fat_type(std::uint8_t type) {
  switch (type) {
    case 0x01:  // FAT12
    case 0x04:  // FAT16 below 32 MB
    case 0x06:  // FAT16
    case 0x0B:  // FAT32
    case 0x0C:  // FAT32, LBA
    case 0x0E:  // FAT16, LBA
    case 0x11:
    case 0x14:
    case 0x16:
    case 0x1B:
    case 0x1C:
    case 0x1E:
      return true;
    default:
      return false;
  }
}

std::uint32_t little_endian_32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

// Seeking to the end also works for a block device, for which stat gives no size. A failed seek
// gives 0, which makes a FAT partition with any sectors look past the end.
std::uint64_t disk_size(int fd) {
  const off_t end = ::lseek(fd, 0, SEEK_END);
  return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

std::optional<FatVolumeChoice> volume_at(const fs::path& disk, int partition,
                                         std::uint64_t offset) {
  const std::optional<command::FatDisk> volume = command::FatDisk::of_file(disk, offset);
  if (!volume)
    return std::nullopt;
  FatVolumeChoice choice;
  choice.partition = partition;
  choice.offset = offset;
  choice.fat_bits = volume->fat_bits();
  if (const std::optional<std::string> label = volume->label())
    choice.label = cp437_line_to_utf8(*label);
  return choice;
}

}  // namespace

FatVolumeChoice choose_fat_volume(const fs::path& disk, std::string_view image_name) {
  const std::string name(image_name);
  UniqueFd fd(::open(disk.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.is_open())
    throw ImageRefusal("cannot read " + name + ": " + std::strerror(errno));
  std::array<std::uint8_t, kSectorSize> first{};
  if (::pread(fd.get(), first.data(), first.size(), 0) != static_cast<ssize_t>(first.size()))
    throw ImageRefusal(name + " is too short to hold a disk");
  // This comes before the signature check because a FAT boot sector may end in 55 AA too, so those
  // bytes cannot tell it from a partition table.
  if (std::optional<FatVolumeChoice> whole = volume_at(disk, 0, 0))
    return *whole;
  if (first[510] != 0x55 || first[511] != 0xAA)
    throw ImageRefusal(name + " has neither a partition table nor a FAT volume");
  const std::uint64_t size = disk_size(fd.get());
  bool unformatted_fat_partition = false;
  for (int number = 1; number <= kPrimaryPartitions; ++number) {
    // Entry 2, for example, starts at 446 + 16 = 462. Byte 4 holds the type, bytes 8-11 the first
    // sector and bytes 12-15 the number of sectors.
    const std::uint8_t* entry = &first[kPartitionTable + (number - 1) * kPartitionEntrySize];
    const std::uint64_t start = little_endian_32(entry + 8);
    const std::uint64_t sectors = little_endian_32(entry + 12);
    if (!is_fat_type(entry[4]) || sectors == 0)
      continue;
    // Both numbers were widened to 64 bits, so neither the sum nor the product wraps. A start of
    // 63 with 2048 sectors ends at 2111 * 512 = 1080832 bytes.
    if ((start + sectors) * kSectorSize > size)
      throw ImageRefusal("partition " + std::to_string(number) + " of " + name +
                         " goes past the end of the disk: the image is damaged or cut short");
    if (std::optional<FatVolumeChoice> choice = volume_at(disk, number, start * kSectorSize))
      return *choice;
    // Not an error yet: a later partition may still hold a volume. The flag only selects the
    // message if none does.
    unformatted_fat_partition = true;
  }
  if (unformatted_fat_partition)
    throw ImageRefusal(name +
                       " has a FAT partition without a FAT volume in it (damaged, or "
                       "never formatted)");
  throw ImageRefusal(name +
                     " has no FAT partition (Windows 95 and 98 are installed on FAT16 "
                     "or FAT32)");
}

std::string describe_choice(const FatVolumeChoice& choice, std::string_view image_name) {
  // run_request in guest_init.cpp cuts these first six characters off for its mount error, so a
  // change here must be made there as well.
  std::string line = "C: is ";
  line += choice.partition == 0 ? "the whole of "
                                : "partition " + std::to_string(choice.partition) + " of ";
  line += image_name;
  line += ", FAT" + std::to_string(choice.fat_bits);
  line += choice.label.empty() ? ", no label" : ", label " + choice.label;
  return line;
}

}  // namespace ombrelix::platform::disk_image
