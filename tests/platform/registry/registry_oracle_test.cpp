// Our reading of generated hives against two independent readers: libcreg (through the same
// REGEDIT4 line writer) and Parse::Win32Registry's regexport.pl.

#include <gtest/gtest.h>

#include <string>

#include "creg/hive_key.h"
#include "creg/hive_writer.h"
#include "creg/large_hive.h"
#include "creg/libcreg_export.h"
#include "platform/registry/hive_image.h"
#include "platform/registry/hive_lines.h"
#include "platform/registry/parse_win32registry_view.h"
#include "support/temp_folder.h"

namespace ombrelix::platform::registry {
namespace {

using namespace std::string_literals;
using namespace tools::creg;

// Gathers cases on which readers may differ: quotes and backslashes in names, bytes above 127, a
// NUL inside a string, a DWORD of two bytes, empty data and type numbers out of the usual range.
HiveKey odd_hive() {
  HiveKey root;
  HiveKey& odd = root.key("SOFTWARE\\Odd \"Names\"\\caf\xE9");
  odd.add_value("", kTypeString, "default")
      .add_value("Quote\"And\\Backslash", kTypeString, "C:\\WINDOWS \"x\"")
      .add_value("Empty", kTypeString, "")
      .add_value("Nul", kTypeString, "ab\0cd"s)
      .add_value("Ansi\xE9", kTypeString, "\xE0\xFF")
      .add_value("B", kTypeBinary, "\x01\x02")
      .add_value("Long", kTypeBinary, std::string(200, '\xA5'))
      .add_value("NoBytes", kTypeBinary, "")
      .add_value("Dword", kTypeDword, "\xff\xff\xff\xff")
      .add_value("ShortDword", kTypeDword, "\x01\x02")
      .add_value("Expand", kTypeExpandString, "%windir%\\x\0"s)
      .add_value("Multi", kTypeMultiString, "a\0bc\0\0"s)
      .add_value("None", kTypeNone, "\x01")
      .add_value("BigEndian", 5, "\x00\x00\x01\x00"s)
      .add_value("Type500", 500, "\x07");
  odd.add_key("");  // a key without a name
  // The two names differ only in case, so a reader that looks keys up by name instead of walking
  // the records could show one of them twice.
  odd.add_key("Twin");
  odd.add_key("twin");
  for (int i = 0; i < 40; ++i) {
    root.key("Enum\\Root\\Device" + std::to_string(i)).set_string("Class", "System");
  }
  // So long a value is spread over a great many continuation lines in hex output, which tests the
  // wrapping and the joining.
  root.key("System\\CurrentControlSet\\Control").set_binary("Big", std::string(60000, 'z'));
  return root;
}

struct Generated {
  const char* what;
  HiveKey root;
  HiveLayout layout;
};

std::string our_lines(const std::filesystem::path& file) {
  std::string out;
  // The root name must equal the one given to libcreg_export_lines, since every key line starts
  // with it.
  append_hive_lines(out, HiveImage::load(file, file.string()), "HKEY_LOCAL_MACHINE");
  return out;
}

void expect_all_readers_agree(const Generated& hive) {
  platform::TempFolder folder;
  const auto file = folder.path() / "SYSTEM.DAT";
  write_hive(file, hive.root, hive.layout);
  const std::string ours = our_lines(file);
  // This comparison comes first so that it runs even where Perl is missing.
  EXPECT_EQ(ours, libcreg_export_lines(file, "HKEY_LOCAL_MACHINE")) << hive.what;
  const std::optional<std::string> regexport = run_regexport(file);
  if (!regexport) {
    // The skip returns from this helper only. A caller's loop goes on, so the remaining layouts
    // are still compared with libcreg, though the test is reported as skipped.
    GTEST_SKIP() << "Parse::Win32Registry's regexport.pl is not installed";
  }
  EXPECT_EQ(comparable_lines(HiveImage::load(file, "SYSTEM.DAT")), comparable_lines(*regexport))
      << hive.what;
}

TEST(RegistryOracleTest, OddNamesValuesAndLayoutsReadAlike) {
  for (const std::size_t per_block : {std::size_t{1}, std::size_t{16}, std::size_t{255}}) {
    HiveLayout layout;
    layout.keys_per_block = per_block;
    expect_all_readers_agree({"odd hive", odd_hive(), layout});
  }
}

TEST(RegistryOracleTest, FiftyThousandKeysReadAlike) {
  const HiveKey root = make_large_hive();
  // Stops here if the generator's size changes, before a smaller tree could pass under this test's
  // name.
  ASSERT_EQ(root.key_count(), 51021u);
  expect_all_readers_agree({"large hive", root, {}});
}

}  // namespace
}  // namespace ombrelix::platform::registry
