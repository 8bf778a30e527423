#include "platform/command/dos_attributes.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_names.h"

namespace ombrelix::platform::command {
namespace {

struct AttributeCase {
  const char* name;
  std::string value;
  std::optional<std::uint32_t> bits;
};

class DosAttributeTextTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(DosAttributeTextTest, ReadsTheHexText) {
  EXPECT_EQ(parse_dos_attribute_text(GetParam().value), GetParam().bits);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DosAttributeTextTest,
    ::testing::Values(AttributeCase{"WineText", "0x22", 0x22},  // the text alone
                      AttributeCase{"TextWithItsNul", std::string("0x27\0", 5), 0x27},
                      AttributeCase{"UpperCaseXOneDigit", "0X6", 0x06},
                      // Samba's binary form: the text, its NUL, then version and the bits again.
                      AttributeCase{"SambaBinaryForm",
                                    std::string("0x20\0\x03\x00\x00\x00\x20\x00\x00\x00", 13),
                                    0x20},
                      AttributeCase{"BinaryWithoutText",
                                    std::string("\0\x05\x00\x01\x00\x00\x00", 7), std::nullopt},
                      AttributeCase{"PrefixAlone", "0x", std::nullopt},
                      AttributeCase{"NoPrefix", "22", std::nullopt},
                      AttributeCase{"NotHex", "0x2g", std::nullopt},
                      AttributeCase{"MoreThan32Bits", "0x123456789", std::nullopt},
                      AttributeCase{"Empty", "", std::nullopt}),
    testing::NameOfCase());

TEST(HiddenFromDirTest, HiddenOrSystemBitHides) {
  EXPECT_TRUE(hidden_from_dir(0x02));
  EXPECT_TRUE(hidden_from_dir(0x04));
  EXPECT_TRUE(hidden_from_dir(0x27));
  EXPECT_FALSE(hidden_from_dir(0x21));  // read-only and archive do not
  EXPECT_FALSE(hidden_from_dir(std::nullopt));
}

}  // namespace
}  // namespace ombrelix::platform::command
