// The large drive and its install, as the benchmark uses them: the counts the benchmark's
// figures are quoted for, and the findings a whole run gives on them.
#include "demo_drive/large_drive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "demo_drive/demo_arguments.h"
#include "demo_drive/demo_drive.h"
#include "demo_drive/demo_install.h"
#include "platform/batch_device.h"
#include "platform/command/interpreter.h"
#include "platform/registry/registry_export.h"
#include "platform/services.h"
#include "run/batch_run.h"
#include "support/temp_folder.h"

namespace ombrelix::tools::demo_drive {
namespace {

using platform::TempFolder;

std::size_t files_in(const std::filesystem::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    count += entry.is_regular_file() ? 1 : 0;
  return count;
}

std::size_t lines_starting(const std::string& text, std::string_view start) {
  std::size_t count = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    count += line.starts_with(start) ? 1 : 0;
  return count;
}

struct BatchResult {
  int status;
  std::string report;
};

BatchResult run_batch(const std::filesystem::path& root) {
  platform::BatchDevice device;
  platform::Drive drive(root);
  platform::command::Interpreter interpreter(drive);
  platform::Services services(device, drive, interpreter);
  std::ostringstream report;
  std::ostringstream messages;
  const int status = run::run_batch(services, report, messages);
  return {status, report.str()};
}

TEST(LargeDriveTest, HoldsTheFilesAndKeysOfAWellUsedMachineAndTheInstallIsFoundWhole) {
  TempFolder temp;
  DemoDriveOptions options = windows98();
  options.large = true;
  make_demo_drive(temp.path(), options);
  const auto windows = temp / "WINDOWS";
  EXPECT_EQ(files_in(windows), kLargeWindowsFiles);
  EXPECT_EQ(files_in(windows / "SYSTEM"), kLargeSystemFiles);

  std::ostringstream exported;
  platform::registry::export_registry(windows / "SYSTEM.DAT", windows / "USER.DAT", exported);
  const std::string text = exported.str();
  EXPECT_GT(lines_starting(text, "["), 51'000u);
  EXPECT_GT(lines_starting(text, "\""), 200'000u);
  EXPECT_NEAR(static_cast<double>(text.size()) / 1e6, 10.8, 0.8);

  ASSERT_EQ(run_batch(temp.path()).status, run::kNoChange);
  install_demo_application(temp.path(), options);
  EXPECT_EQ(files_in(windows), kLargeWindowsFiles + kLargeAddedWindowsFiles + 2);
  EXPECT_EQ(files_in(windows / "SYSTEM"), kLargeSystemFiles + kLargeAddedSystemFiles + 1);

  const BatchResult second = run_batch(temp.path());
  EXPECT_EQ(second.status, run::kChangesFound);
  // The demo application's own changes (two files in each folder, a grown COMCTL32.DLL, one
  // line in each settings file, three registry values) come on top of the large install's.
  // A listing's file count line is a new line too.
  EXPECT_EQ(lines_starting(second.report, "new\\changed ==>"),
            kLargeChangedValues + kLargeAddedKeys + 3 + 2);
  EXPECT_EQ(lines_starting(second.report, "new file or change ===>"),
            kLargeAddedWindowsFiles + 2 + 1 + kLargeAddedSystemFiles + 1 + 1);
  EXPECT_EQ(lines_starting(second.report, "size variation =======>"), kLargeGrownSystemFiles + 1);
}

// Both demo programs take --large, with a preset before or after it.
TEST(LargeDriveTest, BothDemoProgramsTakeLargeBesideAPreset) {
  const auto parse = [](std::vector<std::string> words, bool allow_no_command_com) {
    words.insert(words.begin(), "program");
    std::vector<char*> argv;
    for (std::string& word : words)
      argv.push_back(word.data());
    return parse_demo_arguments(static_cast<int>(argv.size()), argv.data(), allow_no_command_com);
  };
  for (const bool maker : {true, false}) {
    const auto large = parse({"--large", "DIR"}, maker);
    ASSERT_TRUE(large);
    EXPECT_TRUE(large->options.large);
    EXPECT_EQ(large->folder, "DIR");
    const auto windows95_after = parse({"--large", "--windows95", "DIR"}, maker);
    ASSERT_TRUE(windows95_after);
    EXPECT_TRUE(windows95_after->options.large);
    EXPECT_EQ(windows95_after->options.registry_version, "Windows 95");
    EXPECT_FALSE(parse({"DIR"}, maker)->options.large);
    EXPECT_FALSE(parse({"--large"}, maker)) << "a folder is needed";
  }
}

}  // namespace
}  // namespace ombrelix::tools::demo_drive
