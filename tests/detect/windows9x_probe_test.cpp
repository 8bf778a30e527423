/*
 * Checks that a stored version text is recognised as Windows 95 or 98 by the first ten characters
 * of a line. The test writes the text and opens it under the version file's number, since the
 * probe reads a file that is already open; afterwards that number must be closed, whatever the
 * answer.
 */
#include "detect/windows9x_probe.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "support/case_names.h"
#include "support/store_fixture.h"

namespace ombrelix::detect {
namespace {

using Lines = std::vector<std::string>;

struct ProbeCase {
  const char* name;
  Lines version_text;
  bool windows9x;
};

class ProbeTest : public ::testing::TestWithParam<ProbeCase>, public testing::StoreFixture {};

TEST_P(ProbeTest, FirstTenCharactersNameWindows95Or98) {
  drive.write_store("ver.txt", GetParam().version_text);
  services.open_input("c:\\windows\\ombrelix\\ver.txt", kVersionFileNumber);
  EXPECT_EQ(windows9x_probe(services), GetParam().windows9x);
  EXPECT_FALSE(services.files().is_open(kVersionFileNumber));
}

// "Windows 95" is exactly ten characters, so what follows it does not count, while "Windows 9"
// falls one short. An empty first line does not end the search, and an empty file answers false
// instead of failing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeTest,
    ::testing::Values(ProbeCase{"Windows95", {"", "Windows 95. [Version 4.00.950]", ""}, true},
                      ProbeCase{"Windows98", {"", "Windows 98 [Version 4.10.2222]", ""}, true},
                      ProbeCase{"ExactlyTenCharacters", {"Windows 98"}, true},
                      ProbeCase{
                          "Millennium", {"", "Windows Millennium [Version 4.90.3000]"}, false},
                      ProbeCase{"LeadingBlank", {" Windows 95"}, false},
                      ProbeCase{"CaseMatters", {"WINDOWS 95", "windows 98"}, false},
                      ProbeCase{"ShorterLine", {"Windows 9"}, false},
                      ProbeCase{"Linux", {"", "Linux 6.1", ""}, false},
                      ProbeCase{"Empty", {}, false}),
    testing::NameOfCase());

}  // namespace
}  // namespace ombrelix::detect
