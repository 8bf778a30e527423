// The order in which a run's steps reach the disk, read from the system calls the crash-sweep
// tool records: what a power cut keeps of a run is some prefix of its syncs, so every step
// that commits must be synced before the next one begins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "crash_sweep/file_call_tracer.h"
#include "demo_drive/demo_drive.h"
#include "demo_drive/demo_install.h"
#include "support/temp_folder.h"
#include "support/temporary_drive.h"

namespace ombrelix::tools::crash_sweep {
namespace {

namespace demo = tools::demo_drive;
namespace fs = std::filesystem;

std::vector<FileCall> read_calls(const fs::path& record) {
  std::vector<FileCall> calls;
  std::ifstream in(record);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    FileCall call;
    fields >> call.number >> call.name >> call.result;
    for (std::string rest; std::getline(fields, rest, '"');) {
      if (std::getline(fields, rest, '"'))
        call.paths.push_back(rest);
    }
    calls.push_back(call);
  }
  return calls;
}

bool commits(const FileCall& call) {
  if (call.result != 0)
    return false;
  if (call.name == "unlink")  // a temporary file given up is no step of the run
    return !fs::path(call.paths[0]).filename().string().starts_with(".ombrelix-");
  return call.name == "rename" || call.name == "mkdir";
}

bool is_write(const FileCall& call) {
  return call.name == "write" || call.name == "pwrite64" || call.name == "writev";
}

// Each baseline and the history log that records what was found against it.
const std::map<std::string, std::string> kHistoryOfBaseline = {
    {"win.dir", "win_log.txt"},      {"winsys.dir", "wsys_log.txt"},
    {"win_ini.dir", "w_inilog.txt"}, {"sys_ini.dir", "s_inilog.txt"},
    {"reg.txt", "reg_log.txt"},
};

std::string name_of(const std::string& path) {
  return fs::path(path).filename().string();
}

// Every broken rule, one line each:
// - a rename, unlink or mkdir is followed by a sync of its folder before any other call that
//   changes a file;
// - a file put in place by a rename was synced after its last write;
// - a baseline put in place comes after a sync of its history log since the log's last
//   write, as the baseline forgets what the log alone then records.
std::vector<std::string> order_faults(const std::vector<FileCall>& calls) {
  std::vector<std::string> faults;
  std::map<std::string, bool> unsynced;  // a file written since its last sync
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const FileCall& call = calls[i];
    const std::string& path = call.paths.empty() ? std::string() : call.paths[0];
    if (is_write(call))
      unsynced[path] = true;
    if (call.name == "fsync" || call.name == "fdatasync")
      unsynced[path] = false;
    if (call.name == "rename" && call.result == 0) {
      if (unsynced[path])
        faults.push_back("renamed unsynced: " + path);
      if (const auto log = kHistoryOfBaseline.find(name_of(call.paths[1]));
          log != kHistoryOfBaseline.end()) {
        const std::string log_path = (fs::path(call.paths[1]).parent_path() / log->second);
        if (unsynced[log_path])
          faults.push_back("baseline " + call.paths[1] + " before the sync of " + log_path);
      }
      unsynced[call.paths[1]] = unsynced[path];
      unsynced.erase(path);
    }
    if (!commits(call))
      continue;
    const std::string target = call.name == "rename" ? call.paths[1] : path;
    const std::string folder = fs::path(target).parent_path().string();
    std::size_t next = i + 1;
    while (next < calls.size() && calls[next].name == "fsync" && calls[next].paths[0] != folder)
      ++next;
    if (next == calls.size() || calls[next].name != "fsync")
      faults.push_back(call.name + " of " + target + " not followed by a sync of " + folder);
  }
  return faults;
}

std::vector<FileCall> record_run(const fs::path& drive, const fs::path& record) {
  const std::string line =
      "OMBRELIX_DRIVE_C='" + drive.string() +
      "' '" OMBRELIX_BINARY_DIR "/ombrelix-crash-sweep' --record '" + record.string() +
      "' -- '" OMBRELIX_BINARY_DIR "/ombrelix' --batch </dev/null >/dev/null 2>&1";
  const int status = std::system(line.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << status;
  return read_calls(record);
}

TEST(FileCallOrderTest, ASetupAndASecondRunSyncEachStepBeforeTheNext) {
  const testing::TemporaryDrive drive(testing::DriveLayout::kEmpty);
  demo::make_demo_drive(drive.root(), demo::windows98());
  const platform::TempFolder records;
  const std::vector<FileCall> setup = record_run(drive.root(), records / "setup");
  demo::install_demo_application(drive.root(), demo::windows98());
  const std::vector<FileCall> second = record_run(drive.root(), records / "second");

  for (const auto* run : {&setup, &second}) {
    std::size_t renames = 0;
    for (const FileCall& call : *run)
      renames += call.name == "rename";
    EXPECT_GE(renames, 9u) << "the run was recorded";
    EXPECT_EQ(order_faults(*run), std::vector<std::string>{});
  }
  // The md of the store folder is synced in the Windows folder.
  ASSERT_FALSE(setup.empty());
  const auto made = std::find_if(setup.begin(), setup.end(),
                                 [](const FileCall& call) { return call.name == "mkdir"; });
  ASSERT_NE(made, setup.end());
  EXPECT_EQ((made + 1)->paths, std::vector<std::string>{fs::path(made->paths[0]).parent_path()});
}

// The rules catch what the old order did: the baseline taken away, then the history log
// never synced before the new baseline's rename, which no folder sync followed.
TEST(FileCallOrderTest, TheRulesCatchAnUnsyncedStep) {
  const std::vector<FileCall> old_order = {
      {1, "write", {"/c/WINDOWS/ombrelix/reg_log.txt"}, 40},
      {2, "unlink", {"/c/WINDOWS/ombrelix/reg.txt"}, 0},
      {3, "rename", {"/c/WINDOWS/ombrelix/reg.now", "/c/WINDOWS/ombrelix/reg.txt"}, 0},
      {4, "write", {"/c/WINDOWS/ombrelix/.ombrelix-1-2"}, 10},
      {5, "rename", {"/c/WINDOWS/ombrelix/.ombrelix-1-2", "/c/WINDOWS/ombrelix/ver.txt"}, 0},
  };
  EXPECT_EQ(
      order_faults(old_order),
      (std::vector<std::string>{"unlink of /c/WINDOWS/ombrelix/reg.txt not followed by a sync of "
                                "/c/WINDOWS/ombrelix",
                                "baseline /c/WINDOWS/ombrelix/reg.txt before the sync of "
                                "/c/WINDOWS/ombrelix/reg_log.txt",
                                "rename of /c/WINDOWS/ombrelix/reg.txt not followed by a sync of "
                                "/c/WINDOWS/ombrelix",
                                "renamed unsynced: /c/WINDOWS/ombrelix/.ombrelix-1-2",
                                "rename of /c/WINDOWS/ombrelix/ver.txt not followed by a sync of "
                                "/c/WINDOWS/ombrelix"}));
}

}  // namespace
}  // namespace ombrelix::tools::crash_sweep
