#pragma once

#include <cstdint>
#include <string_view>

namespace ombrelix::platform::disk_image {

// The container formats of virtual machines' disks that are recognised.
enum class ImageFormat { kRaw, kQcow2, kVdi, kVmdk, kVhd, kUnknown };

// How many bytes of the start and of the end of a file image_format_of looks at.
inline constexpr std::size_t kFormatProbeBytes = 512;

// The format by its magic bytes: `head` is the file's first bytes (up to kFormatProbeBytes),
// `tail` its last 512 (empty when the file is shorter). A raw disk is one whose first sector
// ends in the boot signature (a partition table or a boot sector); anything else is kUnknown.
ImageFormat image_format_of(std::string_view head, std::string_view tail);

// The name QEMU's block layer gives the format's driver ("qcow2", "vpc", ...).
std::string_view qemu_driver_of(ImageFormat format);

// The format as the user knows it ("raw", "qcow2", "VDI", "VMDK", "VHD").
std::string_view format_name(ImageFormat format);

}  // namespace ombrelix::platform::disk_image
