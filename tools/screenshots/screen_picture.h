#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/screen_model.h"
#include "screenshots/png_writer.h"
#include "screenshots/psf_font.h"

namespace ombrelix::tools::screenshots {

// The 16 colours of the VGA text mode, by attribute value.
std::span<const Rgb> vga_palette();

// The fonts a glyph is looked for in, in order, by its Unicode character.
class ConsoleFont {
 public:
  explicit ConsoleFont(std::vector<PsfFont> fonts);
  int height() const { return fonts_.front().height(); }
  // The glyph for a code page 437 byte; nullopt when no font has it.
  std::optional<std::span<const std::uint8_t>> glyph_for(std::uint8_t cp437) const;

 private:
  std::vector<PsfFont> fonts_;
};

// The screen as a VGA text mode shows it: cells 9 pixels wide (the line-drawing glyphs C0-DF
// carry their eighth column into the ninth), the font's height, foreground on background.
IndexedImage screen_picture(const platform::ScreenModel& screen, const ConsoleFont& font);

}  // namespace ombrelix::tools::screenshots
