// The hand-made hives of tests/data/creg-samples: packed key trees, odd names, values of
// every size and type, broken headers. Each readable one must give the keys and values the
// second library's reading beside it lists; the others must be refused clearly.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/registry/hive_image.h"
#include "platform/registry/parse_win32registry_view.h"
#include "platform/registry/registry_export.h"

namespace ombrelix::platform::registry {
namespace {

const std::filesystem::path kSamples =
    std::filesystem::path(OMBRELIX_SOURCE_DIR) / "tests" / "data" / "creg-samples";

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CregSamplesTest, ReadsTheKeysAndValuesTheSecondReadingLists) {
  for (const char* name : {"win95_key_tests", "win95_value_tests", "win95_iter_tests",
                           "win95_entry_tests", "win95_compare_tests1", "win95_compare_tests2",
                           "win95_compare_tests3", "fake_system_dat", "fake_user_dat"}) {
    const HiveImage hive = HiveImage::load(kSamples / (std::string(name) + ".rf"), name);
    const std::string listed =
        read_file(kSamples / (std::string(name) + ".parse-win32registry.txt"));
    ASSERT_FALSE(listed.empty()) << name;
    EXPECT_EQ(comparable_lines(hive), comparable_lines(listed)) << name;
  }
}

TEST(CregSamplesTest, ExportsTheSampleWithEveryValueForm) {
  std::ostringstream out;
  const auto file = kSamples / "win95_value_tests.rf";
  const auto empty_user = kSamples / "fake_user_dat.rf";
  export_registry(file, empty_user, out);
  const std::string text = out.str();
  for (const char* line : {
           "\r\n[HKEY_LOCAL_MACHINE\\key1]\r\n\"sz1\"=\"www.perl.org\"\r\n",
           "\r\n\"sz2\"=\"www.perl.org\"\r\n\"sz3\"=\"\"\r\n\"sz4\"=\"\"\r\n",
           "\r\n\"binary2\"=hex:\r\n\"dword1\"=dword:04030201\r\n",
           "\r\n\"dword2\"=hex(4):01,02,03,04,05,06\r\n\"dword3\"=hex(4):01,02\r\n"
           "\"dword4\"=hex(4):\r\n",
           "\r\n\"multi_sz9\"=hex(7):61,62,63,64,65\r\n",
           "\r\n\"type500\"=hex(1f4):01,02,03,04,05,06,07,08\r\n@=dword:00000000\r\n",
           "\r\n[HKEY_USERS\\.DEFAULT]\r\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

TEST(CregSamplesTest, RefusesTheBrokenOnes) {
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"empty_file", "empty_file.rf is not a registry file"},
      {"invalid_creg_header", "invalid_creg_header.rf is not a registry file"},
      {"invalid_rgkn_header", "invalid_rgkn_header.rf is damaged: no key tree at 0x20"},
      {"missing_rgkn_header",
       "missing_rgkn_header.rf is damaged: the file ends before its key tree"},
      // Its data block claims 30 bytes more than the file holds; inside, a key names an entry
      // that is not there and values overrun their entries.
      {"win95_error_tests",
       "win95_error_tests.rf is damaged: the file ends inside data block at 0xE8"},
  };
  for (const auto& c : cases) {
    const std::string file = std::string(c.name) + ".rf";
    try {
      HiveImage hive = HiveImage::load(kSamples / file, file);
      comparable_lines(hive);
      ADD_FAILURE() << c.name;
    } catch (const HiveError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace ombrelix::platform::registry
