#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace ombrelix::platform::command {

// What the Linux FAT driver keeps to itself, read from the volume's own sectors: the label
// that DOS shows (the volume entry of the root folder) and the times of a folder's "." and
// ".." entries, which FAT stores as entries of their own. The sectors are read from the
// mounted block device or, for a loop device, from its image file, whichever the user may
// read; the volume is taken only when its serial number is the one the driver reports.

struct DotEntryTimes {
  std::tm dot{};
  std::tm dot_dot{};
};

class FatDisk {
 public:
  // The volume holding the mounted folder; nullopt when no readable source holds it.
  static std::optional<FatDisk> of_mounted_folder(const std::filesystem::path& folder,
                                                  std::uint32_t serial);
  // The volume in a file (or device) from byte `offset` on; nullopt when it is no FAT volume.
  static std::optional<FatDisk> of_file(const std::filesystem::path& file, std::uint64_t offset);

  FatDisk(FatDisk&&) noexcept = default;
  FatDisk& operator=(FatDisk&&) = delete;
  FatDisk(const FatDisk&) = delete;
  FatDisk& operator=(const FatDisk&) = delete;
  ~FatDisk() = default;

  std::uint32_t serial() const { return serial_; }
  // 12, 16 or 32, by the count of clusters as DOS decides it.
  int fat_bits() const { return layout_.fat_bits; }
  // The root folder's volume entry, blanks at its end removed; nullopt when it has none.
  std::optional<std::string> label() const;
  // The "." and ".." entries of the folder reached from the root through these short names
  // ("WINDOWS", "PROGRA~1", "NAME.EXT"); nullopt for the root or when a name is not found.
  std::optional<DotEntryTimes> dot_entry_times(const std::vector<std::string>& short_names) const;

 private:
  struct Layout {
    std::uint32_t bytes_per_sector = 0;
    std::uint32_t sectors_per_cluster = 0;
    std::uint64_t fat_start = 0;     // bytes from the volume's start
    std::uint64_t root_start = 0;    // FAT12/16: the fixed root folder
    std::uint32_t root_entries = 0;  // FAT12/16
    std::uint64_t data_start = 0;    // cluster 2
    std::uint32_t cluster_count = 0;
    std::uint32_t root_cluster = 0;  // FAT32
    int fat_bits = 0;
  };
  using Entry = std::array<std::uint8_t, 32>;

  FatDisk(int fd, std::uint64_t offset, const Layout& layout, std::uint32_t serial);
  bool read_at(std::uint64_t position, void* bytes, std::size_t count) const;
  std::optional<std::uint32_t> next_cluster(std::uint32_t cluster) const;
  // The entries of a folder up to its end mark; first_cluster 0 is the root.
  std::vector<Entry> folder_entries(std::uint32_t first_cluster) const;

  UniqueFd fd_;
  std::uint64_t offset_;
  Layout layout_;
  std::uint32_t serial_;
};

}  // namespace ombrelix::platform::command
