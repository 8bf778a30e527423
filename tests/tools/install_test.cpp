// `make install` and `make uninstall` into a staging folder, and the manual pages as the
// formatter reads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/disk_image/image_front_end.h"
#include "support/crlf_files.h"
#include "support/temp_folder.h"

namespace ombrelix::testing {
namespace {

namespace fs = std::filesystem;

// Runs a shell command line; its standard output and standard error together.
std::string output_of(const std::string& command, int& status) {
  std::string output;
  // The redirection is appended to the command, so it covers only the last command of a list or
  // pipeline.
  if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
    char chunk[4096];
    for (std::size_t count; (count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
      output.append(chunk, count);
    // This is the raw wait status, not the exit code: 0 still means success, but an exit with 1
    // arrives as 256. Callers therefore compare it with 0 only; -1 stands for a pipe that could
    // not be opened.
    status = ::pclose(pipe);
  } else {
    status = -1;
  }
  return output;
}

// Installing and uninstalling must agree on DESTDIR and PREFIX, or the second would look for the
// files elsewhere; both command lines are built here for that reason.
std::string make_command(const fs::path& staging, const std::string& targets) {
  return std::string("make --no-print-directory -C '") + OMBRELIX_SOURCE_DIR + "' BUILD_DIR='" +
         OMBRELIX_BINARY_DIR + "' DESTDIR='" + staging.string() + "' PREFIX=/usr " + targets;
}

// The shell's own command -v exits with 0 only for a name it can resolve, so the status is the
// answer and the printed path is dropped.
bool tool_exists(const std::string& name) {
  int status = 0;
  output_of("command -v " + name, status);
  return status == 0;
}

const char* const kPrograms[] = {"ombrelix", "ombrelix-command"};
const char* const kManualPages[] = {"ombrelix.1", "ombrelix-command.1"};

TEST(InstallTest, InstallsStrippedProgramsAndManualPagesAndUninstallRemovesThem) {
  platform::TempFolder staging;
  int status = 0;
  const std::string installing = output_of(make_command(staging.path(), "install-built"), status);
  ASSERT_EQ(status, 0) << installing;

  for (const char* program : kPrograms) {
    const fs::path installed = staging / "usr/bin" / program;
    ASSERT_TRUE(fs::exists(installed)) << installed;
    EXPECT_TRUE((fs::status(installed).permissions() & fs::perms::others_exec) != fs::perms::none);
    // An ELF file keeps its section names as plain text, so a stripped program no longer contains
    // these two. The dynamic symbol table, which stripping leaves, is named .dynsym and does not
    // match.
    const std::string bytes = read_bytes(installed);
    EXPECT_EQ(bytes.find(".debug_info"), std::string::npos) << program << " keeps debug data";
    EXPECT_EQ(bytes.find(".symtab"), std::string::npos) << program << " keeps its symbols";
    EXPECT_LT(fs::file_size(installed), fs::file_size(fs::path(OMBRELIX_BINARY_DIR) / program));
  }
  // The monitor finds the init program of its user-mode kernel where it was installed.
  const fs::path guest = staging / "usr/libexec/ombrelix/ombrelix-guest";
  EXPECT_TRUE(fs::exists(guest));
  // The lookup is given the staged program's path and must answer within the staging folder, which
  // shows that it goes by the program's location and not by a fixed /usr.
  EXPECT_EQ(platform::disk_image::guest_init_beside(staging / "usr/bin/ombrelix"), guest);
  for (const char* page : kManualPages) {
    const fs::path installed = staging / "usr/share/man/man1" / page;
    ASSERT_TRUE(fs::exists(installed)) << installed;
    EXPECT_EQ(read_bytes(installed), read_bytes(fs::path(OMBRELIX_SOURCE_DIR) / "man" / page));
  }

  const std::string removing = output_of(make_command(staging.path(), "uninstall"), status);
  ASSERT_EQ(status, 0) << removing;
  for (const char* program : kPrograms)
    EXPECT_FALSE(fs::exists(staging / "usr/bin" / program));
  for (const char* page : kManualPages)
    EXPECT_FALSE(fs::exists(staging / "usr/share/man/man1" / page));
  EXPECT_FALSE(fs::exists(guest));
}

TEST(InstallTest, ManualPagesFormatWithoutWarnings) {
  if (!tool_exists("groff"))
    GTEST_SKIP() << "groff is not installed (Debian package groff-base)";
  for (const char* page : kManualPages) {
    const fs::path source = fs::path(OMBRELIX_SOURCE_DIR) / "man" / page;
    int status = 0;
    // With -z groff formats the page but prints nothing, so whatever output_of returns is a
    // warning or an error.
    const std::string warnings = output_of("groff -man -ww -z '" + source.string() + "'", status);
    EXPECT_EQ(status, 0) << page;
    EXPECT_EQ(warnings, "") << page;
    // What a reader sees: man itself, where it is installed (man-db), else groff's text.
    const std::string reader =
        tool_exists("man") ? "MANWIDTH=80 man --warnings -l '" : "groff -man -Tutf8 -ww -P-cbou '";
    // The heading is found only as unbroken plain text: -P-cbou turns off groff's colour, bold and
    // underline codes, which could otherwise split the words. The empty input keeps a reader from
    // waiting for a key.
    const std::string text = output_of(reader + source.string() + "' </dev/null", status);
    EXPECT_EQ(status, 0) << page;
    EXPECT_NE(text.find("EXIT STATUS"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace ombrelix::testing
