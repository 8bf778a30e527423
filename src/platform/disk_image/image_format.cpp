#include "platform/disk_image/image_format.h"

namespace ombrelix::platform::disk_image {
namespace {

constexpr std::string_view kQcow2Magic = "QFI\xfb";
constexpr std::string_view kVmdkSparseMagic = "KDMV";
constexpr std::string_view kVmdkDescriptorStart = "# Disk DescriptorFile";
// VirtualBox writes the signature little-endian after a 64-byte text banner.
constexpr std::string_view kVdiSignature = "\x7f\x10\xda\xbe";
constexpr std::size_t kVdiSignatureOffset = 64;
constexpr std::string_view kVhdCookie = "conectix";
constexpr std::size_t kBootSignatureOffset = 510;

bool has_at(std::string_view bytes, std::size_t offset, std::string_view magic) {
  return bytes.size() >= offset + magic.size() && bytes.substr(offset, magic.size()) == magic;
}

}  // namespace

ImageFormat image_format_of(std::string_view head, std::string_view tail) {
  if (has_at(head, 0, kQcow2Magic))
    return ImageFormat::kQcow2;
  if (has_at(head, kVdiSignatureOffset, kVdiSignature))
    return ImageFormat::kVdi;
  if (has_at(head, 0, kVmdkSparseMagic) || has_at(head, 0, kVmdkDescriptorStart))
    return ImageFormat::kVmdk;
  // A dynamic VHD starts with a copy of its footer; a fixed one is the raw disk and the
  // footer (511 bytes long in early writers), so it is told apart before the raw disk it
  // begins with.
  if (has_at(head, 0, kVhdCookie) || has_at(tail, 0, kVhdCookie) || has_at(tail, 1, kVhdCookie))
    return ImageFormat::kVhd;
  if (has_at(head, kBootSignatureOffset, "\x55\xaa"))
    return ImageFormat::kRaw;
  return ImageFormat::kUnknown;
}

std::string_view qemu_driver_of(ImageFormat format) {
  switch (format) {
    case ImageFormat::kRaw:
      return "raw";
    case ImageFormat::kQcow2:
      return "qcow2";
    case ImageFormat::kVdi:
      return "vdi";
    case ImageFormat::kVmdk:
      return "vmdk";
    case ImageFormat::kVhd:
      return "vpc";
    case ImageFormat::kUnknown:
      break;
  }
  return "";
}

std::string_view format_name(ImageFormat format) {
  switch (format) {
    case ImageFormat::kRaw:
      return "raw";
    case ImageFormat::kQcow2:
      return "qcow2";
    case ImageFormat::kVdi:
      return "VDI";
    case ImageFormat::kVmdk:
      return "VMDK";
    case ImageFormat::kVhd:
      return "VHD";
    case ImageFormat::kUnknown:
      break;
  }
  return "unknown";
}

}  // namespace ombrelix::platform::disk_image
