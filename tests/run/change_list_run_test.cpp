// ombrelix --batch --json, run whole on the test device through the real command interpreter:
// the change list of each kind of change, read back with jq, and the store folder, logs and
// exit status byte for byte those of the same run without it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "creg/hive_text.h"
#include "creg/hive_writer.h"
#include "demo_drive/demo_drive.h"
#include "demo_drive/demo_install.h"
#include "platform/command/interpreter.h"
#include "platform/services.h"
#include "run/batch_run.h"
#include "support/case_names.h"
#include "support/crlf_files.h"
#include "support/temp_folder.h"
#include "support/temporary_drive.h"
#include "support/test_device.h"
#include "text_lines.h"

namespace ombrelix::testing {
namespace {

namespace demo = tools::demo_drive;
namespace fs = std::filesystem;

struct BatchResult {
  std::string out;
  std::string err;
  int status = -1;
  std::vector<platform::Cell> screen;  // the screen model the run left, row by row
};

// A fixed clock, so that two runs of the same drive write the same logs.
BatchResult batch_run(const fs::path& root, run::BatchReport form) {
  platform::TestDevice device(platform::LocalTime{1999, 3, 15, 9, 1, 47});
  platform::Drive drive(root);
  platform::command::Interpreter interpreter(drive);
  platform::Services services(device, drive, interpreter);
  std::ostringstream out;
  std::ostringstream err;
  const int status = run::run_batch(services, out, err, form);
  std::vector<platform::Cell> screen;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column)
      screen.push_back(services.screen().cell(row, column));
  }
  return {out.str(), err.str(), status, screen};
}

// The store folder's files; in a listing the free space of the host's disk, which no two runs
// share, is left out.
std::map<std::string, std::string> store_files(const fs::path& root) {
  std::map<std::string, std::string> files;
  const fs::path store = platform::Drive(root).resolve("c:\\windows\\ombrelix");
  for (const auto& entry : fs::directory_iterator(store)) {
    std::string bytes = read_bytes(entry.path());
    const std::size_t free_space = bytes.find(" bytes free\r\n");
    if (free_space != std::string::npos)
      bytes.erase(bytes.rfind('\n', free_space) + 1);
    files[entry.path().filename().string()] = std::move(bytes);
  }
  return files;
}

using tools::lines_of;

// jq's answer to `filter` over the JSON Lines; a line jq cannot read fails the test.
std::vector<std::string> jq(const std::string& json_lines, const std::string& filter) {
  const platform::TempFolder folder;
  std::ofstream(folder / "in") << json_lines;
  std::ofstream(folder / "filter") << filter;
  const std::string command = "jq -c -f '" + (folder / "filter").string() + "' '" +
                              (folder / "in").string() + "' >'" + (folder / "out").string() +
                              "' 2>'" + (folder / "err").string() + "'";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "jq: " << folder.read("err") << "\n"
                                                             << json_lines;
  return lines_of(folder.read("out"));
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

fs::path windows_of(const fs::path& root) {
  return platform::Drive(root).resolve("c:\\windows");
}

// SYSTEM.DAT from a description in the REGEDIT4 form, with the version values that make the
// drive a Windows 98 one.
void write_system_hive(const fs::path& root, const std::string& keys) {
  const std::string text =
      "[SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n"
      "\"Version\"=\"Windows 98\"\n"
      "\"VersionNumber\"=\"4.10.2222\"\n" +
      keys;
  tools::creg::write_hive(windows_of(root) / "SYSTEM.DAT", tools::creg::parse_hive_text(text));
}

void set_dos_attributes(const fs::path& path, const std::string& attributes) {
  ASSERT_EQ(::setxattr(path.c_str(), "user.DOSATTRIB", attributes.data(), attributes.size(), 0), 0)
      << path;
}

using DriveChange = std::function<void(const fs::path& root)>;

struct ChangeCase {
  const char* name;
  DriveChange before;  // on the demo drive, before the first run
  DriveChange after;   // between the first run and the compared one
  const char* filter;  // jq, over every line of the change list
  std::vector<std::string> expected;
};

// The first run takes the baselines of `before`; then the drive is changed to `after` and run
// twice from the same state, once with the change list and once with the text report.
BatchResult change_list_of(const ChangeCase& c) {
  TemporaryDrive drive(DriveLayout::kEmpty);
  demo::make_demo_drive(drive.root(), demo::windows98());
  c.before(drive.root());
  EXPECT_EQ(batch_run(drive.root(), run::BatchReport::kText).status, 0);
  c.after(drive.root());
  const platform::TempFolder twin;
  fs::copy(drive.root(), twin.path(),
           fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  for (const auto& entry : fs::recursive_directory_iterator(drive.root())) {
    char value[64];
    const ssize_t size = ::getxattr(entry.path().c_str(), "user.DOSATTRIB", value, sizeof value);
    const fs::path twin_path = twin.path() / fs::relative(entry.path(), drive.root());
    if (size > 0)
      ::setxattr(twin_path.c_str(), "user.DOSATTRIB", value, static_cast<std::size_t>(size), 0);
    fs::last_write_time(twin_path, fs::last_write_time(entry.path()));
  }
  fs::last_write_time(twin.path(), fs::last_write_time(drive.root()));

  const BatchResult listed = batch_run(drive.root(), run::BatchReport::kChangeList);
  const BatchResult reported = batch_run(twin.path(), run::BatchReport::kText);
  EXPECT_EQ(listed.status, reported.status);
  EXPECT_EQ(listed.err, reported.err);
  EXPECT_TRUE(listed.screen == reported.screen) << "the screen is as the run without the list";
  const auto listed_store = store_files(drive.root());
  const auto reported_store = store_files(twin.path());
  EXPECT_EQ(listed_store.size(), reported_store.size());
  for (const auto& [name, bytes] : reported_store)
    EXPECT_EQ(listed_store.at(name), bytes) << name << " is as the run without the list left it";
  // Every line is JSON, and the last is the summary with the run's exit status.
  const std::vector<std::string> summary = jq(listed.out, "select(.what == \"summary\") | .run");
  EXPECT_EQ(summary, std::vector<std::string>{"\"completed\""});
  EXPECT_EQ(jq(listed.out, "select(.what == \"summary\") | .exit_status"),
            std::vector<std::string>{std::to_string(listed.status)});
  return listed;
}

class ChangeListCaseTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeListCaseTest, ListsTheChangeAndLeavesTheLogsAsTheReportDoes) {
  const ChangeCase& c = GetParam();
  const BatchResult listed = change_list_of(c);
  EXPECT_EQ(jq(listed.out, c.filter), c.expected) << listed.out;
}

DriveChange hive(const std::string& keys) {
  return [keys](const fs::path& root) { write_system_hive(root, keys); };
}

constexpr const char* kRegistryChanges =
    "select(.area == \"registry\") | del(.format, .area, .line)";

INSTANTIATE_TEST_SUITE_P(
    Registry, ChangeListCaseTest,
    ::testing::Values(
        ChangeCase{
            "KeyAdded",
            hive(""),
            hive("[SOFTWARE\\App]\n\"Dir\"=\"C:\\\\App\"\n"),
            kRegistryChanges,
            {R"({"what":"key","change":"added","reported":false,"key":"HKEY_LOCAL_MACHINE\\SOFTWARE\\App"})",
             R"({"what":"value","change":"added","reported":true,"key":"HKEY_LOCAL_MACHINE\\SOFTWARE\\App","name":"Dir","new":{"type":"REG_SZ","data":"C:\\App"}})"}},
        ChangeCase{
            "KeyRemovedWithSubkeys",
            hive("[SOFTWARE\\Old]\n\"A\"=\"1\"\n[SOFTWARE\\Old\\Sub]\n\"Bb\"=dword:00000002\n"),
            hive(""),
            kRegistryChanges,
            {R"({"what":"key","change":"removed","reported":false,"key":"HKEY_LOCAL_MACHINE\\SOFTWARE\\Old"})",
             R"({"what":"value","change":"removed","reported":false,"key":"HKEY_LOCAL_MACHINE\\SOFTWARE\\Old","name":"A","old":{"type":"REG_SZ","data":"1"}})",
             R"({"what":"key","change":"removed","reported":false,"key":"HKEY_LOCAL_MACHINE\\SOFTWARE\\Old\\Sub"})",
             R"({"what":"value","change":"removed","reported":false,"key":"HKEY_LOCAL_MACHINE\\SOFTWARE\\Old\\Sub","name":"Bb","old":{"type":"REG_DWORD","data":2}})"}},
        ChangeCase{
            "DefaultValueAddedAndChanged",
            hive("[SOFTWARE\\Doc]\n@=\"one\"\n[SOFTWARE\\Empty]\n"),
            hive("[SOFTWARE\\Doc]\n@=\"two\"\n[SOFTWARE\\Empty]\n@=\"new\"\n"),
            kRegistryChanges,
            {R"({"what":"value","change":"changed","reported":false,"key":"HKEY_LOCAL_MACHINE\\SOFTWARE\\Doc","name":"","old":{"type":"REG_SZ","data":"one"},"new":{"type":"REG_SZ","data":"two"}})",
             R"({"what":"value","change":"added","reported":false,"key":"HKEY_LOCAL_MACHINE\\SOFTWARE\\Empty","name":"","new":{"type":"REG_SZ","data":"new"}})"}},
        ChangeCase{
            "OneCharacterNameWithHexData",
            hive("[SOFTWARE\\Bin]\n\"B\"=hex:01,02\n"),
            hive("[SOFTWARE\\Bin]\n\"B\"=hex:01,03\n"),
            kRegistryChanges,
            {R"({"what":"value","change":"changed","reported":false,"key":"HKEY_LOCAL_MACHINE\\SOFTWARE\\Bin","name":"B","old":{"type":"REG_BINARY","data":"0102"},"new":{"type":"REG_BINARY","data":"0103"}})"}},
        ChangeCase{
            "DwordChanged",
            hive("[SOFTWARE\\Cfg]\n\"Count\"=dword:00000001\n"),
            hive("[SOFTWARE\\Cfg]\n\"Count\"=dword:0000000a\n"),
            kRegistryChanges,
            {R"({"what":"value","change":"changed","reported":true,"key":"HKEY_LOCAL_MACHINE\\SOFTWARE\\Cfg","name":"Count","old":{"type":"REG_DWORD","data":1},"new":{"type":"REG_DWORD","data":10}})"}},
        // Written as hex(1) by the export, since a quoted string would break its line; the
        // bytes are Windows-1252.
        ChangeCase{
            "StringWithControlBytes",
            hive("[SOFTWARE\\Txt]\n"),
            hive("[SOFTWARE\\Txt]\n\"Ctl\"=hex(1):e9,09,80,1b,00\n"),
            kRegistryChanges,
            {R"({"what":"value","change":"added","reported":true,"key":"HKEY_LOCAL_MACHINE\\SOFTWARE\\Txt","name":"Ctl","new":{"type":"REG_SZ","data":"é\t€\u001b"}})"}},
        ChangeCase{
            "ValueMovedToAnotherKey",
            hive("[SOFTWARE\\From]\n\"Moved\"=\"v\"\n[SOFTWARE\\To]\n"),
            hive("[SOFTWARE\\From]\n[SOFTWARE\\To]\n\"Moved\"=\"v\"\n"),
            kRegistryChanges,
            // The same line further on, which the forward search still finds: nothing is
            // reported. The removal stands with its key, which comes first.
            {R"({"what":"value","change":"removed","reported":false,"key":"HKEY_LOCAL_MACHINE\\SOFTWARE\\From","name":"Moved","old":{"type":"REG_SZ","data":"v"}})",
             R"({"what":"value","change":"added","reported":false,"key":"HKEY_LOCAL_MACHINE\\SOFTWARE\\To","name":"Moved","new":{"type":"REG_SZ","data":"v"}})"}},
        // A hex list that wraps is one value; a change on its second line is not reported, since
        // only the first is compared.
        ChangeCase{
            "WrappedHexChangedOnItsSecondLine",
            hive("[SOFTWARE\\Bin]\n\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,"
                 "11,12,13,14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27\n"),
            hive("[SOFTWARE\\Bin]\n\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,"
                 "11,12,13,14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,ff\n"),
            "select(.area == \"registry\") | [.change, .reported, .name, .old.data[76:], "
            ".new.data[76:]]",
            {R"(["changed",false,"Blob","2627","26ff"])"}},
        ChangeCase{
            "MultiStringAndExpandStringAdded",
            hive("[SOFTWARE\\Txt]\n"),
            hive("[SOFTWARE\\Txt]\n\"List\"=hex(7):61,00,62,63,00,00\n"
                 "\"Path\"=hex(2):25,77,69,6e,64,69,72,25,00\n"),
            "select(.area == \"registry\") | [.name, .new.type, .new.data]",
            {R"(["List","REG_MULTI_SZ",["a","bc"]])", R"(["Path","REG_EXPAND_SZ","%windir%"])"}},
        // Unchanged, yet reported, because the forward search finds it no more.
        ChangeCase{
            "ValuesSwapped",
            hive("[SOFTWARE\\Two]\n\"P\"=\"1\"\n\"Q\"=\"2\"\n"),
            hive("[SOFTWARE\\Two]\n\"Q\"=\"2\"\n\"P\"=\"1\"\n"),
            kRegistryChanges,
            {R"({"what":"value","change":"reordered","reported":true,"key":"HKEY_LOCAL_MACHINE\\SOFTWARE\\Two","name":"P","new":{"type":"REG_SZ","data":"1"}})"}}),
    NameOfCase());

DriveChange win_ini(const std::string& lines) {
  return [lines](const fs::path& root) { write_file(windows_of(root) / "WIN.INI", lines); };
}

constexpr const char* kWinIniChanges = "select(.area == \"win.ini\") | del(.format, .area, .line)";

INSTANTIATE_TEST_SUITE_P(
    Settings, ChangeListCaseTest,
    ::testing::Values(
        ChangeCase{
            "EntryMovedBetweenSections",
            win_ini("[a]\r\nk=v\r\n[b]\r\n"),
            win_ini("[a]\r\n[b]\r\nk=v\r\n"),
            kWinIniChanges,
            {R"({"what":"entry","change":"added","reported":true,"section":"b","key":"k","new":"v"})",
             R"({"what":"entry","change":"removed","reported":false,"section":"a","key":"k","old":"v"})"}},
        ChangeCase{
            "EntryChangedInPlace",
            win_ini("[windows]\r\nrun=\r\nload=\r\n"),
            win_ini("[windows]\r\nrun=app.exe\r\nload=\r\n"),
            kWinIniChanges,
            {R"({"what":"entry","change":"changed","reported":true,"section":"windows","key":"run","old":"","new":"app.exe"})"}},
        // A key written several times is a list: its values come and go one by one.
        ChangeCase{
            "DuplicateKeys",
            win_ini("[386Enh]\r\ndevice=a\r\ndevice=b\r\n"),
            win_ini("[386Enh]\r\ndevice=b\r\ndevice=c\r\n"),
            kWinIniChanges,
            {R"({"what":"entry","change":"added","reported":true,"section":"386Enh","key":"device","new":"c"})",
             R"({"what":"entry","change":"removed","reported":false,"section":"386Enh","key":"device","old":"a"})"}},
        ChangeCase{
            "LinesWithoutEquals",
            win_ini("[x]\r\nplain\r\n;note=1\r\n"),
            win_ini("[x]\r\nother\r\n;note=1\r\n\x1b[2J\r\n"),
            kWinIniChanges,
            {R"({"what":"line","change":"added","reported":true,"section":"x","new":"other"})",
             R"({"what":"line","change":"added","reported":true,"section":"x","new":"\u001b[2J"})",
             R"({"what":"line","change":"removed","reported":false,"section":"x","old":"plain"})"}},
        ChangeCase{
            "SectionAddedAndRemoved",
            win_ini("[old]\r\nk=1\r\n"),
            win_ini("[new]\r\nk=1\r\n"),
            kWinIniChanges,
            {R"({"what":"section","change":"added","reported":true,"section":"new"})",
             R"({"what":"entry","change":"added","reported":false,"section":"new","key":"k","new":"1"})",
             R"({"what":"section","change":"removed","reported":false,"section":"old"})",
             R"({"what":"entry","change":"removed","reported":false,"section":"old","key":"k","old":"1"})"}}),
    NameOfCase());

DriveChange nothing() {
  return [](const fs::path&) {};
}

// Files only: the folders' own dates follow what happens inside them, the store folder's too.
constexpr const char* kWindowsFiles =
    "select(.area == \"windows\" and .what == \"file\") | "
    "[.change, .reported, .short_name, .old.long_name, .new.long_name, .new.size]";

INSTANTIATE_TEST_SUITE_P(
    Folders, ChangeListCaseTest,
    ::testing::Values(
        ChangeCase{"FileRemoved",
                   nothing(),
                   [](const fs::path& root) { fs::remove(windows_of(root) / "NOTEPAD.EXE"); },
                   kWindowsFiles,
                   {R"(["removed",false,"NOTEPAD.EXE","NOTEPAD.EXE",null,null])"}},
        // dir leaves out hidden files: one that becomes hidden leaves the listing.
        ChangeCase{
            "AttributesChanged",
            nothing(),
            [](const fs::path& root) { set_dos_attributes(windows_of(root) / "WIN.COM", "0x2"); },
            kWindowsFiles,
            {R"(["removed",false,"WIN.COM","WIN.COM",null,null])"}},
        ChangeCase{"HiddenFileAdded",
                   nothing(),
                   [](const fs::path& root) {
                     write_file(windows_of(root) / "SECRET.DLL", "x");
                     set_dos_attributes(windows_of(root) / "SECRET.DLL", "0x2");
                     write_file(windows_of(root) / "SHOWN.DLL", "xy");
                   },
                   kWindowsFiles,
                   {R"(["added",true,"SHOWN.DLL",null,"SHOWN.DLL",2])"}},
        ChangeCase{
            "LongNameRenamedWithTheSameShortName",
            nothing(),
            [](const fs::path& root) {
              fs::rename(windows_of(root) / "Long File Name.txt",
                         windows_of(root) / "Long File Names.txt");
            },
            // Whether it is reported depends on where the host lists the renamed file.
            "select(.area == \"windows\" and .what == \"file\") | "
            "[.change, .short_name, .old.long_name, .new.long_name, .new.size]",
            {R"(["changed","LONGFI~1.TXT","Long File Name.txt","Long File Names.txt",39])"}}),
    NameOfCase());

// The list ends with a summary whatever way the run ends; a run that ends before its report
// lists no change, as the text report shows none.
TEST(ChangeListEndTest, TheSummarySaysHowTheRunEnded) {
  TemporaryDrive drive(DriveLayout::kEmpty);
  demo::make_demo_drive(drive.root(), demo::windows98());
  const char* kSummary = "[.what, .run, .exit_status, .changes, .counts.registry]";

  const BatchResult setup = batch_run(drive.root(), run::BatchReport::kChangeList);
  EXPECT_EQ(setup.status, 0);
  EXPECT_EQ(jq(setup.out, kSummary),
            std::vector<std::string>{R"(["summary","first_run",0,0,null])"});

  // A store with history logs that lost a first snapshot is refused before the scans.
  demo::install_demo_application(drive.root(), demo::windows98());
  EXPECT_EQ(batch_run(drive.root(), run::BatchReport::kChangeList).status, 1);
  fs::remove(drive.store("winsys.1st"));
  const BatchResult aborted = batch_run(drive.root(), run::BatchReport::kChangeList);
  EXPECT_EQ(aborted.status, 2);
  EXPECT_NE(aborted.err.find("error 53"), std::string::npos) << aborted.err;
  EXPECT_EQ(jq(aborted.out, kSummary),
            std::vector<std::string>{R"(["summary","aborted",2,0,null])"});
}

// The real program, the switches in either order, its output read by jq line by line.
TEST(ChangeListProgramTest, BatchJsonWritesJsonLinesAndTheExitStatusOfTheRun) {
  TemporaryDrive drive(DriveLayout::kEmpty);
  demo::make_demo_drive(drive.root(), demo::windows98());
  ASSERT_EQ(batch_run(drive.root(), run::BatchReport::kText).status, 0);
  demo::install_demo_application(drive.root(), demo::windows98());
  const platform::TempFolder streams;
  const std::string line = "OMBRELIX_DRIVE_C='" + drive.root().string() +
                           "' '" OMBRELIX_BINARY_DIR "/ombrelix' --json --batch </dev/null >'" +
                           (streams / "out").string() + "' 2>'" + (streams / "err").string() + "'";
  const int status = std::system(line.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(streams.read("err"), "");
  const std::string out = streams.read("out");
  const std::vector<std::string> lines = lines_of(out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(jq(out, "1").size(), lines.size()) << "one JSON value a line";
  EXPECT_EQ(jq(lines.back(), "[.format, .what, .exit_status]"),
            std::vector<std::string>{R"([1,"summary",1])"});
  EXPECT_EQ(
      jq(out, "select(.what == \"value\" and .change == \"added\") | .key + \"\\\\\" + .name"),
      (std::vector<std::string>{
          R"("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\PaintShopTray")",
          R"("HKEY_LOCAL_MACHINE\\SOFTWARE\\Ombrelix Demo\\Paint Shop 98\\1.0\\InstallDir")",
          R"("HKEY_LOCAL_MACHINE\\SOFTWARE\\Ombrelix Demo\\Paint Shop 98\\1.0\\Installed")"}));
}

// The text a history log's last section reports, one entry per record: the line of a
// changed-line record, the listing key of a new-file or size-variation record.
std::vector<std::string> last_findings(const std::vector<std::string>& log) {
  std::size_t start = log.size();
  while (start > 0 && !log[start - 1].starts_with("************ "))
    --start;
  std::vector<std::string> findings;
  for (std::size_t i = start; i < log.size() && log[i] != "end of report"; ++i) {
    for (const std::string_view record :
         {"new\\changed ==>", "new file or change ===>", "size variation =======>"}) {
      if (log[i].starts_with(record)) {
        findings.push_back(log[i].substr(record.size()));
        if (record.starts_with("size"))
          ++i;  // the line of the two sizes
      }
    }
  }
  return findings;
}

struct Area {
  const char* name;
  const char* history_log;
  const char* current_copy_now;  // after the run: the baseline the current copy became
  bool listing;
};

constexpr Area kAreas[] = {
    {"win.ini", "w_inilog.txt", "win_ini.dir", false},
    {"system.ini", "s_inilog.txt", "sys_ini.dir", false},
    {"windows", "win_log.txt", "win.dir", true},
    {"system", "wsys_log.txt", "winsys.dir", true},
    {"registry", "reg_log.txt", "reg.txt", false},
};

// Every finding of the logs is a reported object, and every reported object a finding: the
// lines of the reported objects, read in the current copy, are the logged records in order.
void expect_findings_are_reported(const TemporaryDrive& drive, const std::string& json_lines) {
  for (const Area& area : kAreas) {
    SCOPED_TRACE(area.name);
    const std::vector<std::string> current = drive.store_lines(area.current_copy_now);
    std::vector<std::string> reported;
    for (const std::string& line : jq(json_lines, std::string("select(.area == \"") + area.name +
                                                      "\" and .reported) | .line")) {
      const std::size_t number = std::stoul(line);
      EXPECT_GE(number, 1u);
      EXPECT_LE(number, current.size());
      if (number < 1 || number > current.size())
        continue;
      const std::string& text = current[number - 1];
      reported.push_back(area.listing ? text.substr(0, 19) : text);
    }
    std::vector<std::string> logged = last_findings(drive.store_lines(area.history_log));
    EXPECT_EQ(logged.size(), reported.size());
    EXPECT_EQ(logged, reported);
  }
}

struct GeneratedDrive {
  const char* name;
  demo::DemoDriveOptions options;
  std::size_t registry_findings;
};

demo::DemoDriveOptions large_windows98() {
  demo::DemoDriveOptions options = demo::windows98();
  options.large = true;
  return options;
}

class ChangeListOfGeneratedDriveTest : public ::testing::TestWithParam<GeneratedDrive> {};

TEST_P(ChangeListOfGeneratedDriveTest, EveryLoggedFindingIsAReportedObject) {
  const GeneratedDrive& generated = GetParam();
  TemporaryDrive drive(DriveLayout::kEmpty);
  demo::make_demo_drive(drive.root(), generated.options);
  ASSERT_EQ(batch_run(drive.root(), run::BatchReport::kChangeList).status, 0);
  demo::install_demo_application(drive.root(), generated.options);

  const BatchResult listed = batch_run(drive.root(), run::BatchReport::kChangeList);
  EXPECT_EQ(listed.status, 1) << listed.err;
  expect_findings_are_reported(drive, listed.out);
  EXPECT_EQ(jq(listed.out, "select(.area == \"registry\" and .reported) | .what"),
            std::vector<std::string>(generated.registry_findings, "\"value\""));
  // The report leaves out what the list holds besides: the keys the install added.
  EXPECT_EQ(jq(listed.out, "select(.what == \"summary\") | .counts.registry.key.added"),
            std::vector<std::string>{generated.options.large ? "1004" : "3"});
}

INSTANTIATE_TEST_SUITE_P(Drives, ChangeListOfGeneratedDriveTest,
                         ::testing::Values(GeneratedDrive{"Windows98", demo::windows98(), 3},
                                           GeneratedDrive{"Windows95", demo::windows95(), 3},
                                           GeneratedDrive{"LargeWindows98", large_windows98(),
                                                          10603}),
                         NameOfCase());

}  // namespace
}  // namespace ombrelix::testing
