// Two runs of the monitor on a Wine prefix set to Windows 98, around changes that Wine
// itself makes: every change is reported, and nothing else.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "logs/log_records.h"
#include "support/crlf_files.h"
#include "support/wine_session.h"

namespace ombrelix::testing {
namespace {

namespace fs = std::filesystem;

// ombrelix --batch on the prefix's drive_c; gives its exit status.
int run_monitor(const WineSession& wine) {
  const std::string command = "OMBRELIX_DRIVE_C='" + wine.drive_c().string() +
                              "' '" OMBRELIX_BINARY_DIR
                              "/ombrelix' --batch </dev/null "
                              ">/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The finding records of a history log, without the report headers and end lines.
std::vector<std::string> findings_in(const fs::path& log) {
  std::vector<std::string> findings;
  const std::string text = read_bytes(log);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.starts_with(logs::kChangedLinePrefix) || line.starts_with(logs::kNewFilePrefix) ||
        line.starts_with(logs::kSizeVariationPrefix))
      findings.push_back(line);
    start = end + 2;
  }
  return findings;
}

// The name part of a value line ("\"Name\"="), which a changed value keeps.
std::string value_name_of(const std::string& record) {
  const std::string line = record.substr(logs::kChangedLinePrefix.size());
  const std::size_t equals = line.find("\"=");
  return equals == std::string::npos ? line : line.substr(0, equals + 2);
}

std::string changed(const std::string& line) {
  return std::string(logs::kChangedLinePrefix) + line;
}

TEST(WineMonitorTest, TwoRunsReportExactlyTheChangesWineMade) {
  OMBRELIX_WINE_OR_SKIP(wine);
  const fs::path store = wine->drive_c() / "windows" / "ombrelix";
  fs::remove_all(store);
  ASSERT_EQ(run_monitor(*wine), 0) << "first run: the setup";
  ASSERT_TRUE(fs::exists(store / "reg.txt")) << "the probe took the prefix for Windows 98";

  // Wine rewrites a few values of its own whenever it starts (its display and monitor
  // drivers' dates): the programs used below, run so that they change nothing, show which.
  std::ofstream(wine->drive_c() / "nothing.reg", std::ios::binary) << "REGEDIT4\r\n\r\n";
  ASSERT_EQ(wine->wine({"regedit", "/s", "C:\\nothing.reg"}), 0);
  ASSERT_EQ(wine->wine({"cmd", "/c", "rem"}), 0);
  ASSERT_EQ(wine->wine({"reg", "query", "HKCU\\Software\\Wine", "/v", "Version"}), 0);
  wine->wait_for_registry_files();
  fs::remove(wine->drive_c() / "nothing.reg");
  const int quiet_run = run_monitor(*wine);
  ASSERT_TRUE(quiet_run == 0 || quiet_run == 1) << quiet_run;
  std::set<std::string> restless;
  for (const std::string& record : findings_in(store / "reg_log.txt"))
    restless.insert(value_name_of(record));
  for (const char* log : {"w_inilog.txt", "s_inilog.txt", "win_log.txt", "wsys_log.txt"})
    EXPECT_EQ(findings_in(store / log), std::vector<std::string>{}) << log;
  EXPECT_LE(restless.size(), 3u);
  std::string restless_names;
  for (const std::string& name : restless)
    restless_names += name + " ";
  RecordProperty("values_wine_rewrites_at_start", restless_names);
  fs::remove(store / "reg_log.txt");

  // The changes, each made by Wine.
  ASSERT_EQ(wine->wine({"reg", "add", "HKCU\\Software\\Ombrelix Test", "/v", "Installed", "/d",
                        "yes", "/f"}),
            0);
  std::ofstream(wine->drive_c() / "change.reg", std::ios::binary)
      << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Ombrelix Test]\r\n"
         "\"Path\"=\"C:\\\\Program Files\\\\Ombrelix Test\"\r\n\"Count\"=dword:00000003\r\n\r\n";
  ASSERT_EQ(wine->wine({"regedit", "/s", "C:\\change.reg"}), 0);
  ASSERT_EQ(wine->wine({"cmd", "/c", "copy", "C:\\windows\\system32\\version.dll",
                        "C:\\windows\\system32\\ombrtest.dll"}),
            0);
  ASSERT_EQ(wine->wine({"cmd", "/c", "copy", "C:\\windows\\system32\\version.dll",
                        "C:\\windows\\ombrtest.dll"}),
            0);
  std::ofstream(wine->drive_c() / "windows" / "win.ini", std::ios::binary | std::ios::app)
      << "[Ombrelix Test]\r\nInstalled=yes\r\n";
  wine->wait_for_registry_files();

  ASSERT_EQ(run_monitor(*wine), 1) << "second run: changes found";
  EXPECT_EQ(findings_in(store / "w_inilog.txt"),
            (std::vector<std::string>{changed("[Ombrelix Test]"), changed("Installed=yes")}));
  EXPECT_EQ(findings_in(store / "s_inilog.txt"), std::vector<std::string>{});
  // The 64-bit programs' system32 is not watched; the DLL in C:\WINDOWS is a new listing
  // line, and so is the file count below the listing.
  EXPECT_THAT(findings_in(store / "win_log.txt"),
              ::testing::ElementsAre(std::string(logs::kNewFilePrefix) + "OMBRTEST DLL       ",
                                     ::testing::MatchesRegex("new file or change ===> +[0-9]+ "
                                                             "file\\(s\\) ")));
  // C:\WINDOWS\SYSTEM is the 32-bit programs' system folder, syswow64, which the copy into
  // the 64-bit system32 left alone.
  EXPECT_EQ(findings_in(store / "wsys_log.txt"), std::vector<std::string>{});

  std::vector<std::string> registry;
  for (const std::string& record : findings_in(store / "reg_log.txt")) {
    if (!restless.contains(value_name_of(record)))
      registry.push_back(record);
  }
  EXPECT_EQ(registry, (std::vector<std::string>{
                          changed("\"Count\"=dword:00000003"),
                          changed("\"Path\"=\"C:\\\\Program Files\\\\Ombrelix Test\""),
                          changed("\"Installed\"=\"yes\""),
                      }));
  fs::remove(wine->drive_c() / "change.reg");
}

// Copies a DLL into the system folder of the prefix's 32-bit programs, as a 32-bit installer
// does: by Wine's 32-bit cmd, which Wine leads from system32 to syswow64, where the machine
// runs 32-bit programs (wine32); else by the 64-bit cmd straight into syswow64 (which then
// holds no DLL of its own to copy). Gives cmd's exit status.
int copy_into_system_folder(const WineSession& wine, const std::string& name) {
  const std::string source = "C:\\windows\\system32\\version.dll";
  const int copied_by_32_bit_cmd = wine.wine(
      {"C:\\windows\\syswow64\\cmd.exe", "/c", "copy", source, "C:\\windows\\system32\\" + name});
  if (copied_by_32_bit_cmd == 0)
    return 0;
  return wine.wine({"cmd", "/c", "copy", source, "C:\\windows\\syswow64\\" + name});
}

TEST(WineMonitorTest, ADllCopiedIntoTheSystemFolderIsReported) {
  OMBRELIX_WINE_OR_SKIP(wine);
  const fs::path store = wine->drive_c() / "windows" / "ombrelix";
  fs::remove_all(store);
  ASSERT_EQ(run_monitor(*wine), 0) << "first run: the setup";

  ASSERT_EQ(copy_into_system_folder(*wine, "ombrsys.dll"), 0);
  wine->wait_for_registry_files();
  ASSERT_TRUE(fs::exists(wine->drive_c() / "windows" / "syswow64" / "ombrsys.dll"));
  ASSERT_EQ(run_monitor(*wine), 1) << "second run: changes found";
  EXPECT_THAT(findings_in(store / "wsys_log.txt"),
              ::testing::ElementsAre(std::string(logs::kNewFilePrefix) + "OMBRSYS  DLL       ",
                                     ::testing::MatchesRegex("new file or change ===> +[0-9,]+ "
                                                             "file\\(s\\) .*")));
  fs::remove(wine->drive_c() / "windows" / "syswow64" / "ombrsys.dll");
}

}  // namespace
}  // namespace ombrelix::testing
