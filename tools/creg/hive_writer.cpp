/*
 * Serialises a HiveKey tree into the bytes of a CREG file. build_hive flattens the tree into a
 * depth-first list, packs those keys into data blocks, then writes the file header, the key area
 * and the blocks in that order. Packing has to come before the key area is written, because it
 * fills in the id and block number that each key record carries. Sizes are worked out ahead by the
 * same helpers the writing steps use, so the lengths announced in headers match the bytes that
 * follow.
 */
#include "creg/hive_writer.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/ascii.h"
#include "platform/registry/creg_layout.h"

namespace ombrelix::tools::creg {
namespace {

using namespace platform::registry::creg;

constexpr std::size_t kPage = 4096;
// libcreg cannot read key records within the last 32 bytes of the key area.
constexpr std::size_t kKeyAreaSpare = 32;
// Equals the fixed bytes write_key_entry puts before a name (4+2+2+4+2+2+4), so a free entry has
// room for a full header.
constexpr std::size_t kSmallestFreeEntry = 20;
constexpr std::uint32_t kNone = kNoLink;
// Stands in the first field of a free record, where a record in use has 0.
constexpr std::uint32_t kFreeRecordFlag = 0x80000000;
constexpr std::size_t kFieldLimit = 0xFFFF;

// One key in depth-first order, with the links and entry place the file records.
struct PlacedKey {
  // The three links hold offsets made by record_link, not positions in the list. A key without a
  // data entry keeps kNoId in both id and block.
  const HiveKey* key = nullptr;
  std::uint32_t parent = kNone;
  std::uint32_t first_child = kNone;
  std::uint32_t next_sibling = kNone;
  std::uint16_t id = kNoId;
  std::uint16_t block = kNoId;
};

// body_bytes sums the key entries only; the block header is added wherever a full size is needed.
struct Block {
  std::vector<std::size_t> keys;  // positions in depth-first order
  std::size_t body_bytes = 0;
};

// Low byte first: 0x1234 is written as 34 12. Higher bits are dropped silently, so lengths must be
// checked beforehand, and both bytes must already exist in out.
void put_u16(std::string& out, std::size_t at, std::size_t value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void put_u32(std::string& out, std::size_t at, std::uint32_t value) {
  put_u16(out, at, value & 0xFFFF);
  put_u16(out, at + 2, value >> 16);
}

void append_u16(std::string& out, std::size_t value) {
  out.append(2, '\0');
  put_u16(out, out.size() - 2, value);
}

void append_u32(std::string& out, std::uint32_t value) {
  out.append(4, '\0');
  put_u32(out, out.size() - 4, value);
}

std::size_t round_up(std::size_t n, std::size_t unit) {
  return (n + unit - 1) / unit * unit;
}

// Links count from the start of the key area, not of the file; key_record_offset adds the file
// header.
std::uint32_t record_link(std::size_t index) {
  return static_cast<std::uint32_t>(kKeyTreeHeaderSize + kKeyRecordSize * index);
}

void check_field(std::size_t size, const char* what) {
  if (size > kFieldLimit) {
    throw std::length_error(std::string("hive ") + what + " longer than 65,535 bytes");
  }
}

// Also enforces the 16-bit limits. pack_blocks calls this for every key that gets an entry, before
// any output is built, so the length fields written later cannot be cut short.
std::size_t entry_size(const HiveKey& key) {
  check_field(key.name().size(), "key name");
  check_field(key.values().size(), "value count");
  std::size_t size = kKeyEntryHeaderSize + key.name().size();
  for (const HiveValue& value : key.values()) {
    check_field(value.name.size(), "value name");
    check_field(value.data.size(), "value data");
    size += kValueHeaderSize + value.name.size() + value.data.size();
  }
  return size;
}

// Depth-first order with first-child / next-sibling links, without recursion so that deep
// trees cannot exhaust the stack.
std::vector<PlacedKey> place_keys(const HiveKey& root) {
  std::vector<PlacedKey> placed;
  // For each placed key, the position of its most recently placed child, so the next sibling can
  // be linked without a search.
  std::vector<std::uint32_t> last_child;
  struct Pending {
    const HiveKey* key;
    std::uint32_t parent;
  };
  std::vector<Pending> pending{{&root, kNone}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    const auto index = static_cast<std::uint32_t>(placed.size());
    placed.push_back({next.key, next.parent == kNone ? kNone : record_link(next.parent)});
    last_child.push_back(kNone);
    if (next.parent != kNone) {
      // The first child is linked from its parent, later ones from the sibling before. If the root
      // has A and B, and A has C, the positions are A 1, C 2, B 3: the root's first_child leads to
      // 1 and A's next_sibling to 3.
      std::uint32_t& previous = last_child[next.parent];
      (previous == kNone ? placed[next.parent].first_child : placed[previous].next_sibling) =
          record_link(index);
      previous = index;
    }
    const auto& subkeys = next.key->subkeys();
    // Pushed in reverse because keys are taken from the back: the first subkey comes out next, and
    // its whole subtree is placed before its sibling.
    for (auto it = subkeys.rbegin(); it != subkeys.rend(); ++it) {
      pending.push_back({&*it, index});
    }
  }
  return placed;
}

// The root gets a data entry only when it has values; other keys need one even without values,
// since it holds their name.
bool needs_entry(std::size_t index, const HiveKey& key) {
  return index != 0 || !key.values().empty();
}

// Fills blocks greedily in depth-first order and never returns to an earlier one. With 255 keys
// per block, the 256th key that needs an entry opens block 1 at the latest and restarts the ids at
// 0.
std::vector<Block> pack_blocks(std::vector<PlacedKey>& placed, const HiveLayout& layout) {
  std::vector<Block> blocks;
  // At least 1, so a limit of 0 still makes progress; at most kNoId, so that no real id equals the
  // marker for a missing entry.
  const std::size_t per_block =
      std::max<std::size_t>(1, std::min<std::size_t>(layout.keys_per_block, kNoId));
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (!needs_entry(i, *placed[i].key)) {
      continue;
    }
    const std::size_t size = entry_size(*placed[i].key);
    if (blocks.empty() || blocks.back().keys.size() >= per_block ||
        kBlockHeaderSize + blocks.back().body_bytes + size > layout.block_bytes_limit) {
      if (blocks.size() >= kNoId) {
        throw std::length_error("hive needs more than 65,534 data blocks");
      }
      blocks.emplace_back();
    }
    // Taken only after a possible emplace_back, which may move the blocks.
    Block& block = blocks.back();
    placed[i].id = static_cast<std::uint16_t>(block.keys.size());
    placed[i].block = static_cast<std::uint16_t>(blocks.size() - 1);
    block.keys.push_back(i);
    block.body_bytes += size;
  }
  return blocks;
}

// The bytes appended here must add up to kFileHeaderSize, because first_block and
// key_record_offset are computed from it.
void write_file_header(std::string& out, std::size_t first_block, std::size_t block_count) {
  out.append("CREG");
  append_u16(out, 0);  // minor version
  append_u16(out, 1);  // major version
  append_u32(out, static_cast<std::uint32_t>(first_block));
  append_u32(out, 0);
  append_u16(out, block_count);
  append_u16(out, 0x20);
  append_u16(out, 0);
  append_u16(out, 1);
  out.append(8, '\0');
}

// With a 32-byte header and 28-byte records, 100 keys use 2,832 bytes and get 4,096. 145 keys use
// 4,092, which leaves too little spare, so they get 8,192.
std::size_t key_area_size(std::size_t key_count, const HiveLayout& layout) {
  const std::size_t used = kKeyTreeHeaderSize + kKeyRecordSize * key_count;
  return layout.spare_key_area ? round_up(used + kKeyAreaSpare, kPage) : used;
}

void write_key_area(std::string& out, const std::vector<PlacedKey>& placed, std::size_t size) {
  const std::size_t start = out.size();
  const std::size_t used = kKeyTreeHeaderSize + kKeyRecordSize * placed.size();
  out.append("RGKN");
  append_u32(out, static_cast<std::uint32_t>(size));
  append_u32(out, record_link(0));
  append_u32(out, size > used ? static_cast<std::uint32_t>(used) : kNone);  // first free record
  append_u32(out, 8);
  append_u32(out, 0);
  out.append(8, '\0');
  for (const PlacedKey& key : placed) {
    append_u32(out, 0);  // in use
    // The root, the one key without a parent, gets hash 0.
    append_u32(out, key.parent == kNone ? 0 : key_name_hash(key.key->name()));
    append_u32(out, kNone);
    append_u32(out, key.parent);
    append_u32(out, key.first_child);
    append_u32(out, key.next_sibling);
    append_u16(out, key.id);
    append_u16(out, key.block);
  }
  // One free record covers the rest of the area; resize zero-fills it up to the size announced in
  // the header.
  if (size > used) {
    append_u32(out, kFreeRecordFlag);
    append_u32(out, static_cast<std::uint32_t>(size - used));
    append_u32(out, kNone);
    out.resize(start + size, '\0');
  }
}

// id and block must repeat what the key record says. They do because pack_blocks uses the key's
// position in its block as the id, and write_block passes that same position.
void write_key_entry(std::string& out, const HiveKey& key, std::size_t id, std::size_t block) {
  const std::size_t size = entry_size(key);
  append_u32(out, static_cast<std::uint32_t>(size));
  append_u16(out, id);
  append_u16(out, block);
  append_u32(out, static_cast<std::uint32_t>(size));  // used size
  append_u16(out, key.name().size());
  append_u16(out, key.values().size());
  append_u32(out, 0);
  out.append(key.name());
  for (const HiveValue& value : key.values()) {
    append_u32(out, value.type);
    append_u32(out, kNone);
    append_u16(out, value.name.size());
    append_u16(out, value.data.size());
    out.append(value.name);
    out.append(value.data);
  }
}

// A live size of 4,000 is padded to 4,096. At 4,090 the 6 bytes left could not hold a free entry,
// so the block grows to 8,192; at exactly 4,096 no free entry is needed.
std::size_t padded_block_size(std::size_t live_size, bool pad) {
  if (!pad) {
    return live_size;
  }
  std::size_t size = round_up(live_size, kPage);
  if (size != live_size && size - live_size < kSmallestFreeEntry) {
    size += kPage;
  }
  return size;
}

void write_block(std::string& out, const Block& block, std::size_t number,
                 const std::vector<PlacedKey>& placed, bool pad) {
  const std::size_t live_size = kBlockHeaderSize + block.body_bytes;
  const std::size_t size = padded_block_size(live_size, pad);
  const std::size_t free_bytes = size - live_size;
  out.append("RGDB");
  append_u32(out, static_cast<std::uint32_t>(size));
  append_u32(out, static_cast<std::uint32_t>(free_bytes));
  append_u16(out, 8);
  append_u16(out, number);
  append_u32(out, static_cast<std::uint32_t>(live_size));
  // Cannot wrap below zero: pack_blocks opens a block only to put a key into it.
  append_u16(out, block.keys.size() - 1);  // highest id
  append_u16(out, block.keys.size());      // next id
  out.append(8, '\0');
  for (std::size_t i = 0; i < block.keys.size(); ++i) {
    write_key_entry(out, *placed[block.keys[i]].key, i, number);
  }
  if (free_bytes > 0) {
    append_u32(out, static_cast<std::uint32_t>(free_bytes));
    append_u16(out, kNoId);
    append_u16(out, number);
    append_u32(out, kKeyEntryHeaderSize);
    // The 12 bytes just appended count as part of the free entry. padded_block_size leaves either
    // no gap or at least 20 bytes, so the subtraction stays positive.
    out.append(free_bytes - 12, '\0');
  }
}

}  // namespace

// "Ab" and "AB" both give 65 + 66 = 131, so names differing only in ASCII case share a hash.
std::uint32_t key_name_hash(std::string_view name) {
  std::uint32_t hash = 0;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      hash += static_cast<unsigned char>(platform::ascii_upper(c));
    }
  }
  return hash;
}

std::size_t key_record_offset(std::size_t index) {
  return kFileHeaderSize + record_link(index);
}

std::string build_hive(const HiveKey& root, const HiveLayout& layout) {
  std::vector<PlacedKey> placed = place_keys(root);
  const std::vector<Block> blocks = pack_blocks(placed, layout);
  const std::size_t key_area = key_area_size(placed.size(), layout);
  // The exact final size, so the buffer is allocated once.
  std::size_t total = kFileHeaderSize + key_area;
  for (const Block& block : blocks) {
    total += padded_block_size(kBlockHeaderSize + block.body_bytes, layout.pad_blocks);
  }
  std::string out;
  out.reserve(total);
  write_file_header(out, kFileHeaderSize + key_area, blocks.size());
  write_key_area(out, placed, key_area);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    write_block(out, blocks[i], i, placed, layout.pad_blocks);
  }
  return out;
}

void write_hive(const std::filesystem::path& file, const HiveKey& root, const HiveLayout& layout) {
  // Built before the file is opened, so a tree that does not fit the format leaves an existing
  // file untouched.
  const std::string bytes = build_hive(root, layout);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the last bytes, so a failure there still shows in the check below.
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

}  // namespace ombrelix::tools::creg
