// The PNG writer, checked with gzip as an independent inflater: the zlib stream's deflate data
// wrapped in a gzip member must unpack to the image's scanlines.
#include "screenshots/png_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace ombrelix::tools::screenshots {
namespace {

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  return std::uint32_t(std::uint8_t(bytes[at])) << 24 |
         std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint8_t(bytes[at + 3]);
}

std::span<const std::uint8_t> as_bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct Chunk {
  std::string type;
  std::string data;
};

// The chunks after the signature; fails the test on a wrong CRC.
std::vector<Chunk> chunks_of(const std::string& png) {
  std::vector<Chunk> chunks;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = big_endian(png, at);
    Chunk chunk{png.substr(at + 4, 4), png.substr(at + 8, length)};
    EXPECT_EQ(crc32(as_bytes(png.substr(at + 4, 4 + length))), big_endian(png, at + 8 + length))
        << chunk.type;
    chunks.push_back(chunk);
    at += 12 + length;
  }
  return chunks;
}

// Unpacks a zlib stream with gzip; checks its Adler-32 against the unpacked bytes.
std::string inflated(const std::string& zlib) {
  platform::TempFolder folder;
  std::string member("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
  member += zlib.substr(2, zlib.size() - 6);
  std::string trailer(8, '\0');
  member += trailer;  // CRC and size: filled in below once the bytes are known
  std::ofstream(folder / "data.gz", std::ios::binary) << member;
  std::string command = "gzip -dc < '" + (folder / "data.gz").string() + "' 2>/dev/null";
  std::string bytes;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    for (std::size_t count; (count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
      bytes.append(chunk, count);
    ::pclose(pipe);  // gzip complains about the blank CRC, after writing every byte
  }
  EXPECT_EQ(adler32(as_bytes(bytes)), big_endian(zlib, zlib.size() - 4));
  return bytes;
}

std::string scanlines_of(const IndexedImage& image) {
  std::string raw;
  for (int y = 0; y < image.height; ++y) {
    raw += '\0';
    for (int x = 0; x < image.width; x += 2) {
      const int left = image.pixels[y * image.width + x];
      const int right = x + 1 < image.width ? image.pixels[y * image.width + x + 1] : 0;
      raw += static_cast<char>(left << 4 | right);
    }
  }
  return raw;
}

const Rgb kPalette[] = {{0, 0, 0}, {0xAA, 0, 0}, {0, 0xAA, 0}, {0xFF, 0xFF, 0xFF}};

TEST(PngWriterTest, ChecksumsOfKnownTexts) {
  EXPECT_EQ(crc32(as_bytes("123456789")), 0xCBF43926u);
  EXPECT_EQ(crc32(as_bytes("")), 0u);
  EXPECT_EQ(adler32(as_bytes("Wikipedia")), 0x11E60398u);
  EXPECT_EQ(adler32(as_bytes("")), 1u);
}

struct ImageCase {
  const char* name;
  int width;
  int height;
  // The pixel at x, y.
  std::uint8_t (*pixel)(int x, int y);
};

class PngImageTest : public ::testing::TestWithParam<ImageCase> {};

TEST_P(PngImageTest, HeaderPaletteAndPixelsReadBack) {
  IndexedImage image{GetParam().width, GetParam().height, {}};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x)
      image.pixels.push_back(GetParam().pixel(x, y));
  }
  const std::string png = png_bytes(image, kPalette);
  ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const std::vector<Chunk> chunks = chunks_of(png);
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(big_endian(chunks[0].data, 0), std::uint32_t(image.width));
  EXPECT_EQ(big_endian(chunks[0].data, 4), std::uint32_t(image.height));
  EXPECT_EQ(chunks[0].data.substr(8), std::string("\x04\x03\x00\x00\x00", 5));
  EXPECT_EQ(chunks[1].type, "PLTE");
  EXPECT_EQ(chunks[1].data.size(), 3 * std::size(kPalette));
  EXPECT_EQ(chunks[2].type, "IDAT");
  EXPECT_EQ(chunks[3].type, "IEND");
  EXPECT_EQ(inflated(chunks[2].data), scanlines_of(image));
}

INSTANTIATE_TEST_SUITE_P(
    Images, PngImageTest,
    ::testing::Values(
        ImageCase{"OnePixel", 1, 1, [](int, int) -> std::uint8_t { return 3; }},
        ImageCase{"OddWidth", 5, 3, [](int x, int y) -> std::uint8_t { return (x + y) % 4; }},
        // Long runs and rows equal to the row above: the matches, up to their longest.
        ImageCase{"TextScreenLike", 720, 400,
                  [](int x, int y) -> std::uint8_t { return (x / 9 + y / 16) % 3 == 0 ? 3 : 0; }},
        ImageCase{"NoisyRows", 301, 40,
                  [](int x, int y) -> std::uint8_t {
                    return static_cast<std::uint8_t>((x * 7919 + y * 104729) % 13 % 4);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngWriterTest, RefusesAnImageThatDoesNotAddUp) {
  const Rgb seventeen[17] = {};
  EXPECT_THROW(png_bytes({2, 2, {0, 0, 0}}, kPalette), std::invalid_argument);
  EXPECT_THROW(png_bytes({0, 0, {}}, kPalette), std::invalid_argument);
  EXPECT_THROW(png_bytes({1, 1, {0}}, seventeen), std::invalid_argument);
}

}  // namespace
}  // namespace ombrelix::tools::screenshots
