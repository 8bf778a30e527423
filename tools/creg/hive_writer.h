#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "creg/hive_key.h"

namespace ombrelix::tools::creg {

// How the keys are laid out in the file. The defaults are what Windows itself writes.
struct HiveLayout {
  // Keys per data block; Windows stops at 255 (ids 0-254).
  std::size_t keys_per_block = 255;
  // A block takes no further key entry once it would grow past this (a lone key entry that is
  // bigger still gets a block of its own).
  std::size_t block_bytes_limit = 56 * 1024;
  // Rounds the key area up to 4 KiB with at least 32 spare bytes held by one free record, as
  // Windows does (and as libcreg needs). false packs the key records tight, as some hand-made
  // hives do.
  bool spare_key_area = true;
  // Pads each data block to 4 KiB with one free entry.
  bool pad_blocks = true;
};

// The bytes of a CREG hive (SYSTEM.DAT / USER.DAT) holding root's subtree. The root's name is
// not stored. Key records are laid out in depth-first order, root first: record i sits at
// file offset key_record_offset(i). Throws std::length_error when a name or value does not
// fit the format (names and data up to 65,535 bytes, up to 65,535 values per key).
std::string build_hive(const HiveKey& root, const HiveLayout& layout = {});

// build_hive, written to a file (replaced when present). Throws std::runtime_error when the
// file cannot be written.
void write_hive(const std::filesystem::path& file, const HiveKey& root,
                const HiveLayout& layout = {});

// File offset of the key record of the key at position index in depth-first order (root 0).
std::size_t key_record_offset(std::size_t index);

// The name hash Windows keeps in each key record: the sum of the name's bytes after ASCII
// upper-casing, bytes from 0x80 up left out.
std::uint32_t key_name_hash(std::string_view name);

}  // namespace ombrelix::tools::creg
