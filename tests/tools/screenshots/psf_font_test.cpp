// Console fonts in both PSF forms, built here byte by byte.
#include "screenshots/psf_font.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace ombrelix::tools::screenshots {
namespace {

using Bytes = std::vector<std::uint8_t>;

void append_le(Bytes& bytes, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i)
    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// 256 glyphs of 2 rows, glyph n drawn as rows n and ~n. Glyph 65 shows 'A' and U+0391 and
// begins a sequence (A with a combining accent) that must not count; glyph 1 shows U+263A.
Bytes psf1_font() {
  Bytes bytes = {0x36, 0x04, 0x02, 2};
  for (int glyph = 0; glyph < 256; ++glyph) {
    bytes.push_back(static_cast<std::uint8_t>(glyph));
    bytes.push_back(static_cast<std::uint8_t>(~glyph));
  }
  for (int glyph = 0; glyph < 256; ++glyph) {
    if (glyph == 65) {
      for (std::uint32_t unit : {0x41u, 0x391u, 0xFFFEu, 0x41u, 0x301u})
        append_le(bytes, unit, 2);
    }
    if (glyph == 1)
      append_le(bytes, 0x263A, 2);
    append_le(bytes, 0xFFFF, 2);
  }
  return bytes;
}

// 3 glyphs 10 pixels wide (2 bytes a row) and 1 row high, table in UTF-8.
Bytes psf2_font() {
  Bytes bytes = {0x72, 0xB5, 0x4A, 0x86};
  for (std::uint32_t field : {0u, 32u, 1u, 3u, 2u, 1u, 10u})
    append_le(bytes, field, 4);
  bytes.insert(bytes.end(), {0x11, 0x80, 0x22, 0x40, 0x33, 0xC0});
  bytes.insert(bytes.end(), {'x', 0xFF, 0xE2, 0x96, 0x88, 0xFE, 'a', 'b', 0xFF, 0xFF});
  return bytes;
}

TEST(PsfFontTest, Psf1GlyphsByTheirCharacters) {
  const PsfFont font = PsfFont::parse(psf1_font());
  EXPECT_EQ(font.width(), 8);
  EXPECT_EQ(font.height(), 2);
  const auto a = font.glyph_for(U'A');
  ASSERT_TRUE(a);
  EXPECT_EQ(Bytes(a->begin(), a->end()), (Bytes{65, static_cast<std::uint8_t>(~65)}));
  const auto alpha = font.glyph_for(U'\u0391');
  ASSERT_TRUE(alpha);
  EXPECT_EQ((*alpha)[0], 65);
  ASSERT_TRUE(font.glyph_for(U'\u263A'));
  EXPECT_EQ((*font.glyph_for(U'\u263A'))[0], 1);
  EXPECT_FALSE(font.glyph_for(U'\u0301')) << "a character inside a sequence is no glyph's own";
  EXPECT_FALSE(font.glyph_for(U'B'));
}

TEST(PsfFontTest, Psf2GlyphsByTheirCharacters) {
  const PsfFont font = PsfFont::parse(psf2_font());
  EXPECT_EQ(font.width(), 10);
  EXPECT_EQ(font.row_bytes(), 2);
  const auto block = font.glyph_for(U'\u2588');
  ASSERT_TRUE(block);
  EXPECT_EQ(Bytes(block->begin(), block->end()), (Bytes{0x22, 0x40}));
  EXPECT_EQ((*font.glyph_for(U'x'))[0], 0x11);
  EXPECT_FALSE(font.glyph_for(U'a'));
}

TEST(PsfFontTest, RefusesWhatIsNoUsableFont) {
  Bytes no_table = psf1_font();
  no_table[2] = 0x00;
  Bytes cut = psf1_font();
  cut.resize(100);
  Bytes psf2_cut = psf2_font();
  psf2_cut.resize(34);
  for (const Bytes& bytes : {Bytes{}, Bytes{'P', 'N', 'G', 0}, no_table, cut, psf2_cut})
    EXPECT_THROW(PsfFont::parse(bytes), std::runtime_error);
  EXPECT_THROW(PsfFont::load("/nonexistent/font.psf"), std::runtime_error);
}

}  // namespace
}  // namespace ombrelix::tools::screenshots
