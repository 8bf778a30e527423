/*
 * Checks the writer and the text parser for Windows 9x registry hives from both ends. One test
 * lets libcreg, an independent reader, export a written file; the layout tests read header fields
 * straight out of the built bytes with two small little-endian readers. The parser tests feed
 * REGEDIT4 text and compare the resulting key tree, or the message of the exception.
 */
#include "creg/hive_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "creg/hive_key.h"
#include "creg/hive_text.h"
#include "creg/libcreg_export.h"
#include "support/temp_folder.h"

namespace ombrelix::tools::creg {
namespace {

// Goes from the highest byte down, so the bytes 04 01 00 00 give 0x104. The cast to unsigned char
// keeps bytes from 0x80 up from being sign-extended over the rest. The caller makes sure that four
// bytes follow the offset.
std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
  std::uint32_t n = 0;
  for (int i = 3; i >= 0; --i) {
    n = (n << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return n;
}

std::uint16_t u16_at(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

HiveKey small_system_hive() {
  HiveKey root;
  HiveKey& version = root.key("SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
  version.set_string("Version", "Windows 98")
      .set_string("VersionNumber", "4.10.1998")
      .set_dword("SetupFlags", 0x104)
      .set_binary("B", std::string("\x01\x02", 2));
  root.key("System\\CurrentControlSet");
  // Names a key that already exists as a parent: the expected export shows SOFTWARE once, still
  // ahead of System, now with a default value.
  root.key("SOFTWARE").set_string("", "default");
  return root;
}

TEST(HiveWriterTest, LibcregReadsWhatItWrites) {
  platform::TempFolder folder;
  const auto file = folder.path() / "SYSTEM.DAT";
  write_hive(file, small_system_hive());
  // Keys and values are expected in the order they were added, and parents that were only named in
  // a path appear as empty keys.
  EXPECT_EQ(libcreg_export_lines(file, "HKEY_LOCAL_MACHINE"),
            "\r\n[HKEY_LOCAL_MACHINE]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"
            "@=\"default\"\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\r\n"
            "\"Version\"=\"Windows 98\"\r\n"
            "\"VersionNumber\"=\"4.10.1998\"\r\n"
            "\"SetupFlags\"=dword:00000104\r\n"
            "\"B\"=hex:01,02\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\System]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet]\r\n");
}

TEST(HiveWriterTest, LaysOutHeaderKeyAreaAndBlocksAsWindowsDoes) {
  HiveKey root;
  for (int i = 0; i < 600; ++i) {
    root.add_key("Key" + std::to_string(i)).set_string("Value", std::string(100, 'x'));
  }
  const std::string hive = build_hive(root);
  ASSERT_EQ(hive.substr(0, 4), "CREG");
  ASSERT_EQ(hive.substr(0x20, 4), "RGKN");
  const std::uint32_t first_block = u32_at(hive, 8);
  const std::uint32_t key_area = u32_at(hive, 0x24);
  // The key area is measured from its own RGKN mark, which sits after the 0x20-byte file header,
  // so file positions are 0x20 more than offsets inside the area.
  EXPECT_EQ(first_block, 0x20 + key_area);
  EXPECT_EQ(key_area % 4096, 0u);
  // The free record after the last key record covers at least 32 bytes up to the area's end.
  const std::uint32_t free_record = u32_at(hive, 0x2C);
  // The root and 600 keys make 601 records of 28 bytes after a 0x20-byte area header: 32 + 16828 =
  // 16860. Rounded up to whole 4096-byte pages the area is 20480 bytes, which leaves 3620 for the
  // free record.
  EXPECT_EQ(free_record, 0x20 + 28 * 601u);
  EXPECT_EQ(u32_at(hive, 0x20 + free_record), 0x80000000u);
  EXPECT_EQ(free_record + u32_at(hive, 0x20 + free_record + 4), key_area);
  EXPECT_GE(key_area - free_record, 32u);
  // Hash of the first top-level key record ("Key0").
  EXPECT_EQ(u32_at(hive, key_record_offset(1) + 4), key_name_hash("Key0"));
  // 0x26B is 619, the sum of the upper-case letters' codes. The second name gives the same sum, so
  // case does not count and the byte E9 adds nothing.
  EXPECT_EQ(key_name_hash("SOFTWARE"), 0x26Bu);
  EXPECT_EQ(key_name_hash("software\xE9"), 0x26Bu);

  std::size_t blocks = 0;
  std::size_t at = first_block;
  // Steps from block to block by each block's own size. The loop ends right at the end of the file
  // only if the sizes add up, which is checked after it.
  while (at < hive.size()) {
    ASSERT_EQ(hive.substr(at, 4), "RGDB");
    const std::uint32_t size = u32_at(hive, at + 4);
    EXPECT_EQ(size % 4096, 0u);
    EXPECT_LE(size, 0xF000u);
    EXPECT_LE(u16_at(hive, at + 22), 255);  // next key id = keys in the block
    // Blocks carry their own number, counted from 0.
    EXPECT_EQ(u16_at(hive, at + 14), blocks);
    at += size;
    ++blocks;
  }
  EXPECT_EQ(at, hive.size());
  EXPECT_EQ(u16_at(hive, 16), blocks);
  // 255 keys take about 38 KB, well under the 0xF000 limit, so here it is the key count that
  // closes a block and not its size.
  EXPECT_EQ(blocks, 3u);  // 600 keys of ~150 bytes: 255 + 255 + 90
}

TEST(HiveWriterTest, BigEntriesCloseBlocksEarly) {
  HiveKey root;
  for (int i = 0; i < 10; ++i) {
    root.add_key("K" + std::to_string(i)).set_binary("Blob", std::string(20000, '\x5A'));
  }
  const std::string hive = build_hive(root);
  // Two entries take some 40000 bytes and a third would bring them to 60000, over 57344, so ten
  // keys need five blocks.
  EXPECT_EQ(u16_at(hive, 16), 5u);  // two 20 KB entries per 56 KiB block
}

// The key tree itself accepts both oversized fields; the refusal comes when the hive is built.
// 65536 is the smallest length that no longer fits in 16 bits.
TEST(HiveWriterTest, RefusesFieldsTheFormatCannotHold) {
  HiveKey root;
  root.add_key(std::string(70000, 'n'));
  EXPECT_THROW(build_hive(root), std::length_error);
  HiveKey data_root;
  data_root.add_key("K").set_binary("Big", std::string(65536, '\0'));
  EXPECT_THROW(build_hive(data_root), std::length_error);
}

TEST(HiveTextTest, ReadsTheExportForm) {
  const HiveKey root = parse_hive_text(
      "REGEDIT4\r\n"
      "\r\n"
      "; comment\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n"
      "\"Quote\\\"And\\\\Backslash\"=\"C:\\\\WINDOWS \\\"x\\\"\"\n"
      "@=\"default\"\n"
      "\"Count\"=dword:0000000a\n"
      "\"Blob\"=hex:01,02,\\\n"
      "  03\n"
      "\"Path\"=hex(2):25,00\n"
      "\"Empty\"=hex:\n"
      "[software\\test\\Sub]\n");
  // A single top-level key shows two things: the HKEY_LOCAL_MACHINE part is dropped from the path,
  // and the lower-case [software\test\Sub] joins the existing keys instead of making new ones.
  ASSERT_EQ(root.subkeys().size(), 1u);
  const HiveKey& test = root.subkeys().front().subkeys().front();
  EXPECT_EQ(test.name(), "Test");
  ASSERT_EQ(test.values().size(), 6u);
  // Data holding zero bytes is given with its length, since a plain literal would stop at the
  // first zero. The dword 0000000a is stored lowest byte first, as 0a 00 00 00.
  const struct {
    const char* name;
    std::uint32_t type;
    std::string data;
  } expected[] = {
      {"Quote\"And\\Backslash", kTypeString, "C:\\WINDOWS \"x\""},
      {"", kTypeString, "default"},
      {"Count", kTypeDword, std::string("\x0a\0\0\0", 4)},
      {"Blob", kTypeBinary, "\x01\x02\x03"},
      {"Path", kTypeExpandString, std::string("%\0", 2)},
      {"Empty", kTypeBinary, ""},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(test.values()[i].name, expected[i].name) << i;
    EXPECT_EQ(test.values()[i].type, expected[i].type) << i;
    EXPECT_EQ(test.values()[i].data, expected[i].data) << i;
  }
  ASSERT_EQ(test.subkeys().size(), 1u);
  EXPECT_EQ(test.subkeys().front().name(), "Sub");
}

TEST(HiveTextTest, NamesTheLineOfAMalformedEntry) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"[A\n\"x\"=\"1\"\n", "line 1: missing ]"},
      {"[A]\n\"x\"=dword:zz\n", "line 2: bad hex number \"zz\""},
      {"[A]\n\"x\"=\"open\n", "line 2: missing closing quote"},
      {"[A]\nx=1\n", "line 2: expected [key], \"name\"= or @="},
      {"[A]\n\"x\"=hex:01,\\\n", "line 2: hex list continues past the end"},
      {"[A]\n\"x\"=hex:100\n", "line 2: byte out of range"},
  };
  for (const auto& c : cases) {
    try {
      parse_hive_text(c.text);
      // Reached only when the parser accepts the text, which is a failure too.
      ADD_FAILURE() << c.text;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace ombrelix::tools::creg
