// A prefix whose registry files Wine has not written yet when the monitor first runs on it:
// the run sets up without a registry baseline, and once Wine has written them the runs go on
// by themselves, never stopping at the missing registry baseline.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/crlf_files.h"
#include "support/temp_folder.h"
#include "support/wine_session.h"

namespace ombrelix::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRegistryFiles[] = {"system.reg", "user.reg", "userdef.reg"};

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

Ran run_monitor(const fs::path& drive_c, const platform::TempFolder& outputs) {
  const std::string command = "OMBRELIX_DRIVE_C='" + drive_c.string() +
                              "' '" OMBRELIX_BINARY_DIR "/ombrelix' --batch </dev/null >'" +
                              (outputs / "out").string() + "' 2>'" + (outputs / "err").string() +
                              "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_bytes(outputs / "out"),
          read_bytes(outputs / "err")};
}

TEST(WineRegistryLateTest, AFirstRunBeforeTheRegistryFilesGoesOnOnceTheyAreThere) {
  OMBRELIX_WINE_OR_SKIP(wine);
  wine->wait_for_registry_files();
  // Hard links: the prefix is hundreds of megabytes, and the monitor writes nothing on the
  // drive but its own store folder, which the copy makes afresh.
  const platform::TempFolder folder;
  const fs::path prefix = folder / "prefix";
  const std::string copy = "cp -al '" + wine->prefix().string() + "' '" + prefix.string() + "'";
  ASSERT_EQ(std::system(copy.c_str()), 0);
  const fs::path store = prefix / "drive_c" / "windows" / "ombrelix";
  fs::remove_all(store);
  for (const char* file : kRegistryFiles)
    fs::rename(prefix / file, folder / file);

  const Ran first = run_monitor(prefix / "drive_c", folder);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_TRUE(fs::exists(store / "win.dir")) << first.err;
  EXPECT_FALSE(fs::exists(store / "reg.txt"));

  for (const char* file : kRegistryFiles)
    fs::rename(folder / file, prefix / file);
  const Ran second = run_monitor(prefix / "drive_c", folder);
  EXPECT_LE(second.status, 1) << second.err;
  EXPECT_EQ(second.err.find("error 53"), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("reg.txt is taken now"), std::string::npos) << second.err;
  EXPECT_TRUE(fs::exists(store / "reg.txt")) << second.err;

  const Ran third = run_monitor(prefix / "drive_c", folder);
  EXPECT_EQ(third.status, 0) << third.err << third.out;
  EXPECT_EQ(third.out, "");
}

}  // namespace
}  // namespace ombrelix::testing
