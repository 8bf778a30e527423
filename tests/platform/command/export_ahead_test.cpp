#include "platform/command/export_ahead.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/command/drive_fixture.h"
#include "platform/command/registry_source.h"

// When the export made ahead may stand for the command's own, and when it must not.
namespace ombrelix::platform::command {
namespace {

constexpr std::string_view kExport =
    "start /w c:\\windows\\regedit -e c:\\windows\\ombrelix\\reg.now";

std::string joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (const std::string& piece : pieces)
    text += piece;
  return text;
}

class ExportAheadTest : public DriveTest {
 protected:
  ExportAheadTest() {
    std::filesystem::create_directory(temp_ / "WINDOWS" / "ombrelix");
    write_small_registry();
  }

  std::string exported_now() const {
    std::string text;
    RegistrySource(drive_).export_to([&](std::string_view piece) { text += piece; });
    return text;
  }
};

// What happens to the hives between the making and its taking.
struct ChangeCase {
  const char* name;
  std::function<void(const std::filesystem::path& windows)> meanwhile;
  bool taken;
  std::chrono::system_clock::duration settle_time{};
};

void PrintTo(const ChangeCase& change, std::ostream* out) {
  *out << change.name;
}

class ExportAheadChangeTest : public ExportAheadTest,
                              public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ExportAheadChangeTest, TakesTheTextOnlyWhereTheHivesAreAsTheMakingFoundThem) {
  const std::string expected = exported_now();
  ExportAhead ahead(drive_, GetParam().settle_time);
  ahead.wait();
  GetParam().meanwhile(temp_ / "WINDOWS");
  const std::optional<std::vector<std::string>> text = ahead.take(drive_);
  ASSERT_EQ(text.has_value(), GetParam().taken);
  if (text) {
    EXPECT_EQ(joined(*text), expected);
  }
  EXPECT_FALSE(ahead.take(drive_)) << "taken twice";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ExportAheadChangeTest,
    ::testing::Values(
        ChangeCase{"NothingHappens", [](const std::filesystem::path&) {}, true},
        ChangeCase{"SystemDatRewritten",
                   [](const std::filesystem::path& windows) {
                     tools::creg::HiveKey system;
                     system.key("SOFTWARE\\Installed").set_string("Name", "New program");
                     tools::creg::write_hive(windows / "SYSTEM.DAT", system);
                   },
                   false},
        ChangeCase{"UserDatMadeReadOnly",
                   [](const std::filesystem::path& windows) {
                     std::filesystem::permissions(windows / "USER.DAT",
                                                  std::filesystem::perms::owner_write,
                                                  std::filesystem::perm_options::remove);
                   },
                   false},
        ChangeCase{"SystemDatReplacedByACopy",
                   [](const std::filesystem::path& windows) {
                     std::filesystem::copy_file(windows / "SYSTEM.DAT", windows / "SYSTEM.NEW");
                     std::filesystem::rename(windows / "SYSTEM.NEW", windows / "SYSTEM.DAT");
                   },
                   false},
        ChangeCase{"UserDatRemoved",
                   [](const std::filesystem::path& windows) {
                     std::filesystem::remove(windows / "USER.DAT");
                   },
                   false},
        // Written a moment before the making: a change within the same tick of the change
        // time would go unseen, so the making does not count.
        ChangeCase{"JustWritten", [](const std::filesystem::path&) {}, false,
                   kWorkAheadSettleTime}),
    [](const auto& info) { return std::string(info.param.name); });

// A broken hive makes nothing ahead: the command's own export meets the fault and says so.
TEST_F(ExportAheadTest, ABrokenHiveMakesNothing) {
  file("WINDOWS/USER.DAT", "CREG, cut short");
  ExportAhead ahead(drive_, {});
  EXPECT_FALSE(ahead.take(drive_));
}

// Through the interpreter: the line told to come gets the text made ahead, with the same file
// and screen as without; another line, or the same after a change, gets an export of its own.
// (Whether the change comes before the making or after, the file holds the export of the
// hives as they are when the line runs.)
TEST_F(ExportAheadTest, ThePreparedLineWritesWhatItsOwnExportWould) {
  const std::string expected = exported_now();
  Interpreter interpreter(drive_, {});
  const auto run_here = [&](std::string_view line) {
    interpreter.run(line, [this](std::string_view text) { screen_.emplace_back(text); });
  };
  interpreter.prepare(kExport);
  run_here("start /w c:\\windows\\regedit -e c:\\windows\\ombrelix\\other.reg");
  run_here(kExport);
  EXPECT_TRUE(screen_.empty());
  EXPECT_EQ(read("WINDOWS/ombrelix/reg.now"), expected);
  EXPECT_EQ(read("WINDOWS/ombrelix/other.reg"), expected);

  interpreter.prepare(kExport);
  file("WINDOWS/USER.DAT", "CREG, cut short");
  run_here(kExport);
  ASSERT_EQ(screen_.size(), 1u);
  EXPECT_NE(screen_.front().find("USER.DAT"), std::string::npos) << screen_.front();
  EXPECT_FALSE(exists("WINDOWS/ombrelix/reg.now"));
}

}  // namespace
}  // namespace ombrelix::platform::command
