/*
 * Checks how the DOS attribute bits kept in a host file's user.DOSATTRIB attribute are read and
 * used. Table cases give raw values to the text parser, and a plain test asks which bits hide an
 * entry from dir. The last test sets real attributes in a temporary folder and asks for each name
 * twice, through the open folder and by its whole path, expecting one answer from both. Where no
 * bits can be read the answer is nullopt, which is distinct from zero.
 */
#include "platform/command/dos_attributes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/unique_fd.h"
#include "support/case_names.h"
#include "support/temp_folder.h"

namespace ombrelix::platform::command {
namespace {

struct AttributeCase {
  const char* name;
  // A std::string, not a C string, because some values hold NULs: "0x27\0" with length 5 keeps its
  // last byte.
  std::string value;
  std::optional<std::uint32_t> bits;
};

class DosAttributeTextTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(DosAttributeTextTest, ReadsTheHexText) {
  EXPECT_EQ(parse_dos_attribute_text(GetParam().value), GetParam().bits);
}

// A bad value is refused whole, not read as far as it goes: "0x2g" is not 0x2, and "0x123456789",
// which needs 33 bits, is not cut down to 32.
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
  // A file without the attribute stays visible.
  EXPECT_FALSE(hidden_from_dir(std::nullopt));
}

// The look-up by name in the open folder answers for the very file its whole path names,
// whatever that file is and whatever the attribute holds.
TEST(DosAttributesInFolderTest, AnswersAsTheLookUpByPath) {
  const TempFolder folder;
  const std::filesystem::path at = folder.path();
  const auto marked = [&](const char* name, const std::string& value) {
    std::ofstream(at / name) << name;
    return ::setxattr((at / name).c_str(), "user.DOSATTRIB", value.data(), value.size(), 0) == 0;
  };
  // The first file is also the probe: where the file system refuses the attribute, every
  // expectation below would be wrong, so the test is skipped.
  if (!marked("HIDDEN.SYS", "0x22"))
    GTEST_SKIP() << "the host keeps no user attributes here (errno " << errno << ")";
  marked("SYSTEM.DLL", "0x24");
  marked("ARCHIVE.TXT", "0x20");
  marked("TOOLONG.TXT", "0x22" + std::string(300, ' '));  // more than is read: none
  std::ofstream(at / "PLAIN.TXT") << "plain";
  std::filesystem::create_directory(at / "FOLDER");
  ::setxattr((at / "FOLDER").c_str(), "user.DOSATTRIB", "0x12", 4, 0);
  std::filesystem::create_symlink("HIDDEN.SYS", at / "LINK.SYS");
  std::filesystem::create_symlink("NOWHERE", at / "DANGLING");
  const UniqueFd folder_fd(::open(at.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder_fd.is_open());

  // LINK.SYS answers with the bits of HIDDEN.SYS, so links are followed; a dangling link and a
  // missing name both give none, not an error.
  const struct {
    const char* name;
    std::optional<std::uint32_t> bits;
  } cases[] = {{"HIDDEN.SYS", 0x22}, {"SYSTEM.DLL", 0x24}, {"ARCHIVE.TXT", 0x20},
               {"TOOLONG.TXT", {}},  {"PLAIN.TXT", {}},    {"FOLDER", 0x12},
               {"LINK.SYS", 0x22},   {"DANGLING", {}},     {"MISSING", {}}};
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(dos_attributes_in_folder(folder_fd.get(), at, entry.name, false), entry.bits);
    EXPECT_EQ(dos_attributes(at / entry.name, false), entry.bits);
  }
}

}  // namespace
}  // namespace ombrelix::platform::command
