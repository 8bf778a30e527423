#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "creg/hive_key.h"
#include "creg/hive_writer.h"
#include "platform/registry/registry_export.h"
#include "support/child_process.h"
#include "support/sanitizers.h"
#include "support/temp_folder.h"

namespace ombrelix::platform::registry {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDepth = 4000;
constexpr std::size_t kNameLength = 255;
// What the export may hold at its peak beyond the test process it was forked from: the two
// hives, the deepest path and its write buffer, with room to spare.
constexpr long kMostKilobytes = 96 * 1024;
// The old export held its text twice and needed four gigabytes here; the child is held to one,
// so that a regression fails the test instead of starving the machine.
constexpr rlim_t kAddressSpace = rlim_t{1} << 30;

// A 4,000-deep chain of keys with 255-character names: about 1.2 MB of hive, but each key
// line repeats the whole path above it, so the text is about two gigabytes.
class DeepHiveTest : public ::testing::Test {
 protected:
  DeepHiveTest() {
    tools::creg::HiveKey root;
    tools::creg::HiveKey* key = &root;
    for (std::size_t depth = 0; depth < kDepth; ++depth) {
      key = &key->add_key(std::string(kNameLength - 4, 'k') + std::to_string(1000 + depth));
    }
    key->set_string("Deepest", "here");
    tools::creg::write_hive(temp_ / "SYSTEM.DAT", root);
    tools::creg::write_hive(temp_ / "USER.DAT", tools::creg::HiveKey{});
  }
  TempFolder temp_;
};

TEST_F(DeepHiveTest, TheExportStreamsWithMemoryBoundedByTheHive) {
  if (testing::kUnderSanitizers)
    GTEST_SKIP() << testing::kNoMemoryBoundsUnderSanitizers;
  // Every key line: CR LF, "[", root, a backslash and a name per level, "]", CR LF.
  std::uint64_t expected = 0;
  for (std::size_t depth = 0; depth <= kDepth; ++depth)
    expected += 2 + 1 + std::string("HKEY_LOCAL_MACHINE").size() + depth * (kNameLength + 1) + 3;
  expected += std::string("\"Deepest\"=\"here\"\r\n").size();
  expected += std::string("REGEDIT4\r\n").size() + std::string("\r\n[HKEY_USERS]\r\n").size() + 2;

  const testing::ChildOutcome outcome = testing::run_in_child(
      [&] {
        std::uint64_t written = 0;
        std::string last;
        export_registry(HiveFile{temp_ / "SYSTEM.DAT", "SYSTEM.DAT"},
                        HiveFile{temp_ / "USER.DAT", "USER.DAT"}, [&](std::string_view text) {
                          written += text.size();
                          last.append(text);
                          last.erase(0, last.size() > 64 ? last.size() - 64 : 0);
                        });
        return written == expected && last.ends_with("\r\n[HKEY_USERS]\r\n\r\n") ? 0 : 1;
      },
      kAddressSpace);
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_LT(outcome.peak_kilobytes, kMostKilobytes);
  std::cout << "export of " << expected << " bytes, peak " << outcome.peak_kilobytes << " KB\n";
}

// Files far larger than their few hive bytes: refused from their headers, never read.
TEST(HugeHiveTest, IsRefusedWithoutBeingRead) {
  if (testing::kUnderSanitizers)
    GTEST_SKIP() << testing::kNoMemoryBoundsUnderSanitizers;
  struct Case {
    const char* name;
    std::uintmax_t size;
    std::string message;
  };
  TempFolder temp;
  tools::creg::HiveKey system;
  system.key("SOFTWARE").set_string("x", "1");
  tools::creg::write_hive(temp / "USER.DAT", tools::creg::HiveKey{});
  const std::uintmax_t hive_size = tools::creg::build_hive(system).size();
  char at[32];
  std::snprintf(at, sizeof at, "0x%jX", hive_size);
  for (const Case& huge : {
           Case{"2 GB", std::uintmax_t{2} << 30,
                "C:\\WINDOWS\\SYSTEM.DAT is damaged: no data block at " + std::string(at)},
           Case{"4 GB and one byte", (std::uintmax_t{4} << 30) + 1,
                "C:\\WINDOWS\\SYSTEM.DAT is too large for a registry file"},
           Case{"64 GB", std::uintmax_t{64} << 30,
                "C:\\WINDOWS\\SYSTEM.DAT is too large for a registry file"},
       }) {
    tools::creg::write_hive(temp / "SYSTEM.DAT", system);
    fs::resize_file(temp / "SYSTEM.DAT", huge.size);  // a sparse tail of zeros
    const testing::ChildOutcome outcome = testing::run_in_child(
        [&] {
          try {
            export_registry(HiveFile{temp / "SYSTEM.DAT", "C:\\WINDOWS\\SYSTEM.DAT"},
                            HiveFile{temp / "USER.DAT", "C:\\WINDOWS\\USER.DAT"},
                            [](std::string_view) {});
          } catch (const HiveError& error) {
            return error.what() == huge.message ? 0 : 2;
          }
          return 1;
        },
        kAddressSpace);
    EXPECT_EQ(outcome.exit_status, 0) << huge.name;
    EXPECT_LT(outcome.peak_kilobytes, kMostKilobytes) << huge.name;
  }
}

}  // namespace
}  // namespace ombrelix::platform::registry
