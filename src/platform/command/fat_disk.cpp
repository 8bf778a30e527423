/*
 * Reads a FAT12, FAT16 or FAT32 volume straight from its sectors to give its label and the times
 * in a folder's "." and ".." entries. of_mounted_folder finds the device or image behind a mounted
 * folder, and of_file turns the boot sector into a Layout from which later reads compute their
 * byte positions. folder_entries gathers a folder's raw entries by following next_cluster, and
 * label and dot_entry_times search that result. A failed read or an out-of-range cluster ends in
 * nullopt or a shorter list.
 */
#include "platform/command/fat_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <string_view>

#include "platform/cp437.h"

namespace ombrelix::platform::command {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kNameSize = 11;
constexpr std::uint8_t kAttributeVolume = 0x08;
// This value includes the volume bit 0x08, so a search for the label has to rule out long-name
// entries as well as test that bit.
constexpr std::uint8_t kAttributeLongName = 0x0F;
constexpr std::uint8_t kEndMark = 0x00;
constexpr std::uint8_t kDeleted = 0xE5;
constexpr std::uint8_t kDeletedStandIn = 0x05;  // a name that really begins with 0xE5
// The most entries a FAT folder can hold.
constexpr std::size_t kMostEntries = 65536;
// sysfs counts a partition's start in units of 512 bytes, whatever the sector size of the device.
constexpr std::uint64_t kSysfsSectorSize = 512;

std::uint32_t little_endian(const std::uint8_t* bytes, int count) {
  std::uint32_t value = 0;
  // Goes from the highest byte down, so the bytes 00 02 give 0x0200, which is 512. Working by
  // bytes makes the result independent of alignment and the host's byte order.
  for (int i = count - 1; i >= 0; --i)
    value = (value << 8) | bytes[i];
  return value;
}

std::string first_line_of(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

std::optional<std::uint64_t> number_in(const fs::path& file) {
  const std::string text = first_line_of(file);
  // A file that cannot be read has an empty first line and is refused here too, so stoull gets
  // nothing but digits.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoull(text);
}

// "NAME.EXT" as the 11 bytes of a directory entry, in code page 437 and upper case.
std::string entry_name_of(const std::string& short_name) {
  const std::size_t dot = short_name.find('.');
  std::string base = utf8_to_cp437(short_name.substr(0, dot), '_');
  std::string extension =
      dot == std::string::npos ? "" : utf8_to_cp437(short_name.substr(dot + 1), '_');
  // Padding follows the conversion because a UTF-8 character may take several bytes but one in
  // code page 437. "GAME.C" becomes "GAME", four blanks, "C" and two blanks.
  base.resize(8, ' ');
  extension.resize(3, ' ');
  std::string name = base.substr(0, 8) + extension.substr(0, 3);
  for (char& c : name)
    c = cp437_upper(c);
  return name;
}

std::string entry_name_of(const std::array<std::uint8_t, 32>& entry) {
  std::string name(reinterpret_cast<const char*>(entry.data()), kNameSize);
  // 0xE5 in the first byte marks a deleted entry, so a real 0xE5 is stored as 0x05. It is put back
  // so that the name matches one made from a short name.
  if (static_cast<std::uint8_t>(name[0]) == kDeletedStandIn)
    name[0] = static_cast<char>(kDeleted);
  for (char& c : name)
    c = cp437_upper(c);
  return name;
}

// The end mark needs no test here, since folder_entries stops before it.
bool is_live_short_entry(const std::array<std::uint8_t, 32>& entry) {
  return entry[0] != kDeleted && entry[11] != kAttributeLongName &&
         (entry[11] & kAttributeVolume) == 0;
}

// FAT's packed date and time, as the local time it stands for.
std::tm time_of(const std::array<std::uint8_t, 32>& entry) {
  const std::uint32_t time = little_endian(&entry[22], 2);
  const std::uint32_t date = little_endian(&entry[24], 2);
  std::tm shown{};
  // The date holds seven bits of years since 1980, four of month and five of day, while tm_year
  // counts from 1900 and tm_mon from 0. 0x26AF gives year 99, month 4 and day 15: May 15, 1999.
  shown.tm_year = 80 + static_cast<int>(date >> 9);
  shown.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
  shown.tm_mday = static_cast<int>(date & 0x1F);
  shown.tm_hour = static_cast<int>(time >> 11);
  shown.tm_min = static_cast<int>((time >> 5) & 0x3F);
  shown.tm_sec = static_cast<int>(time & 0x1F) * 2;
  return shown;
}

// An entry with no date set has zeros there, which give tm_mon -1 and tm_mday 0 and are refused.
// The day needs no upper test, as five bits end at 31.
bool has_valid_date(const std::tm& shown) {
  return shown.tm_mon >= 0 && shown.tm_mon < 12 && shown.tm_mday >= 1 && shown.tm_hour < 24 &&
         shown.tm_min < 60;
}

struct Source {
  fs::path file;
  // Where the volume begins in the file, in bytes.
  std::uint64_t offset = 0;
};

// Where the sectors of the block device `device` can be read: the device node, then, for a
// loop device or a partition of one, the image file behind it.
std::vector<Source> sources_of(dev_t device) {
  const fs::path block =
      "/sys/dev/block/" + std::to_string(::major(device)) + ":" + std::to_string(::minor(device));
  std::vector<Source> sources;
  std::ifstream uevent(block / "uevent");
  for (std::string line; std::getline(uevent, line);) {
    if (line.rfind("DEVNAME=", 0) == 0)
      sources.push_back({fs::path("/dev") / line.substr(8), 0});
  }
  std::error_code error;
  // Resolves the sysfs link to the device's real folder. A partition's folder lies inside that of
  // its disk, which parent_path below depends on.
  fs::path whole = fs::canonical(block, error);
  if (error)
    return sources;
  std::uint64_t offset = 0;
  if (fs::exists(whole / "partition", error)) {
    const auto start = number_in(whole / "start");
    // Without its start the partition's place in the image is unknown, so only the device node is
    // offered.
    if (!start)
      return sources;
    offset = *start * kSysfsSectorSize;
    whole = whole.parent_path();
  }
  const std::string backing = first_line_of(whole / "loop" / "backing_file");
  const auto loop_offset = number_in(whole / "loop" / "offset");
  // The two offsets add up: a partition starting at sector 2048 of a loop device with offset 0
  // begins at byte 1,048,576 of the image.
  if (!backing.empty() && loop_offset)
    sources.push_back({backing, offset + *loop_offset});
  return sources;
}

}  // namespace

FatDisk::FatDisk(int fd, std::uint64_t offset, const Layout& layout, std::uint32_t serial)
    : fd_(fd), offset_(offset), layout_(layout), serial_(serial) {}

std::optional<FatDisk> FatDisk::of_file(const fs::path& file, std::uint64_t offset) {
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.is_open())
    return std::nullopt;
  std::array<std::uint8_t, 512> boot{};
  if (::pread(fd.get(), boot.data(), boot.size(), static_cast<off_t>(offset)) !=
      static_cast<ssize_t>(boot.size())) {
    return std::nullopt;
  }
  Layout layout;
  layout.bytes_per_sector = little_endian(&boot[11], 2);
  layout.sectors_per_cluster = boot[13];
  const std::uint32_t reserved = little_endian(&boot[14], 2);
  const std::uint32_t fats = boot[16];
  layout.root_entries = little_endian(&boot[17], 2);
  std::uint64_t sectors = little_endian(&boot[19], 2);
  // The 16-bit sector count is zero when the volume uses the 32-bit field instead.
  if (sectors == 0)
    sectors = little_endian(&boot[32], 4);
  std::uint64_t fat_sectors = little_endian(&boot[22], 2);
  // FAT32 leaves the 16-bit FAT size at zero and keeps the size in a 32-bit field.
  const bool fat32_layout = fat_sectors == 0;
  if (fat32_layout)
    fat_sectors = little_endian(&boot[36], 4);
  // has_single_bit is false for zero, so these tests also keep zero from becoming a divisor below.
  const bool sane = boot[510] == 0x55 && boot[511] == 0xAA &&
                    std::has_single_bit(layout.bytes_per_sector) &&
                    layout.bytes_per_sector >= 512 && layout.bytes_per_sector <= 4096 &&
                    std::has_single_bit(layout.sectors_per_cluster) && reserved > 0 && fats > 0 &&
                    fat_sectors > 0;
  // Rounds the fixed root folder up to whole sectors: 512 entries of 32 bytes take 32 sectors of
  // 512. This runs before sane is acted on, so the substitute divisor 1 avoids a division by zero.
  const std::uint64_t root_sectors =
      (layout.root_entries * kEntrySize + layout.bytes_per_sector - 1) /
      (sane ? layout.bytes_per_sector : 1);
  const std::uint64_t first_data_sector = reserved + fats * fat_sectors + root_sectors;
  // The subtraction below is unsigned and would wrap if the data area began at or past the
  // volume's end.
  if (!sane || sectors <= first_data_sector) {
    return std::nullopt;
  }
  const std::uint64_t clusters = (sectors - first_data_sector) / layout.sectors_per_cluster;
  // The cap keeps cluster_count + 2 at or below 0x0FFFFFF7, so FAT32's bad-cluster and end marks
  // fail the range test in next_cluster.
  layout.cluster_count = static_cast<std::uint32_t>(std::min<std::uint64_t>(clusters, 0x0FFFFFF5));
  // The cluster count alone decides the FAT width. A floppy with 2880 sectors, 33 of them before
  // the data, and one sector per cluster has 2847 clusters and so is FAT12.
  layout.fat_bits = clusters < 4085 ? 12 : clusters < 65525 ? 16 : 32;
  layout.fat_start = std::uint64_t{reserved} * layout.bytes_per_sector;
  layout.root_start = (reserved + fats * fat_sectors) * layout.bytes_per_sector;
  layout.data_start = first_data_sector * layout.bytes_per_sector;
  layout.root_cluster = layout.fat_bits == 32 ? little_endian(&boot[44], 4) : 0;
  // FAT32 has extra boot sector fields ahead of the serial number, which moves it from byte 39 to
  // 67.
  const std::uint32_t serial = little_endian(&boot[layout.fat_bits == 32 ? 67 : 39], 4);
  // release hands the descriptor over to the FatDisk; on the earlier returns it stays with fd.
  return FatDisk(fd.release(), offset, layout, serial);
}

std::optional<FatDisk> FatDisk::of_mounted_folder(const fs::path& folder, std::uint32_t serial) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0)
    return std::nullopt;
  for (const Source& source : sources_of(status.st_dev)) {
    std::optional<FatDisk> disk = of_file(source.file, source.offset);
    // A source may open and still hold another volume, so it is accepted only when its serial
    // number is the one expected.
    if (disk && disk->serial() == serial)
      return disk;
  }
  return std::nullopt;
}

// Positions count from the start of the volume, and offset_ moves them to its place in the file. A
// short read counts as a failure.
bool FatDisk::read_at(std::uint64_t position, void* bytes, std::size_t count) const {
  return ::pread(fd_.get(), bytes, count, static_cast<off_t>(offset_ + position)) ==
         static_cast<ssize_t>(count);
}

std::optional<std::uint32_t> FatDisk::next_cluster(std::uint32_t cluster) const {
  std::array<std::uint8_t, 4> bytes{};
  std::uint32_t next = 0;
  if (layout_.fat_bits == 12) {
    // Entries take a byte and a half, so two neighbours share a byte. Cluster 4 is read at byte 6
    // and uses the low 12 bits; cluster 5 is read at byte 7 and uses the high 12.
    if (!read_at(layout_.fat_start + cluster + cluster / 2, bytes.data(), 2))
      return std::nullopt;
    next = little_endian(bytes.data(), 2);
    next = (cluster & 1) ? next >> 4 : next & 0x0FFF;
  } else if (layout_.fat_bits == 16) {
    if (!read_at(layout_.fat_start + std::uint64_t{cluster} * 2, bytes.data(), 2))
      return std::nullopt;
    next = little_endian(bytes.data(), 2);
  } else {
    if (!read_at(layout_.fat_start + std::uint64_t{cluster} * 4, bytes.data(), 4))
      return std::nullopt;
    // The top four bits of a FAT32 entry are reserved and are not part of the cluster number.
    next = little_endian(bytes.data(), 4) & 0x0FFFFFFF;
  }
  // Clusters are numbered from 2, so the last one is cluster_count + 1.
  if (next < 2 || next >= layout_.cluster_count + 2)
    return std::nullopt;  // end of the chain, a free or bad cluster, or a damaged FAT
  return next;
}

// Deleted and long-name entries stay in the result, so callers must filter them. A read error
// returns what was gathered up to then.
std::vector<FatDisk::Entry> FatDisk::folder_entries(std::uint32_t first_cluster) const {
  std::vector<Entry> entries;
  // Adds the entries of one cluster run of the folder (one cluster, or the fixed root folder of
  // FAT12 and FAT16); false at its end mark or a read error.
  const auto add_entries = [&](std::uint64_t position, std::uint64_t bytes) {
    for (std::uint64_t at = 0; at + kEntrySize <= bytes; at += kEntrySize) {
      Entry entry{};
      if (entries.size() >= kMostEntries || !read_at(position + at, entry.data(), kEntrySize) ||
          entry[0] == kEndMark)
        return false;
      entries.push_back(entry);
    }
    return true;
  };
  // Cluster 0 stands for the root folder. On FAT12 and FAT16 it lies in a fixed area before the
  // data and has no chain to follow.
  if (first_cluster == 0 && layout_.fat_bits != 32) {
    add_entries(layout_.root_start, std::uint64_t{layout_.root_entries} * kEntrySize);
    return entries;
  }
  std::uint32_t cluster = first_cluster == 0 ? layout_.root_cluster : first_cluster;
  const std::uint64_t cluster_bytes =
      std::uint64_t{layout_.sectors_per_cluster} * layout_.bytes_per_sector;
  // A chain longer than the folder can be is a loop in a damaged FAT.
  for (std::size_t walked = 0; walked * cluster_bytes < kMostEntries * kEntrySize; ++walked) {
    // The first number comes from an entry or the boot sector and has not been checked yet; below
    // 2, the unsigned cluster - 2 would wrap.
    if (cluster < 2 || cluster >= layout_.cluster_count + 2 ||
        !add_entries(layout_.data_start + (cluster - 2) * cluster_bytes, cluster_bytes))
      break;
    const auto next = next_cluster(cluster);
    if (!next)
      break;
    cluster = *next;
  }
  return entries;
}

std::optional<std::string> FatDisk::label() const {
  for (const Entry& entry : folder_entries(0)) {
    if (entry[0] == kDeleted || entry[11] == kAttributeLongName ||
        (entry[11] & kAttributeVolume) == 0)
      continue;
    std::string text(reinterpret_cast<const char*>(entry.data()), kNameSize);
    for (char& c : text) {
      if (static_cast<unsigned char>(c) < 0x20)
        c = '?';  // never a control byte on the screen or in a listing
    }
    // For a name of blanks alone, find_last_not_of returns npos, and adding 1 wraps to 0, so
    // everything is erased and the volume has no label.
    text.erase(text.find_last_not_of(' ') + 1);
    if (text.empty())
      return std::nullopt;
    return text;
  }
  return std::nullopt;
}

std::optional<DotEntryTimes> FatDisk::dot_entry_times(
    const std::vector<std::string>& short_names) const {
  // No names means the root folder, which has no "." and ".." entries.
  if (short_names.empty())
    return std::nullopt;
  std::uint32_t cluster = 0;
  // Goes down from the root one name at a time, each folder's start cluster being where the next
  // name is looked up. Bit 0x10 marks a folder, so a file of the same name does not match.
  for (const std::string& short_name : short_names) {
    const std::string wanted = entry_name_of(short_name);
    const std::vector<Entry> entries = folder_entries(cluster);
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
      return is_live_short_entry(entry) && (entry[11] & 0x10) != 0 &&
             entry_name_of(entry) == wanted;
    });
    if (found == entries.end())
      return std::nullopt;
    // The start cluster is stored in two halves: 0x0001 at byte 20 and 0x0005 at byte 26 make
    // 0x00010005. On FAT12 and FAT16 only the low half counts.
    cluster = (little_endian(&(*found)[20], 2) << 16) | little_endian(&(*found)[26], 2);
    if (layout_.fat_bits != 32)
      cluster &= 0xFFFF;
    // folder_entries would take 0 for the root and return the wrong folder's entries.
    if (cluster == 0)
      return std::nullopt;
  }
  const std::vector<Entry> entries = folder_entries(cluster);
  // Checks that the cluster really begins as a subfolder does, before its first two entries are
  // trusted for their times.
  if (entries.size() < 2 || entry_name_of(entries[0]) != ".          " ||
      entry_name_of(entries[1]) != "..         ")
    return std::nullopt;
  DotEntryTimes times{time_of(entries[0]), time_of(entries[1])};
  if (!has_valid_date(times.dot) || !has_valid_date(times.dot_dot))
    return std::nullopt;
  return times;
}

}  // namespace ombrelix::platform::command
