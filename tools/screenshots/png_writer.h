#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ombrelix::tools::screenshots {

using Rgb = std::array<std::uint8_t, 3>;

// An image of palette indexes 0-15, one byte a pixel, row after row.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// The bytes of a PNG file holding the image with 4 bits a pixel and the palette (at most 16
// colours). The image data is deflate with the fixed Huffman code, written here: nothing
// beyond the standard library is needed to make the pictures.
std::string png_bytes(const IndexedImage& image, std::span<const Rgb> palette);

// The CRC-32 of PNG chunks and the Adler-32 of zlib streams.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);
std::uint32_t adler32(std::span<const std::uint8_t> bytes);

}  // namespace ombrelix::tools::screenshots
