/*
 * Reads a console font into one run of glyph bitmaps and a map from code point to glyph index.
 * load hands the file's bytes to parse, which tells the two PSF forms apart by their magic, takes
 * the sizes from the header, copies the bitmaps and then walks the Unicode table behind them.
 * glyph_for joins the two: the map gives an index, and the index times the glyph size gives the
 * place in the bitmaps.
 */
#include "screenshots/psf_font.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/cp437.h"

namespace ombrelix::tools::screenshots {
namespace {

constexpr std::uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr std::uint8_t kPsf1Has512 = 0x01;
constexpr std::uint8_t kPsf1HasTable = 0x02;
constexpr std::uint16_t kPsf1Separator = 0xFFFF;
constexpr std::uint16_t kPsf1StartOfSequence = 0xFFFE;
constexpr std::uint8_t kPsf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint32_t kPsf2HasTable = 0x01;
constexpr std::uint8_t kPsf2Separator = 0xFF;
constexpr std::uint8_t kPsf2StartOfSequence = 0xFE;

std::uint32_t little_endian(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  if (at + count > bytes.size())
    throw std::runtime_error("the font is cut short");
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = (value << 8) | bytes[at + i];
  return value;
}

}  // namespace

PsfFont PsfFont::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + file.string());
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  return parse(bytes);
}

PsfFont PsfFont::parse(std::span<const std::uint8_t> bytes) {
  PsfFont font;
  std::size_t glyphs = 0;
  std::size_t table = 0;
  std::size_t glyph_bytes = 0;
  bool utf8_table = false;
  if (bytes.size() >= 4 && bytes[0] == kPsf1Magic[0] && bytes[1] == kPsf1Magic[1]) {
    const std::uint8_t mode = bytes[2];
    font.width_ = 8;
    font.height_ = bytes[3];
    glyphs = (mode & kPsf1Has512) ? 512 : 256;
    glyph_bytes = font.height_;
    if (!(mode & kPsf1HasTable))
      throw std::runtime_error("the font has no Unicode table");
    // With 256 glyphs of 16 rows the table starts at byte 4100.
    table = 4 + glyphs * glyph_bytes;
    font.bitmaps_.assign(bytes.begin() + 4, bytes.begin() + std::min(table, bytes.size()));
  } else if (bytes.size() >= 32 &&
             std::equal(std::begin(kPsf2Magic), std::end(kPsf2Magic), bytes.begin())) {
    const std::uint32_t header = little_endian(bytes, 8, 4);
    const std::uint32_t flags = little_endian(bytes, 12, 4);
    glyphs = little_endian(bytes, 16, 4);
    glyph_bytes = little_endian(bytes, 20, 4);
    font.height_ = static_cast<int>(little_endian(bytes, 24, 4));
    font.width_ = static_cast<int>(little_endian(bytes, 28, 4));
    if (!(flags & kPsf2HasTable))
      throw std::runtime_error("the font has no Unicode table");
    // Rows are whole bytes, so a 12 by 24 glyph must take 2 * 24 = 48 bytes; glyph_for computes
    // its offsets from that same size.
    if (font.width_ <= 0 || font.height_ <= 0 ||
        glyph_bytes != std::size_t(font.row_bytes()) * font.height_ || glyphs > 65536)
      throw std::runtime_error("the font's header does not add up");
    table = header + glyphs * glyph_bytes;
    if (header > bytes.size())
      throw std::runtime_error("the font is cut short");
    font.bitmaps_.assign(bytes.begin() + header, bytes.begin() + std::min(table, bytes.size()));
    utf8_table = true;
  } else {
    throw std::runtime_error("not a PSF font");
  }
  // A PSF1 height of 0 is caught here too. Past this point the bitmaps are complete, because the
  // table starts right behind them.
  if (font.height_ <= 0 || table > bytes.size())
    throw std::runtime_error("the font is cut short");

  // The table has one entry per glyph in glyph order, each closed by a separator, so counting
  // separators gives the index. What follows a start-of-sequence mark is a combination of
  // characters, skipped up to the separator since the map holds single code points only.
  std::size_t glyph = 0;
  bool in_sequence = false;
  std::size_t at = table;
  while (at < bytes.size() && glyph < glyphs) {
    if (!utf8_table) {
      const auto unit = static_cast<std::uint16_t>(little_endian(bytes, at, 2));
      at += 2;
      if (unit == kPsf1Separator) {
        ++glyph;
        in_sequence = false;
      } else if (unit == kPsf1StartOfSequence) {
        in_sequence = true;
      } else if (!in_sequence) {
        // emplace keeps the first glyph when a code point is listed twice.
        font.glyph_of_.emplace(unit, glyph);
      }
      continue;
    }
    const std::uint8_t lead = bytes[at];
    if (lead == kPsf2Separator) {
      ++glyph;
      in_sequence = false;
      ++at;
    } else if (lead == kPsf2StartOfSequence) {
      in_sequence = true;
      ++at;
    } else {
      // At least one byte is consumed, so a length of 0 cannot stall the loop. A character cut off
      // by the end of the data stops the walk and keeps the mappings found so far.
      const std::size_t length = std::max<std::size_t>(1, platform::utf8_sequence_length(lead));
      if (at + length > bytes.size())
        break;
      const auto code_point = platform::decode_utf8(
          std::string_view(reinterpret_cast<const char*>(&bytes[at]), length));
      if (code_point && !in_sequence)
        font.glyph_of_.emplace(*code_point, glyph);
      at += length;
    }
  }
  return font;
}

// The span points into bitmaps_, so the font has to outlive it.
std::optional<std::span<const std::uint8_t>> PsfFont::glyph_for(char32_t code_point) const {
  const auto found = glyph_of_.find(code_point);
  if (found == glyph_of_.end())
    return std::nullopt;
  const std::size_t size = std::size_t(row_bytes()) * height_;
  const std::size_t start = found->second * size;
  if (start + size > bitmaps_.size())
    return std::nullopt;
  return std::span<const std::uint8_t>(bitmaps_).subspan(start, size);
}

}  // namespace ombrelix::tools::screenshots
