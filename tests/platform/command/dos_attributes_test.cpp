#include "platform/command/dos_attributes.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrelix::platform::command {
namespace {

struct AttributeCase {
  std::string value;
  std::optional<std::uint32_t> bits;
};

class DosAttributeTextTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(DosAttributeTextTest, ReadsTheHexText) {
  EXPECT_EQ(parse_dos_attribute_text(GetParam().value), GetParam().bits);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DosAttributeTextTest,
    ::testing::Values(AttributeCase{"0x22", 0x22},                    // Wine: the text alone
                      AttributeCase{std::string("0x27\0", 5), 0x27},  // text with its NUL
                      AttributeCase{"0X6", 0x06},                     // upper-case X, one digit
                      // Samba's binary form: the text, its NUL, then version and the bits again.
                      AttributeCase{std::string("0x20\0\x03\x00\x00\x00\x20\x00\x00\x00", 13),
                                    0x20},
                      AttributeCase{std::string("\0\x05\x00\x01\x00\x00\x00", 7), std::nullopt},
                      AttributeCase{"0x", std::nullopt}, AttributeCase{"22", std::nullopt},
                      AttributeCase{"0x2g", std::nullopt},
                      AttributeCase{"0x123456789", std::nullopt}, AttributeCase{"", std::nullopt}));

TEST(HiddenFromDirTest, HiddenOrSystemBitHides) {
  EXPECT_TRUE(hidden_from_dir(0x02));
  EXPECT_TRUE(hidden_from_dir(0x04));
  EXPECT_TRUE(hidden_from_dir(0x27));
  EXPECT_FALSE(hidden_from_dir(0x21));  // read-only and archive do not
  EXPECT_FALSE(hidden_from_dir(std::nullopt));
}

}  // namespace
}  // namespace ombrelix::platform::command
