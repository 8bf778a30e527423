#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "creg/hive_key.h"

namespace ombrelix::tools::creg {

// Damage for tests of hive readers, applied to the bytes build_hive wrote. Keys are named by
// their position in depth-first order (root 0), which is also the order of their records.

// The link fields of a key record, by their place in it.
enum class KeyLink : std::size_t { parent = 12, first_child = 16, next_sibling = 20 };

// Position of the key at a backslash path below root in depth-first order (ASCII case
// ignored); throws std::invalid_argument when there is no such key.
std::size_t key_position(const HiveKey& root, std::string_view path);

// Points a link of key `from` at the record of key `to`: next_sibling to itself or to an
// earlier sibling makes a sibling loop, first_child to itself or an ancestor a child loop.
void link_key(std::string& hive, std::size_t from, KeyLink link, std::size_t to);

// Writes a raw value into a link, counted from the start of the key area as the file does
// (0xFFFFFFFF is "none"): for out-of-range and misaligned links.
void set_key_link(std::string& hive, std::size_t key, KeyLink link, std::uint32_t raw);

// Overwrites four bytes at a file offset, little-endian (header fields, entry sizes, ...).
void put_u32_at(std::string& hive, std::size_t offset, std::uint32_t value);
void put_u16_at(std::string& hive, std::size_t offset, std::uint16_t value);

// The first `size` bytes of the hive.
std::string truncated(std::string_view hive, std::size_t size);

}  // namespace ombrelix::tools::creg
