/*
 * Writes small hives to a temporary folder, exports them and compares the whole text with one
 * fixed expectation. The same two key trees are stored under several block layouts, and the result
 * must not depend on the layout. Other tests patch key ids inside the bytes of a hive, or damage
 * or remove a file, to pin down how entries are found and that a failed export leaves the stream
 * empty. The last test covers the lookup of a single string, which reports failure by an empty
 * result instead of an exception.
 */
#include "platform/registry/registry_export.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "creg/hive_damage.h"
#include "creg/hive_key.h"
#include "creg/hive_writer.h"
#include "platform/registry/creg_layout.h"
#include "platform/registry/hive_image.h"
#include "platform/registry/hive_lines.h"
#include "support/temp_folder.h"

namespace ombrelix::platform::registry {
namespace {

using namespace std::string_literals;
using tools::creg::HiveKey;
using tools::creg::HiveLayout;

// The order of these calls is the order of the expected export: the value without a name is added
// last and so comes out last, as "@". A change here needs the same change in kExpectedExport.
HiveKey system_hive() {
  HiveKey root;
  HiveKey& version = root.key("SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
  version.set_string("Version", "Windows 98")
      .set_string("VersionNumber", "4.10.1998")
      .set_string("SubVersionNumber", " A")
      .set_dword("SetupFlags", 0x104)
      .set_binary("B", "\x01\x02")
      .add_value("Quote\"And\\Backslash", 1, "C:\\WINDOWS \"x\"")
      .add_value("", 1, "default text");
  version.key("Setup");
  root.key("Enum\\Root").add_value("Path", 2, "%windir%\0"s);
  root.key("System");
  return root;
}

HiveKey user_hive() {
  HiveKey root;
  root.key(".DEFAULT\\Control Panel\\Desktop").set_string("Wallpaper", "(None)");
  return root;
}

// Each key on the way to a deeper one has its own line, even without values. The blank line at the
// end belongs to the format and is there even when the last key has values.
constexpr const char* kExpectedExport =
    "REGEDIT4\r\n"
    "\r\n[HKEY_LOCAL_MACHINE]\r\n"
    "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"
    "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft]\r\n"
    "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows]\r\n"
    "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\r\n"
    "\"Version\"=\"Windows 98\"\r\n"
    "\"VersionNumber\"=\"4.10.1998\"\r\n"
    "\"SubVersionNumber\"=\" A\"\r\n"
    "\"SetupFlags\"=dword:00000104\r\n"
    "\"B\"=hex:01,02\r\n"
    "\"Quote\\\"And\\\\Backslash\"=\"C:\\\\WINDOWS \\\"x\\\"\"\r\n"
    "@=\"default text\"\r\n"
    "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup]\r\n"
    "\r\n[HKEY_LOCAL_MACHINE\\Enum]\r\n"
    "\r\n[HKEY_LOCAL_MACHINE\\Enum\\Root]\r\n"
    "\"Path\"=hex(2):25,77,69,6e,64,69,72,25,00\r\n"
    "\r\n[HKEY_LOCAL_MACHINE\\System]\r\n"
    "\r\n[HKEY_USERS]\r\n"
    "\r\n[HKEY_USERS\\.DEFAULT]\r\n"
    "\r\n[HKEY_USERS\\.DEFAULT\\Control Panel]\r\n"
    "\r\n[HKEY_USERS\\.DEFAULT\\Control Panel\\Desktop]\r\n"
    "\"Wallpaper\"=\"(None)\"\r\n"
    "\r\n";

// The folder must be declared before the two paths, since members are initialized in order of
// declaration and both paths are built from it.
struct Hives {
  platform::TempFolder folder;
  std::filesystem::path system = folder.path() / "SYSTEM.DAT";
  std::filesystem::path user = folder.path() / "USER.DAT";

  explicit Hives(const HiveLayout& layout = {}) {
    tools::creg::write_hive(system, system_hive(), layout);
    tools::creg::write_hive(user, user_hive(), layout);
  }
};

std::string export_text(const Hives& hives) {
  std::ostringstream out;
  // Plain paths are passed here, so an error message names the file by its path; the HiveFile form
  // gives a separate name to show.
  export_registry(hives.system, hives.user, out);
  return out.str();
}

TEST(RegistryExportTest, WritesMachineThenUsersInStoredOrder) {
  EXPECT_EQ(export_text(Hives()), kExpectedExport);
}

TEST(RegistryExportTest, ReadsKeyAreasPackedToTheLastByte) {
  HiveLayout tight;
  tight.spare_key_area = false;
  tight.pad_blocks = false;
  EXPECT_EQ(export_text(Hives(tight)), kExpectedExport);
}

TEST(RegistryExportTest, ReadsOneKeyPerBlockAndEveryKeyInOneBlock) {
  // With 1 each key with an entry has a block to itself; 1000 is far more than either tree holds,
  // so all entries share a block.
  for (const std::size_t per_block : {std::size_t{1}, std::size_t{1000}}) {
    HiveLayout layout;
    layout.keys_per_block = per_block;
    EXPECT_EQ(export_text(Hives(layout)), kExpectedExport) << per_block;
  }
}

std::size_t u32_at(const std::string& bytes, std::size_t at) {
  std::size_t value = 0;
  // Reads from the highest byte down, low byte being stored first: 04 01 00 00 gives 0x104. The
  // test i-- > 0 ends the loop before the unsigned index is used below zero.
  for (std::size_t i = 4; i-- > 0;)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Keys A, B and C under a root without values: their entries are the first three of block 0,
// numbered 0, 1 and 2 as Windows numbers them. Each key record and each entry is given the id
// of the table instead, as another writer may number them.
std::string lines_with_ids(const std::uint16_t (&record_ids)[3],
                           const std::uint16_t (&entry_ids)[3]) {
  HiveKey root;
  root.key("A").set_string("a", "1");
  root.key("B").set_string("b", "2");
  root.key("C").set_string("c", "3");
  std::string bytes = tools::creg::build_hive(root);
  // The header field holds the offset of the first block, and the first entry follows directly
  // after that block's header.
  std::size_t entry = u32_at(bytes, creg::kFirstBlockField) + creg::kBlockHeaderSize;
  for (std::size_t key = 0; key < 3; ++key) {
    // Record 0 is the root, so A, B and C are records 1 to 3. The root has no values here and
    // takes no entry, which is why the entries start with A.
    tools::creg::put_u16_at(bytes, tools::creg::key_record_offset(key + 1) + 24, record_ids[key]);
    tools::creg::put_u16_at(bytes, entry + 4, entry_ids[key]);
    // An entry begins with its own size, which leads to the next one. Only the ids are changed, so
    // the sizes still hold.
    entry += u32_at(bytes, entry);
  }
  std::string out;
  append_hive_lines(out, HiveImage::from_bytes(std::move(bytes), "SYSTEM.DAT"), "M");
  return out;
}

TEST(RegistryExportTest, FindsEachKeysEntryByItsIdWhereverItStands) {
  const std::string in_order =
      "\r\n[M]\r\n\r\n[M\\A]\r\n\"a\"=\"1\"\r\n\r\n[M\\B]\r\n\"b\"=\"2\"\r\n"
      "\r\n[M\\C]\r\n\"c\"=\"3\"\r\n";
  // The record's id and the entry's id must agree for a key to be found; the order of the output
  // comes from the key records. With {2, 1, 0} in both, A still looks for 2 and finds its own
  // entry.
  EXPECT_EQ(lines_with_ids({0, 1, 2}, {0, 1, 2}), in_order);
  EXPECT_EQ(lines_with_ids({2, 1, 0}, {2, 1, 0}), in_order);    // stored in reverse
  EXPECT_EQ(lines_with_ids({10, 5, 0}, {10, 5, 0}), in_order);  // with gaps
  EXPECT_EQ(lines_with_ids({1, 2, 3}, {1, 2, 3}), in_order);    // from 1
  // Two entries of one id: both keys find the first, as Windows searching the block does.
  EXPECT_EQ(lines_with_ids({1, 1, 2}, {1, 1, 2}),
            "\r\n[M]\r\n\r\n[M\\A]\r\n\"a\"=\"1\"\r\n\r\n[M\\A]\r\n\"a\"=\"1\"\r\n"
            "\r\n[M\\C]\r\n\"c\"=\"3\"\r\n");
  // The record of C asks for 3 while the entries carry 0, 1 and 2. This must throw, not skip the
  // key.
  EXPECT_THROW(lines_with_ids({0, 1, 3}, {0, 1, 2}), HiveError);  // no entry of id 3
}

TEST(RegistryExportTest, WritesValuesOfARootThatHasAnEntry) {
  platform::TempFolder folder;
  HiveKey system;
  // A value on the root makes the root need an entry, unlike in the other hives here. The user
  // hive is a bare root and still gives its heading.
  system.set_string("OnRoot", "x");
  tools::creg::write_hive(folder.path() / "SYSTEM.DAT", system);
  tools::creg::write_hive(folder.path() / "USER.DAT", HiveKey());
  std::ostringstream out;
  export_registry(folder.path() / "SYSTEM.DAT", folder.path() / "USER.DAT", out);
  EXPECT_EQ(out.str(),
            "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE]\r\n\"OnRoot\"=\"x\"\r\n"
            "\r\n[HKEY_USERS]\r\n\r\n");
}

TEST(RegistryExportTest, WritesNothingWhenEitherHiveIsUnusable) {
  for (const char* broken : {"SYSTEM.DAT", "USER.DAT"}) {
    Hives hives;
    // These 40 bytes begin with the right signature but stop before the key tree, so the failure
    // comes from the length and not from the signature.
    hives.folder.write(broken, "CREG" + std::string(36, '\0'));
    std::ostringstream out;
    try {
      // The second member is the name shown in messages: the error must speak of the C: path, not
      // of the temporary file.
      export_registry(HiveFile{hives.system, "C:\\WINDOWS\\SYSTEM.DAT"},
                      HiveFile{hives.user, "C:\\WINDOWS\\USER.DAT"}, out);
      ADD_FAILURE() << broken;
    } catch (const HiveError& e) {
      EXPECT_EQ(std::string(e.what()),
                "C:\\WINDOWS\\"s + broken + " is damaged: the file ends before its key tree");
    }
    // When USER.DAT is the broken one, SYSTEM.DAT has been readable, so this holds only if both
    // hives are checked before the first byte is written.
    EXPECT_EQ(out.str(), "") << broken;
  }
}

TEST(RegistryExportTest, NamesAMissingHive) {
  Hives hives;
  std::filesystem::remove(hives.user);
  std::ostringstream out;
  // The inner handler checks the message and throws again, so the outer check still fails the test
  // if nothing was thrown at all.
  EXPECT_THROW(
      {
        try {
          export_registry(hives.system, hives.user, out);
        } catch (const HiveError& e) {
          EXPECT_EQ(std::string(e.what()), hives.user.string() + " cannot be read");
          throw;
        }
      },
      HiveError);
  EXPECT_EQ(out.str(), "");
}

TEST(FindStringValueTest, LooksUpKeysAndValuesWithoutRegardToCase) {
  Hives hives;
  // A value that is no string, a missing value and a missing key at any depth all give nullopt. An
  // expandable string counts as a string: its variables stay as written and its final NUL is
  // dropped.
  const struct {
    const char* key;
    const char* value;
    std::optional<std::string> found;
  } cases[] = {
      {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "VersionNumber", "4.10.1998"},
      {"software\\MICROSOFT\\windows\\currentversion", "versionnumber", "4.10.1998"},
      {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "SubVersionNumber", " A"},
      {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "", "default text"},
      {"Enum\\Root", "Path", "%windir%"},
      {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "SetupFlags", std::nullopt},  // a DWORD
      {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "Missing", std::nullopt},
      {"SOFTWARE\\Microsoft\\Windows\\Nowhere", "Version", std::nullopt},
      {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup\\Deeper", "X", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_string_value(hives.system, c.key, c.value), c.found) << c.key << " " << c.value;
  }
  // A missing file and, below, one of four bytes give nullopt too, where the export throws. The
  // overwrite has to come after the table, which reads the same SYSTEM.DAT.
  EXPECT_EQ(find_string_value(hives.folder.path() / "NONE.DAT", "SOFTWARE", "x"), std::nullopt);
  hives.folder.write("SYSTEM.DAT", "CREG");
  EXPECT_EQ(find_string_value(hives.system, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                              "VersionNumber"),
            std::nullopt);
}

}  // namespace
}  // namespace ombrelix::platform::registry
