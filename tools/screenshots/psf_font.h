#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace ombrelix::tools::screenshots {

// A Linux console font in PC Screen Font form (PSF1 or PSF2, uncompressed) with its Unicode
// table, which says which glyph shows which characters.
class PsfFont {
 public:
  // Throws std::runtime_error when the file is missing, no PSF font, cut short, or carries
  // no Unicode table.
  static PsfFont load(const std::filesystem::path& file);
  static PsfFont parse(std::span<const std::uint8_t> bytes);

  int width() const { return width_; }
  int height() const { return height_; }
  // The glyph's rows, each `row_bytes()` long with the leftmost pixel in the top bit;
  // nullopt when the font has no glyph for the character.
  std::optional<std::span<const std::uint8_t>> glyph_for(char32_t code_point) const;
  int row_bytes() const { return (width_ + 7) / 8; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> bitmaps_;
  std::map<char32_t, std::size_t> glyph_of_;  // code point to glyph index
};

}  // namespace ombrelix::tools::screenshots
