#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace ombrelix::platform {
namespace {

TEST(Cp437Test, ShowsGraphicFormsAndTheUpperHalf) {
  const struct {
    std::uint8_t glyph;
    const char* utf8;
  } cases[] = {
      {0, " "},   {1, "☺"},   {7, "•"},   {10, "◙"},  {13, "♪"},       {16, "►"},
      {17, "◄"},  {26, "→"},  {27, "←"},  {31, "▼"},  {' ', " "},      {'A', "A"},
      {'~', "~"}, {127, "⌂"}, {128, "Ç"}, {179, "│"}, {184, "╕"},      {195, "├"},
      {196, "─"}, {197, "┼"}, {219, "█"}, {223, "▀"}, {225, "ß"},      {230, "µ"},
      {248, "°"}, {249, "∙"}, {250, "·"}, {253, "²"}, {255, "\u00A0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp437_to_utf8(c.glyph), c.utf8) << int{c.glyph};
  }
  EXPECT_EQ(cp437_code_point(219), U'\u2588');
}

TEST(Cp437Test, NoCodeComesOutAsAControlCharacter) {
  for (int glyph = 0; glyph < 256; ++glyph) {
    const char32_t code_point = cp437_code_point(static_cast<std::uint8_t>(glyph));
    EXPECT_TRUE(code_point >= 0x20 && code_point != 0x7F &&
                !(code_point >= 0x80 && code_point < 0xA0))
        << glyph;
  }
}

}  // namespace
}  // namespace ombrelix::platform
