// What a run makes of a store folder that an interrupted run or setup left: every state goes
// on by itself or says how to go on, and none of them is stuck.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "demo_drive/demo_drive.h"
#include "platform/batch_device.h"
#include "platform/command/interpreter.h"
#include "run/baseline_retake.h"
#include "run/batch_run.h"
#include "support/case_names.h"
#include "support/crlf_files.h"
#include "support/temporary_drive.h"

namespace ombrelix::run {
namespace {

namespace demo = tools::demo_drive;
namespace fs = std::filesystem;

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

Ran batch_run(const fs::path& root) {
  platform::BatchDevice device;
  platform::Drive drive(root);
  platform::command::Interpreter interpreter(drive);
  platform::Services services(device, drive, interpreter);
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_batch(services, out, err);
  return {status, out.str(), err.str()};
}

Ran retake(const fs::path& root) {
  platform::BatchDevice device;
  platform::Drive drive(root);
  platform::command::Interpreter interpreter(drive);
  platform::Services services(device, drive, interpreter);
  std::ostringstream err;
  const int status = retake_baselines(services, err);
  return {status, {}, err.str()};
}

std::string first_line(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

class StoreRecoveryTest : public ::testing::Test {
 protected:
  StoreRecoveryTest() {
    demo::make_demo_drive(drive.root(), demo::windows98());
    EXPECT_EQ(batch_run(drive.root()).status, kNoChange);
  }
  void remove(const std::vector<const char*>& names) const {
    for (const char* name : names)
      fs::remove(drive.store(name));
  }
  // The history logs by name.
  std::map<std::string, std::string> history() const {
    std::map<std::string, std::string> logs;
    for (const char* log :
         {"w_inilog.txt", "s_inilog.txt", "win_log.txt", "wsys_log.txt", "reg_log.txt"}) {
      if (drive.store_has(log))
        logs[log] = testing::read_bytes(drive.store(log));
    }
    return logs;
  }
  // True when every history log begins with what it held earlier.
  bool history_kept(const std::map<std::string, std::string>& earlier) const {
    const auto now = history();
    for (const auto& [name, text] : earlier) {
      if (!now.contains(name) || !now.at(name).starts_with(text))
        return false;
    }
    return true;
  }

  testing::TemporaryDrive drive{testing::DriveLayout::kEmpty};
};

struct CutSetup {
  const char* name;
  std::vector<const char*> missing;  // what the setup had not written yet
  const char* named;
};

class UnfinishedSetupTest : public StoreRecoveryTest,
                            public ::testing::WithParamInterface<CutSetup> {};

// A setup cut anywhere after its md: the next start says so and does the setup again, the
// disclaimer included; the start after that compares, and finds nothing.
TEST_P(UnfinishedSetupTest, IsDoneAgainAtTheNextStart) {
  remove(GetParam().missing);
  const Ran again = batch_run(drive.root());
  EXPECT_EQ(again.status, kNoChange);
  EXPECT_EQ(first_line(again.err),
            std::string("ombrelix: the first-run setup of an earlier run was not finished (no ") +
                GetParam().named + " in the store folder): it is done again");
  EXPECT_NE(again.err.find("DISCLAIMER"), std::string::npos);
  for (const char* name : GetParam().missing)
    EXPECT_TRUE(drive.store_has(name)) << name;
  EXPECT_TRUE(history().empty());

  const Ran next = batch_run(drive.root());
  EXPECT_EQ(next.status, kNoChange) << next.err;
  EXPECT_EQ(next.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, UnfinishedSetupTest,
    ::testing::Values(
        CutSetup{"AfterTheFolder",
                 {"win.1st", "winsys.1st", "win_ini.1st", "sys_ini.1st", "win.dir", "winsys.dir",
                  "win_ini.dir", "sys_ini.dir", "ver.txt", "reg.txt"},
                 "win.1st"},
        CutSetup{"BeforeTheLastBaseline", {"sys_ini.dir", "ver.txt", "reg.txt"}, "sys_ini.dir"},
        CutSetup{"BeforeTheVersionText", {"ver.txt", "reg.txt"}, "ver.txt"},
        CutSetup{"BeforeTheRegistryExport", {"reg.txt"}, "reg.txt"}),
    testing::NameOfCase());

// A registry that could not be exported at the setup (a Wine prefix before Wine wrote its
// registry files): every start sets up again until the export can be made, then compares.
TEST(StoreRecoveryNoRegistryTest, ASetupWithoutItsRegistryExportGoesOnOnceItCanBeMade) {
  testing::TemporaryDrive drive{testing::DriveLayout::kEmpty};
  demo::DemoDriveOptions without_hives = demo::windows98();
  without_hives.hives = false;
  demo::make_demo_drive(drive.root(), without_hives);
  EXPECT_EQ(batch_run(drive.root()).status, kNoChange);
  ASSERT_FALSE(drive.store_has("reg.txt"));
  EXPECT_NE(batch_run(drive.root()).err.find("(no reg.txt in the store folder)"),
            std::string::npos);

  demo::make_demo_drive(drive.root(), demo::windows98());
  EXPECT_EQ(batch_run(drive.root()).status, kNoChange);
  EXPECT_TRUE(drive.store_has("reg.txt"));
  const Ran compared = batch_run(drive.root());
  EXPECT_EQ(compared.status, kNoChange) << compared.err;
  EXPECT_EQ(compared.err, "");
  EXPECT_TRUE(drive.store_has("reg_log.txt"));
}

// reg.now without reg.txt: a rotation cut by an older version of the program between its del
// and its rename, or an export that found no baseline. It becomes the baseline; the findings
// of its comparison are in reg_log.txt already.
TEST_F(StoreRecoveryTest, AnUnfinishedRotationIsFinished) {
  ASSERT_EQ(batch_run(drive.root()).status, kNoChange);
  fs::rename(drive.store("reg.txt"), drive.store("reg.now"));
  const auto logged = history();

  const Ran finished = batch_run(drive.root());
  EXPECT_EQ(finished.status, kNoChange);
  EXPECT_EQ(finished.err,
            "ombrelix: the registry baseline rotation of an earlier run was not finished: "
            "reg.now now takes the place of reg.txt\n");
  EXPECT_TRUE(drive.store_has("reg.txt"));
  EXPECT_FALSE(drive.store_has("reg.now"));
  EXPECT_TRUE(history_kept(logged));
}

// A baseline gone for any other reason: every run is refused before it appends anything; the
// retake takes the present state, keeps the history logs, and the next run compares again.
TEST_F(StoreRecoveryTest, AMissingBaselineIsRefusedUntilItIsRetaken) {
  ASSERT_EQ(batch_run(drive.root()).status, kNoChange);
  remove({"win_ini.dir"});
  const auto logged = history();
  for (int run = 0; run < 2; ++run) {
    const Ran refused = batch_run(drive.root());
    EXPECT_EQ(refused.status, kTrouble);
    EXPECT_NE(refused.err.find("win_ini.dir is missing from the store folder: ombrelix "
                               "--retake-baselines"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(history(), logged);
  }

  const Ran retaken = retake(drive.root());
  EXPECT_EQ(retaken.status, kNoChange);
  EXPECT_EQ(retaken.err,
            "ombrelix: the baselines were taken again from the present state; the history logs "
            "are kept\n");
  EXPECT_EQ(history(), logged);
  const Ran next = batch_run(drive.root());
  EXPECT_EQ(next.status, kNoChange) << next.err;
  EXPECT_EQ(next.err, "");
}

TEST_F(StoreRecoveryTest, TheRetakeNeedsAStoreFolder) {
  fs::remove_all(drive.store());
  const Ran refused = retake(drive.root());
  EXPECT_EQ(refused.status, kTrouble);
  EXPECT_EQ(refused.err,
            "ombrelix: no store folder on drive C: yet; a run without --retake-baselines sets it "
            "up\n");
  EXPECT_FALSE(fs::exists(drive.store()));
}

// Set up while the drive named no Windows 9x version (as a Wine prefix before Wine wrote its
// registry): once it names one, the registry baseline is taken, never asked for.
TEST(LateRegistryTest, ARegistryThatAppearsAfterTheSetupGetsItsBaselineTaken) {
  const testing::TemporaryDrive drive(testing::DriveLayout::kEmpty);
  demo::make_demo_drive(drive.root(), demo::windows98());
  const fs::path aside = drive.root().parent_path() / (drive.root().filename().string() + "-aside");
  fs::create_directories(aside);
  fs::rename(drive.root() / "COMMAND.COM", aside / "COMMAND.COM");
  fs::rename(drive.root() / "WINDOWS" / "SYSTEM.DAT", aside / "SYSTEM.DAT");
  ASSERT_EQ(batch_run(drive.root()).status, kNoChange);
  ASSERT_FALSE(drive.store_has("reg.txt"));

  fs::rename(aside / "COMMAND.COM", drive.root() / "COMMAND.COM");
  fs::rename(aside / "SYSTEM.DAT", drive.root() / "WINDOWS" / "SYSTEM.DAT");
  fs::remove(aside);
  const Ran taking = batch_run(drive.root());
  EXPECT_EQ(taking.status, kNoChange) << taking.err << taking.out;
  EXPECT_EQ(first_line(taking.err),
            "ombrelix: no registry baseline was taken before (the registry was not there at the "
            "setup or the last run): reg.txt is taken now");
  EXPECT_TRUE(drive.store_has("reg.txt"));
  EXPECT_FALSE(drive.store_has("reg.now"));

  const Ran next = batch_run(drive.root());
  EXPECT_EQ(next.status, kNoChange) << next.err << next.out;
  EXPECT_EQ(next.err, "");
}

}  // namespace
}  // namespace ombrelix::run
