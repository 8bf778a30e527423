#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

// The well-formed cases are also what the encoder must give back, one to four bytes long.
TEST(Cp437Test, DecodesOnlyWellFormedUtf8) {
  const struct {
    const char* bytes;
    std::optional<char32_t> character;
  } cases[] = {
      {"A", U'A'},
      {"\xC3\xA9", U'\u00E9'},
      {"\xE2\x82\xAC", U'\u20AC'},
      {"\xF0\x9F\x98\x80", U'\U0001F600'},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF'},
      {"\xC0\xAF", std::nullopt},          // "/" in an overlong form
      {"\xC1\xBF", std::nullopt},          // overlong
      {"\xE0\x80\xAF", std::nullopt},      // overlong in three bytes
      {"\xF0\x80\x80\xAF", std::nullopt},  // overlong in four bytes
      {"\xED\xA0\x80", std::nullopt},      // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", std::nullopt},
      {"\x80", std::nullopt},       // a continuation byte alone
      {"\xC3", std::nullopt},       // cut short
      {"\xC3\xA9x", std::nullopt},  // more than one sequence
      {"\xC3\x28", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_utf8(c.bytes), c.character) << testing::PrintToString(std::string(c.bytes));
    if (c.character) {
      EXPECT_EQ(utf8_of(*c.character), c.bytes);
    }
  }
}

TEST(Cp437Test, HostTextBecomesCodePage437ByteForByteWhereItIsNotUtf8) {
  const struct {
    std::string utf8;
    std::string oem;
  } cases[] = {
      {"caf\xC3\xA9.txt", "caf\x82.txt"},
      {"\xE2\x82\xAC.txt", "?.txt"},  // no euro sign in code page 437
      {"a\xC0\xAF"
       "b.txt",
       "a??b.txt"},  // never a "/"
      {"\xE0\x80\xAE\xE0\x80\xAE", "??????"},
      {"tab\there", "tab?here"},
      {"\xE2\x98\xBA", "?"},  // the smiley: only a glyph, never a character of a name
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_to_cp437(c.utf8, '?'), c.oem) << testing::PrintToString(c.utf8);
  }
  EXPECT_EQ(cp437_of_code_point(U'\u00E9'), 0x82);
  EXPECT_EQ(cp437_of_code_point(U'\u263A'), std::nullopt);
}

}  // namespace
}  // namespace ombrelix::platform
