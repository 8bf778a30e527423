/*
 * Turns a palette image into a complete PNG file held in a string. png_bytes checks the image,
 * then appends the signature and the header, palette, pixel data and end chunks in that order. The
 * pixels pass through scanlines, which packs them two to a byte, and zlib_compressed, which looks
 * for repeats and sends literals and matches through one BitWriter. append_chunk frames each part
 * with its length and CRC.
 */
#include "screenshots/png_writer.h"

#include <algorithm>
#include <stdexcept>

namespace ombrelix::tools::screenshots {
namespace {

constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBitDepth = 4;
constexpr std::uint8_t kIndexedColour = 3;
constexpr std::uint8_t kNoFilter = 0;
constexpr std::size_t kLongestDistance = 32768;

void append_big_endian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the data alone, while the CRC covers the type and the data, hence the skip of
// four bytes. `type` must have at least four characters, as exactly four are copied.
void append_chunk(std::string& file, const char* type, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> chunk;
  append_big_endian(chunk, static_cast<std::uint32_t>(data.size()));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  const std::uint32_t crc = crc32(std::span(chunk).subspan(4));
  append_big_endian(chunk, crc);
  file.append(chunk.begin(), chunk.end());
}

// Filter byte 0 before each row, two pixels a byte, the left one in the high half.
std::vector<std::uint8_t> scanlines(const IndexedImage& image) {
  std::vector<std::uint8_t> raw;
  // An odd width rounds up: pixels 1 2 3 4 5 become the bytes 00 12 34 50, the first being the
  // filter byte and the last half-byte padding.
  const int row_bytes = (image.width + 1) / 2;
  raw.reserve(std::size_t(image.height) * (row_bytes + 1));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(kNoFilter);
    const std::uint8_t* row = &image.pixels[std::size_t(y) * image.width];
    for (int x = 0; x < image.width; x += 2) {
      const std::uint8_t right = x + 1 < image.width ? row[x + 1] & 0x0F : 0;
      raw.push_back(static_cast<std::uint8_t>((row[x] & 0x0F) << 4 | right));
    }
  }
  return raw;
}

// Writes deflate's bits, least significant first; Huffman codes go most significant first.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
      bit((value >> i) & 1);
  }
  void code(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i)
      bit((value >> i) & 1);
  }
  // Pads a partly filled byte with zero bits. bit() calls it at each full byte; the user of the
  // class needs it once more at the end, before whole bytes such as the checksum go into the same
  // vector.
  void flush() {
    if (used_ > 0)
      out_.push_back(current_);
    current_ = 0;
    used_ = 0;
  }

 private:
  void bit(std::uint32_t value) {
    current_ = static_cast<std::uint8_t>(current_ | value << used_);
    if (++used_ == 8)
      flush();
  }
  std::vector<std::uint8_t>& out_;
  std::uint8_t current_ = 0;
  int used_ = 0;
};

constexpr int kShortestMatch = 3;
constexpr int kLongestMatch = 258;
constexpr std::uint16_t kLengthBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                         15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                         67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistanceBase[] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// A literal or length symbol in deflate's fixed Huffman code.
void fixed_symbol(BitWriter& out, int symbol) {
  // Literal 65 goes out as 0x71 in 8 bits, literal 200 as 0x1C8 in 9, and the end mark 256 as
  // seven zero bits.
  if (symbol < 144)
    out.code(0x30 + symbol, 8);
  else if (symbol < 256)
    out.code(0x190 + symbol - 144, 9);
  else if (symbol < 280)
    out.code(symbol - 256, 7);
  else
    out.code(0xC0 + symbol - 280, 8);
}

// Both searches take the last base not above the value, and the extra bits carry the remainder.
// Length 20 gives base 19, symbol 269 and 1 in two extra bits; distance 361 gives base 257, code
// 16 and 104 in seven.
void match(BitWriter& out, int length, int distance) {
  int code = 0;
  while (code + 1 < 29 && kLengthBase[code + 1] <= length)
    ++code;
  fixed_symbol(out, 257 + code);
  out.bits(length - kLengthBase[code], kLengthExtra[code]);
  int distance_code = 0;
  while (distance_code + 1 < 30 && kDistanceBase[distance_code + 1] <= distance)
    ++distance_code;
  out.code(distance_code, 5);
  out.bits(distance - kDistanceBase[distance_code], kDistanceExtra[distance_code]);
}

int match_length(const std::vector<std::uint8_t>& raw, std::size_t at, std::size_t distance) {
  if (distance == 0 || distance > at)
    return 0;
  int length = 0;
  // The source may run into the bytes being matched: at distance 1, ten equal bytes make one
  // literal and a match of nine, since a decoder copies byte by byte.
  while (length < kLongestMatch && at + length < raw.size() &&
         raw[at + length] == raw[at + length - distance])
    ++length;
  return length;
}

// One block in the fixed Huffman code. A text screen repeats itself in two ways only: runs of
// one byte along a scanline and scanlines equal to the one above, so those are the only two
// distances looked at.
std::vector<std::uint8_t> zlib_compressed(const std::vector<std::uint8_t>& raw,
                                          std::size_t line_bytes) {
  std::vector<std::uint8_t> out = {0x78, 0x01};  // deflate, 32K window, no preset dictionary
  BitWriter bits(out);
  bits.bits(1, 1);  // the last block
  bits.bits(1, 2);  // fixed Huffman codes
  for (std::size_t at = 0; at < raw.size();) {
    const int along = match_length(raw, at, 1);
    const int above = match_length(raw, at, line_bytes);
    const int length = std::max(along, above);
    if (length >= kShortestMatch) {
      match(bits, length, above >= along ? static_cast<int>(line_bytes) : 1);
      at += length;
    } else {
      fixed_symbol(bits, raw[at]);
      ++at;
    }
  }
  fixed_symbol(bits, 256);  // end of block
  bits.flush();
  append_big_endian(out, adler32(raw));
  return out;
}

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  // Inverting on entry undoes the inversion at the end, so passing an earlier result as `crc`
  // continues it over further bytes; the default 0 starts the register at all ones.
  crc = ~crc;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Reducing at each byte keeps both sums below 65521, so each fits its 16-bit half and neither
// addition can overflow. Empty input gives 1.
std::uint32_t adler32(std::span<const std::uint8_t> bytes) {
  constexpr std::uint32_t kModulus = 65521;
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : bytes) {
    a = (a + byte) % kModulus;
    b = (b + a) % kModulus;
  }
  return b << 16 | a;
}

std::string png_bytes(const IndexedImage& image, std::span<const Rgb> palette) {
  // scanlines indexes the rows without checking, so the pixel count must match the dimensions; 16
  // colours is the limit of a 4-bit index.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != std::size_t(image.width) * image.height || palette.empty() ||
      palette.size() > 16)
    throw std::invalid_argument("png_bytes: the image or its palette does not add up");
  std::string file(std::begin(kSignature), std::end(kSignature));
  std::vector<std::uint8_t> header;
  append_big_endian(header, static_cast<std::uint32_t>(image.width));
  append_big_endian(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {kBitDepth, kIndexedColour, 0, 0, 0});
  append_chunk(file, "IHDR", header);
  std::vector<std::uint8_t> colours;
  for (const Rgb& colour : palette)
    colours.insert(colours.end(), colour.begin(), colour.end());
  append_chunk(file, "PLTE", colours);
  const std::size_t line_bytes = (image.width + 1) / 2 + 1;
  // Deflate reaches back 32768 bytes at most, which allows matches with the row above up to a
  // width of 65534. Beyond that both searches use distance 1 and find only runs.
  append_chunk(file, "IDAT",
               zlib_compressed(scanlines(image), line_bytes <= kLongestDistance ? line_bytes : 1));
  append_chunk(file, "IEND", {});
  return file;
}

}  // namespace ombrelix::tools::screenshots
