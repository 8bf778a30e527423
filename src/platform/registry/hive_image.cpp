/*
 * Checks the structure of a registry file, indexes its key entries and then answers lookups from
 * memory. load() tests the header and the chain of data blocks with small reads, then reads the
 * whole file and passes it to the constructor, which repeats both checks on the bytes in memory
 * and builds the index while it walks the blocks. A caller then starts at the root link, follows
 * the links that key_record() returns, and passes each record to read_contents() for views into
 * the image, valid no longer than the image itself.
 */
#include "platform/registry/hive_image.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/registry/creg_layout.h"
#include "platform/registry/registry_export.h"

namespace ombrelix::platform::registry {
namespace {

using namespace creg;

std::string hex(std::size_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%zX", n);
  return text;
}

// The low 32 bits stay free for the entry's file offset, so that sorting the plain numbers orders
// by block, then id, then offset. Block 1 with id 2 gives 0x0001000200000000.
std::uint64_t entry_key(std::uint64_t block, std::uint64_t id) {
  return (block << 48) | (id << 32);
}

}  // namespace

HiveImage HiveImage::load(const std::filesystem::path& file, std::string shown_as) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  std::ifstream in(file, std::ios::binary);
  if (error || !in) {
    throw HiveError(shown_as + " cannot be read");
  }
  // The layout is checked from the header and the data block headers alone, so that a file
  // that is no hive, or far too large for one, is refused without being read.
  const auto read_at = [&](std::size_t at, std::size_t count) {
    std::string bytes(count, '\0');
    in.seekg(static_cast<std::streamoff>(at));
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    // A read that meets the end of the file fails but still keeps the bytes that arrived; the
    // checks judge by their number. Clearing the state afterwards lets the next seek and read
    // work.
    bytes.resize(in ? count : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    in.clear();
    return bytes;
  };
  const std::string head = read_at(0, kKeyAreaStart + kKeyTreeHeaderSize);
  const Layout layout = check_header(head, static_cast<std::size_t>(size), shown_as);
  check_blocks(layout, static_cast<std::size_t>(size), read_at, shown_as);
  std::string bytes = read_at(0, static_cast<std::size_t>(size));
  // A file that shrank yields fewer bytes than were measured, and one that grew still has a byte
  // to peek at.
  if (bytes.size() != size || in.peek() != EOF) {
    throw HiveError(shown_as + " changed while it was read");
  }
  return from_bytes(std::move(bytes), std::move(shown_as));
}

HiveImage HiveImage::from_bytes(std::string bytes, std::string shown_as) {
  return HiveImage(std::move(bytes), std::move(shown_as));
}

HiveImage::HiveImage(std::string bytes, std::string shown_as)
    : bytes_(std::move(bytes)), shown_as_(std::move(shown_as)) {
  // Checked here even after load(): from_bytes() comes without any check, and the file may have
  // been rewritten between the small reads and the full one.
  const Layout layout = check_header(bytes_, bytes_.size(), shown_as_);
  key_area_size_ = layout.key_area_size;
  root_link_ = layout.root_link;
  check_blocks(
      layout, bytes_.size(),
      [this](std::size_t at, std::size_t count) { return std::string(bytes_.substr(at, count)); },
      shown_as_,
      [this](std::size_t start, std::size_t end, std::size_t number) {
        index_entries(start, end, number);
      });
  // Windows writes a block's entries in the order of their ids: mostly there is nothing to
  // sort.
  if (!std::is_sorted(entries_.begin(), entries_.end()))
    std::sort(entries_.begin(), entries_.end());
  // One pass over the sorted entries finds each block's first. With three blocks and entries in
  // blocks 0, 0 and 2 the result is 0, 2, 2, 3: an empty block starts where the next one does, and
  // the last number closes the last block.
  block_starts_.reserve(layout.declared_blocks + 1);
  for (std::size_t block = 0, at = 0; block <= layout.declared_blocks; ++block) {
    while (at < entries_.size() && (entries_[at] >> 48) < block)
      ++at;
    block_starts_.push_back(at);
  }
}

void HiveImage::damaged(const std::string& fault) const {
  damaged(shown_as_, fault);
}

void HiveImage::damaged(const std::string& shown_as, const std::string& fault) {
  throw HiveError(shown_as + " is damaged: " + fault);
}

namespace {

// Assembled from the highest byte down, so the host's byte order does not matter: 78 56 34 12
// gives 0x12345678. The caller must have made sure that all four bytes exist.
std::uint32_t u32_of(std::string_view bytes, std::size_t at) {
  std::uint32_t n = 0;
  for (int i = 3; i >= 0; --i) {
    n = (n << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return n;
}

std::uint16_t u16_of(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

}  // namespace

std::uint32_t HiveImage::u32(std::size_t at) const {
  return u32_of(bytes_, at);
}

std::uint16_t HiveImage::u16(std::size_t at) const {
  return u16_of(bytes_, at);
}

HiveImage::Layout HiveImage::check_header(std::string_view head, std::size_t file_size,
                                          const std::string& shown_as) {
  // The signature is tested before the size, so that a file of another kind is reported as such,
  // whatever its length. A head shorter than four bytes simply compares unequal.
  if (head.compare(0, 4, "CREG") != 0) {
    throw HiveError(shown_as + " is not a registry file");
  }
  if (file_size > kLargestHive) {
    throw HiveError(shown_as + " is too large for a registry file");
  }
  // Both lengths count: a read may return less than the measured size promised. The fields below
  // are read without further bounds checks.
  if (file_size < kFileHeaderSize || head.size() < kFileHeaderSize) {
    damaged(shown_as, "the file ends inside its header");
  }
  if (file_size < kKeyAreaStart + kKeyTreeHeaderSize ||
      head.size() < kKeyAreaStart + kKeyTreeHeaderSize) {
    damaged(shown_as, "the file ends before its key tree");
  }
  if (head.compare(kKeyAreaStart, 4, "RGKN") != 0) {
    damaged(shown_as, "no key tree at " + hex(kKeyAreaStart));
  }
  const std::size_t first_block = u32_of(head, kFirstBlockField);
  if (first_block > file_size) {
    damaged(shown_as, "the file ends inside its key tree");
  }
  if (first_block < kKeyAreaStart + kKeyTreeHeaderSize) {
    damaged(shown_as, "the key tree ends before it begins");
  }
  Layout layout;
  layout.key_area_size = first_block - kKeyAreaStart;
  layout.root_link = u32_of(head, kKeyAreaStart + 8);
  layout.declared_blocks = u16_of(head, kBlockCountField);
  const std::uint32_t root = layout.root_link;
  // The comparison with the area's size comes before the subtraction, which would otherwise wrap
  // round. In a key area of 0x100 bytes the last root that fits is 0xE4, 28 bytes before the end.
  const bool root_fits = root >= kKeyTreeHeaderSize && root <= layout.key_area_size &&
                         layout.key_area_size - root >= kKeyRecordSize;
  if (!root_fits || root % 4 != 0) {
    damaged(shown_as, "the key tree's root lies outside it");
  }
  return layout;
}

void HiveImage::check_blocks(const Layout& layout, std::size_t file_size, const ReadAt& read_at,
                             const std::string& shown_as, const OnBlock& on_block) {
  std::size_t at = kKeyAreaStart + layout.key_area_size;
  std::size_t count = 0;
  while (at < file_size) {
    if (file_size - at < kBlockHeaderSize) {
      damaged(shown_as, "the file ends inside data block at " + hex(at));
    }
    const std::string header = read_at(at, 8);
    if (header.size() < 8 || header.compare(0, 4, "RGDB") != 0) {
      damaged(shown_as, "no data block at " + hex(at));
    }
    const std::size_t size = u32_of(header, 4);
    // The lower limit also keeps the walk moving: a size of 0 would visit the same block for ever.
    if (size < kBlockHeaderSize) {
      damaged(shown_as, "data block at " + hex(at) + " has a bad size");
    }
    if (size > file_size - at) {
      damaged(shown_as, "the file ends inside data block at " + hex(at));
    }
    // Called only once the block's bounds are known to lie in the file, so the callback may read
    // anywhere between them.
    if (on_block) {
      on_block(at, at + size, count);
    }
    at += size;
    ++count;
  }
  // The declared count is a 16-bit field, so a file that passes has no block number too wide for
  // entry_key(). The constructor also sizes block_starts_ by this count.
  if (count != layout.declared_blocks) {
    damaged(shown_as, "header says " + std::to_string(layout.declared_blocks) +
                          " data blocks, file has " + std::to_string(count));
  }
}

void HiveImage::index_entries(std::size_t block_start, std::size_t block_end, std::size_t number) {
  for (std::size_t at = block_start + kBlockHeaderSize; at < block_end;) {
    if (block_end - at < kKeyEntryHeaderSize) {
      damaged("key entry at " + hex(at) + " runs past its data block");
    }
    const std::size_t size = u32(at);
    if (size < kKeyEntryHeaderSize) {
      damaged("key entry at " + hex(at) + " has a bad size");
    }
    if (size > block_end - at) {
      damaged("key entry at " + hex(at) + " runs past its data block");
    }
    const std::uint16_t id = u16(at + 4);
    // A free entry is left out of the index, but its size still leads to the entry behind it.
    if (id != kNoId) {
      // The offset cannot spill into the id bits, because check_header() refuses files larger than
      // kLargestHive.
      entries_.push_back(entry_key(number, id) | at);
    }
    at += size;
  }
}

bool HiveImage::record_fits(std::uint32_t link) const {
  return link >= kKeyTreeHeaderSize && link <= key_area_size_ &&
         key_area_size_ - link >= kKeyRecordSize;
}

void HiveImage::check_link(std::uint32_t link, std::size_t holder_offset) const {
  if (link == kNoLink) {
    return;
  }
  if (!record_fits(link)) {
    damaged("key record at " + hex(holder_offset) + " links outside the key area");
  }
  if (link % 4 != 0) {
    damaged("key record at " + hex(holder_offset) + " has a misaligned link");
  }
}

// The record itself is read unchecked: link must be the root link or one taken from a record this
// method returned, other than kNoLink.
KeyRecord HiveImage::key_record(std::uint32_t link) const {
  const std::size_t at = record_file_offset(link);
  KeyRecord record{link, u32(at + 16), u32(at + 20), u16(at + 24), u16(at + 26)};
  check_link(record.first_child, at);
  check_link(record.next_sibling, at);
  return record;
}

// Returns 0 when there is no such entry. No real entry can have that offset, since the file header
// stands there.
std::size_t HiveImage::entry_offset(const KeyRecord& record) const {
  if (std::size_t{record.block} + 1 >= block_starts_.size()) {
    return 0;
  }
  const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(block_starts_[record.block]);
  const auto last = entries_.begin() + static_cast<std::ptrdiff_t>(block_starts_[record.block + 1]);
  const std::uint64_t key = entry_key(record.block, record.id);
  const auto key_of = [](std::uint64_t entry) { return entry & ~0xFFFFFFFFull; };
  // Windows numbers a block's entries from 0 up, so the entry mostly stands at its id: taken
  // there when it is the first of its id, else searched for.
  const bool at_its_id = record.id < last - first && key_of(first[record.id]) == key &&
                         (record.id == 0 || key_of(first[record.id - 1]) != key);
  // With ids 0, 1, 3 in a block, id 1 is taken directly, while id 3 lies beyond the last index and
  // is searched for. With ids 1, 1 the second stands at its id but is not the first, so the search
  // runs. The key's low bits are zero, so lower_bound stops at the id's lowest offset.
  const auto found = at_its_id ? first + record.id : std::lower_bound(first, last, key);
  if (found == last || key_of(*found) != key) {
    return 0;
  }
  return static_cast<std::size_t>(*found & 0xFFFFFFFFull);
}

void HiveImage::read_contents(const KeyRecord& record, KeyContents& contents) const {
  // Cleared before anything else, so that one KeyContents can serve for many keys and a root
  // without an entry comes back empty.
  contents.name = {};
  contents.values.clear();
  const bool is_root = record.link == root_link_;
  if (is_root && record.id == kNoId && record.block == kNoId) {
    return;
  }
  const std::size_t at = entry_offset(record);
  if (at == 0) {
    damaged("key record at " + hex(record_file_offset(record.link)) + " has no key entry");
  }
  const std::size_t size = u32(at);
  const std::size_t name_size = u16(at + 12);
  const std::size_t value_count = u16(at + 14);
  // Counts the bytes of the entry consumed so far. It never exceeds size, which keeps the
  // subtractions in the loop from wrapping.
  std::size_t used = kKeyEntryHeaderSize + name_size;
  if (used > size) {
    damaged("key entry at " + hex(at) + " is too short for its name");
  }
  contents.name = std::string_view(bytes_).substr(at + kKeyEntryHeaderSize, name_size);
  for (std::size_t i = 0; i < value_count; ++i) {
    const std::size_t value = at + used;
    // The value's own lengths are read only after its 12-byte header is known to fit. In an entry
    // of 60 bytes with a 4-byte name, 36 remain, so the first value's name and data may take 24
    // together.
    if (size - used < kValueHeaderSize ||
        size - used - kValueHeaderSize < std::size_t{u16(value + 8)} + u16(value + 10)) {
      damaged("value at " + hex(value) + " runs past its key entry");
    }
    const std::size_t value_name_size = u16(value + 8);
    const std::size_t data_size = u16(value + 10);
    const std::string_view all(bytes_);
    contents.values.push_back({u32(value), all.substr(value + kValueHeaderSize, value_name_size),
                               all.substr(value + kValueHeaderSize + value_name_size, data_size)});
    used += kValueHeaderSize + value_name_size + data_size;
  }
}

}  // namespace ombrelix::platform::registry
