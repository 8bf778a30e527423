#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace ombrelix::tools::disk_image {

// Disk images of a Windows 9x machine for the tests and the benchmarks: a FAT volume made by
// mkfs.vfat and filled by mtools (no kernel, no root), in an MBR at sector 63 as DOS
// partitions a disk, and converted by qemu-img to the formats of virtual machines.

struct FatImageLayout {
  int fat_bits = 32;                // 16 or 32
  std::uint32_t kilobytes = 65536;  // the volume's size
  bool partition_table = true;      // an MBR with the volume as partition 1; else the bare volume
  std::string label = "WIN98SE";
};

// Whether the tools are here (mkfs.vfat, mcopy, mattrib; qemu-img for the conversions).
bool can_make_fat_images();
bool can_convert_images();

// The raw image of `drive` (a folder) in `image`, its hives and COMMAND.COM hidden and
// system as on a real installation. Throws std::runtime_error with the tool's words.
void make_fat_image(const std::filesystem::path& drive, const std::filesystem::path& image,
                    const FatImageLayout& layout);

// The raw image `raw` as `image` in QEMU's format `qemu_format` ("qcow2", "vdi", "vmdk",
// "vpc" for VHD; "raw" copies).
void convert_image(const std::filesystem::path& raw, const std::filesystem::path& image,
                   const std::string& qemu_format);

// The bare volume of a raw image made by make_fat_image (for fsck.fat and mtools).
void extract_volume(const std::filesystem::path& raw, const std::filesystem::path& volume,
                    const FatImageLayout& layout);

// A shell command's exit status and what it printed (standard error with it).
struct ShellResult {
  int status = -1;
  std::string output;
};
ShellResult shell(const std::string& command);

// A path in single quotes for the shell.
std::string quoted(const std::filesystem::path& path);

}  // namespace ombrelix::tools::disk_image
