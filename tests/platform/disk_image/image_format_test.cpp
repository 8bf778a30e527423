// The format of a disk image by its magic bytes alone, whatever its name says.
#include "platform/disk_image/image_format.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_names.h"

namespace ombrelix::platform::disk_image {
namespace {

// The sector stays 512 bytes long only while offset plus the length of `bytes` is at most 512:
// past that the string grows, and an offset above 512 throws.
std::string sector_with(std::size_t offset, std::string_view bytes) {
  std::string sector(512, '\0');
  sector.replace(offset, bytes.size(), bytes);
  return sector;
}

// Works on its own copy, so the caller's sector stays as it was. It must hold at least 512 bytes,
// since the two writes are not bounds-checked.
std::string with_boot_signature(std::string sector) {
  sector[510] = '\x55';
  sector[511] = '\xaa';
  return sector;
}

struct FormatCase {
  std::string name;
  std::string head;
  std::string tail;
  ImageFormat format;
};

class ImageFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ImageFormatTest, KnowsTheFormatByItsMagicBytes) {
  EXPECT_EQ(image_format_of(GetParam().head, GetParam().tail), GetParam().format);
}

// Its partition table is all zeros, so the signature in the last two bytes is the only mark it
// carries.
const std::string kMbr = with_boot_signature(std::string(512, '\0'));
const std::string kVhdFooter = sector_with(0, "conectix");

// The VDI banner is 40 bytes long, so the signature put at offset 64 leaves it whole. The short
// VHD footer is 1 + 8 + 503 = 512 bytes with its cookie at offset 1; the explicit length 9 keeps
// the leading zero byte, at which a plain literal would end. "QF" is a cut-off qcow2 magic and
// must not match.
INSTANTIATE_TEST_SUITE_P(
    Images, ImageFormatTest,
    ::testing::Values(
        FormatCase{"Qcow2", sector_with(0, "QFI\xfb"), "", ImageFormat::kQcow2},
        // The banner is only text; the signature after it makes the image.
        FormatCase{"VdiBannerAlone", sector_with(0, "<<< Oracle VM VirtualBox Disk Image >>>\n"),
                   "", ImageFormat::kUnknown},
        FormatCase{"VdiSignature",
                   sector_with(0, "<<< Oracle VM VirtualBox Disk Image >>>\n")
                       .replace(64, 4, "\x7f\x10\xda\xbe"),
                   "", ImageFormat::kVdi},
        FormatCase{"VmdkSparse", sector_with(0, "KDMV"), "", ImageFormat::kVmdk},
        FormatCase{"VmdkDescriptor", sector_with(0, "# Disk DescriptorFile\nversion=1\n"), "",
                   ImageFormat::kVmdk},
        FormatCase{"VhdDynamic", sector_with(0, "conectix"), kVhdFooter, ImageFormat::kVhd},
        // A fixed VHD begins with the disk's own MBR: only its footer tells it apart.
        FormatCase{"VhdFixed", kMbr, kVhdFooter, ImageFormat::kVhd},
        FormatCase{"VhdFixedShortFooter", kMbr,
                   std::string("\0conectix", 9) + std::string(503, '\0'), ImageFormat::kVhd},
        FormatCase{"RawWithPartitionTable", kMbr, std::string(512, '\0'), ImageFormat::kRaw},
        FormatCase{"RawVolume", with_boot_signature(sector_with(0, "\xeb\x3c\x90MSWIN4.1")), "",
                   ImageFormat::kRaw},
        FormatCase{"Zeros", std::string(512, '\0'), std::string(512, '\0'), ImageFormat::kUnknown},
        FormatCase{"Text", sector_with(0, "hello"), "", ImageFormat::kUnknown},
        FormatCase{"ShorterThanASector", "QF", "", ImageFormat::kUnknown},
        FormatCase{"Empty", "", "", ImageFormat::kUnknown}),
    testing::NameOfCase());

TEST(ImageFormatNamesTest, EveryKnownFormatHasAQemuDriver) {
  // The list is written out by hand: a format added to the enum is checked here only once it is
  // named.
  for (const ImageFormat format : {ImageFormat::kRaw, ImageFormat::kQcow2, ImageFormat::kVdi,
                                   ImageFormat::kVmdk, ImageFormat::kVhd})
    EXPECT_FALSE(qemu_driver_of(format).empty()) << format_name(format);
  // QEMU's own name for the VHD format is vpc, so the driver name cannot be taken from the
  // extension.
  EXPECT_EQ(qemu_driver_of(ImageFormat::kVhd), "vpc");
  EXPECT_EQ(qemu_driver_of(ImageFormat::kUnknown), "");
}

}  // namespace
}  // namespace ombrelix::platform::disk_image
