#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/creg_layout.h"

namespace ombrelix::platform::registry {

using creg::kNoLink;

// A key record of the key tree. Links count from the start of the key area, as the file does.
struct KeyRecord {
  std::uint32_t link = kNoLink;  // where this record sits
  std::uint32_t first_child = kNoLink;
  std::uint32_t next_sibling = kNoLink;
  std::uint16_t id = 0xFFFF;
  std::uint16_t block = 0xFFFF;
};

// A value as stored: data bytes unconverted, strings possibly without (or with) their NUL.
struct StoredValue {
  std::uint32_t type = 0;
  std::string_view name;
  std::string_view data;
};

// A key's name and values, pointing into the image.
struct KeyContents {
  std::string_view name;
  std::vector<StoredValue> values;
};

// A whole Windows 9x registry file (CREG) in memory. Loading checks the header, the key
// tree's header and that the data blocks tile the file to its end (from the file's headers
// alone, before the file is read), and indexes every key
// entry by (block, id) so that each key's entry is found in logarithmic time. Records and
// entries are checked when read. Every fault throws HiveError naming the file.
class HiveImage {
 public:
  // Every offset of the format is 32 bits wide: no hive is larger.
  static constexpr std::size_t kLargestHive = 0xFFFFFFFF;

  static HiveImage load(const std::filesystem::path& file, std::string shown_as);
  static HiveImage from_bytes(std::string bytes, std::string shown_as);

  std::uint32_t root_link() const { return root_link_; }
  std::size_t file_size() const { return bytes_.size(); }
  std::size_t key_area_size() const { return key_area_size_; }

  // The record at link, already checked to lie in the key area. Its own links are checked
  // here, so that a fault names the record that holds the bad link.
  KeyRecord key_record(std::uint32_t link) const;
  // Fills contents with the record's name and values. The root may have no entry.
  void read_contents(const KeyRecord& record, KeyContents& contents) const;

  [[noreturn]] void damaged(const std::string& fault) const;
  std::size_t record_file_offset(std::uint32_t link) const { return creg::kKeyAreaStart + link; }

 private:
  // What the file header says, checked against the file's size.
  struct Layout {
    std::size_t key_area_size = 0;
    std::uint32_t root_link = 0;
    std::size_t declared_blocks = 0;
  };
  using ReadAt = std::function<std::string(std::size_t at, std::size_t count)>;
  using OnBlock = std::function<void(std::size_t start, std::size_t end, std::size_t number)>;

  HiveImage(std::string bytes, std::string shown_as);
  static Layout check_header(std::string_view head, std::size_t file_size,
                             const std::string& shown_as);
  // Checks that the data blocks tile the file to its end, as many as the header says,
  // reading only their headers.
  static void check_blocks(const Layout& layout, std::size_t file_size, const ReadAt& read_at,
                           const std::string& shown_as, const OnBlock& on_block = {});
  [[noreturn]] static void damaged(const std::string& shown_as, const std::string& fault);
  void index_entries(std::size_t block_start, std::size_t block_end, std::size_t number);
  bool record_fits(std::uint32_t link) const;
  void check_link(std::uint32_t link, std::size_t holder_offset) const;
  std::size_t entry_offset(const KeyRecord& record) const;

  std::uint32_t u32(std::size_t at) const;
  std::uint16_t u16(std::size_t at) const;

  std::string bytes_;
  std::string shown_as_;
  std::size_t key_area_size_ = 0;
  std::uint32_t root_link_ = 0;
  // (block << 48) | (id << 32) | entry offset, sorted: the first entry of an id in a block
  // comes first, which is the one Windows finds when it searches the block.
  std::vector<std::uint64_t> entries_;
  // Where each data block's entries start in entries_, and one more for the end.
  std::vector<std::size_t> block_starts_;
};

}  // namespace ombrelix::platform::registry
