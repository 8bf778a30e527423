#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ombrelix::platform::disk_image {

// The FAT volume that stands for drive C: on a disk.
struct FatVolumeChoice {
  int partition = 0;  // 1-4: a primary partition of the MBR; 0: the whole disk
  std::uint64_t offset = 0;
  int fat_bits = 0;   // 12, 16 or 32
  std::string label;  // UTF-8, blanks at its end removed; empty for a volume without one
};

// What DOS makes drive C: of the disk in `disk` (an image file or a block device): the
// first primary partition of a FAT type that holds a FAT volume, or the whole disk when its
// first sector is a FAT boot sector itself. Raises ImageRefusal, naming `image_name`, for a
// disk without such a volume, or one whose table points past its end.
FatVolumeChoice choose_fat_volume(const std::filesystem::path& disk, std::string_view image_name);

// The line that says what is used: "C: is partition 1 of win98.vdi, FAT32, label WIN98SE".
std::string describe_choice(const FatVolumeChoice& choice, std::string_view image_name);

}  // namespace ombrelix::platform::disk_image
