#pragma once

#include <cstddef>
#include <cstdint>

// The on-disk layout of a Windows 9x registry file (SYSTEM.DAT, USER.DAT), shared by the
// reader and the fixture writer so that both speak of the same format. Everything is
// little-endian; offsets of fields count from the start of their structure.
namespace ombrelix::platform::registry::creg {

inline constexpr std::size_t kFileHeaderSize = 0x20;
inline constexpr std::size_t kFirstBlockField = 8;   // file offset of the first data block
inline constexpr std::size_t kBlockCountField = 16;  // number of data blocks

// The key tree starts right after the file header, with a header of its own.
inline constexpr std::size_t kKeyAreaStart = 0x20;
inline constexpr std::size_t kKeyTreeHeaderSize = 0x20;
inline constexpr std::size_t kKeyRecordSize = 28;

inline constexpr std::size_t kBlockHeaderSize = 0x20;
inline constexpr std::size_t kKeyEntryHeaderSize = 20;
inline constexpr std::size_t kValueHeaderSize = 12;

inline constexpr std::uint32_t kNoLink = 0xFFFFFFFF;  // a link field that points nowhere
inline constexpr std::uint16_t kNoId = 0xFFFF;        // a free key entry, or the root's id

// Value types.
inline constexpr std::uint32_t kTypeNone = 0;
inline constexpr std::uint32_t kTypeString = 1;
inline constexpr std::uint32_t kTypeExpandString = 2;
inline constexpr std::uint32_t kTypeBinary = 3;
inline constexpr std::uint32_t kTypeDword = 4;
inline constexpr std::uint32_t kTypeMultiString = 7;

}  // namespace ombrelix::platform::registry::creg
