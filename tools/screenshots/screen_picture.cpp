/*
 * Draws a text screen as an image of palette indexes. screen_picture takes each cell, asks
 * ConsoleFont for the glyph of its code page 437 byte and paints foreground and background pixel
 * by pixel; vga_palette supplies the colours those indexes stand for. ConsoleFont checks its fonts
 * once, when it is built, so that drawing can rely on one byte per glyph row and a single height.
 */
#include "screenshots/screen_picture.h"

#include <stdexcept>

#include "platform/cp437.h"

namespace ombrelix::tools::screenshots {
namespace {

constexpr int kCellWidth = 9;
constexpr std::uint8_t kFirstLineDrawing = 0xC0;
constexpr std::uint8_t kLastLineDrawing = 0xDF;

constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Characters some console fonts draw under a neighbouring code point.
char32_t stand_in(char32_t code_point) {
  switch (code_point) {
    case U'\u25BA':
      return U'\u25B6';  // black right-pointing pointer
    case U'\u25C4':
      return U'\u25C0';  // black left-pointing pointer
    default:
      return code_point;
  }
}

}  // namespace

std::span<const Rgb> vga_palette() {
  return kVgaPalette;
}

ConsoleFont::ConsoleFont(std::vector<PsfFont> fonts) : fonts_(std::move(fonts)) {
  // height() reads the front font, so an empty list must not get through.
  if (fonts_.empty())
    throw std::invalid_argument("no console font");
  for (const PsfFont& font : fonts_) {
    if (font.width() != 8 || font.height() != fonts_.front().height())
      throw std::runtime_error("the console fonts must all be 8 pixels wide and equally high");
  }
}

std::optional<std::span<const std::uint8_t>> ConsoleFont::glyph_for(std::uint8_t cp437) const {
  const char32_t code_point = platform::cp437_code_point(cp437);
  for (const char32_t wanted : {code_point, stand_in(code_point)}) {
    for (const PsfFont& font : fonts_) {
      if (const auto glyph = font.glyph_for(wanted))
        return glyph;
    }
  }
  return std::nullopt;
}

IndexedImage screen_picture(const platform::ScreenModel& screen, const ConsoleFont& font) {
  IndexedImage image;
  image.width = platform::kScreenColumns * kCellWidth;
  image.height = platform::kScreenRows * font.height();
  image.pixels.assign(std::size_t(image.width) * image.height, 0);
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      const platform::Cell& cell = screen.cell(row, column);
      const auto glyph = cell.glyph == ' ' ? std::nullopt : font.glyph_for(cell.glyph);
      const bool carries_on = cell.glyph >= kFirstLineDrawing && cell.glyph <= kLastLineDrawing;
      for (int y = 0; y < font.height(); ++y) {
        const std::uint8_t bits = glyph ? (*glyph)[y] : 0;
        // Screen rows and columns count from 1: with a 16-pixel font, row 2, column 3 starts at y
        // 16, x 18.
        std::uint8_t* line =
            &image.pixels[std::size_t((row - 1) * font.height() + y) * image.width +
                          (column - 1) * kCellWidth];
        for (int x = 0; x < kCellWidth; ++x) {
          // In line-drawing glyphs the ninth column repeats the eighth, so horizontal lines join
          // across cells; elsewhere -1 leaves it background.
          const int source = x < 8 ? x : (carries_on ? 7 : -1);
          const bool lit = source >= 0 && (bits & (0x80 >> source)) != 0;
          // The background keeps three bits, so 9 is drawn as 1, while the foreground has all 16
          // colours.
          line[x] = lit ? cell.attribute.foreground & 0x0F : cell.attribute.background & 0x07;
        }
      }
    }
  }
  return image;
}

}  // namespace ombrelix::tools::screenshots
