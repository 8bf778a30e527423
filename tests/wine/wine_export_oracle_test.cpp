// Our export of a Wine prefix against Wine's own regedit /E of the same prefix, value by
// value, and our ver against the version Wine reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/command/interpreter.h"
#include "platform/drive.h"
#include "support/crlf_files.h"
#include "support/wine_session.h"
#include "wine/regedit_text.h"

namespace ombrelix::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> run_ours(const fs::path& drive_c, std::string_view line) {
  const platform::Drive drive(drive_c);
  platform::command::Interpreter interpreter(drive);
  std::vector<std::string> screen;
  interpreter.run(line, [&](std::string_view text) { screen.emplace_back(text); });
  return screen;
}

bool same_or_below(std::string_view path, std::string_view key) {
  if (path.size() < key.size() || (path.size() > key.size() && path[key.size()] != '\\'))
    return false;
  return platform::same_ignoring_ascii_case(path.substr(0, key.size()), key);
}

// Keys that Wine makes volatile each time it starts (as Windows does for most of them):
// wineserver never writes them to its files, so only Wine's own export can hold them.
constexpr const char* kVolatileKeys[] = {
    "HKEY_LOCAL_MACHINE\\Hardware",
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards",
    "HKEY_LOCAL_MACHINE\\System\\MountedDevices",
    "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName",
    "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\ServiceCurrent",
    "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Video",
    "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Hardware Profiles\\Current\\System",
    "HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software\\Wine\\Fonts\\Cache",
    "HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software\\Wine\\Temporary System Parameters",
};

// The "#" key of a device interface (and its Control key), which says whether the device is
// present now: made volatile when the device driver starts.
bool is_device_presence_key(std::string_view path) {
  return path.find("\\Control\\DeviceClasses\\") != std::string_view::npos &&
         (path.ends_with("\\#") || path.find("\\#\\") != std::string_view::npos);
}

// A link key (the Wow6432Node reflections, Time Zones): the file holds the link as its
// SymbolicLinkValue, where Wine's export follows it and shows the keys it leads to.
std::vector<std::string> link_keys(const ReadBackExport& ours) {
  std::vector<std::string> links;
  for (const ReadBackKey& key : ours) {
    for (const ReadBackValue& value : key.values) {
      if (value.name == "SymbolicLinkValue" && value.data.starts_with("hex(6):"))
        links.push_back(key.path);
    }
  }
  return links;
}

ReadBackExport without(const ReadBackExport& keys, const std::vector<std::string>& left_out) {
  ReadBackExport kept;
  for (const ReadBackKey& key : keys) {
    if (!is_device_presence_key(key.path) &&
        std::none_of(left_out.begin(), left_out.end(),
                     [&](const std::string& out) { return same_or_below(key.path, out); }))
      kept.push_back(key);
  }
  return kept;
}

// "path\name" of every value two exports of the same prefix disagree on: values Wine writes
// anew each time it starts (the display and monitor drivers' dates).
std::set<std::string> values_that_differ(const ReadBackExport& a, const ReadBackExport& b) {
  std::set<std::string> differ;
  std::map<std::string, std::string> first;
  for (const ReadBackKey& key : a)
    for (const ReadBackValue& value : key.values)
      first[key.path + "\\" + value.name] = value.data;
  for (const ReadBackKey& key : b)
    for (const ReadBackValue& value : key.values) {
      const auto it = first.find(key.path + "\\" + value.name);
      if (it != first.end() && it->second != value.data)
        differ.insert(it->first);
    }
  return differ;
}

ReadBackExport wine_export(const WineSession& wine, const char* name) {
  EXPECT_EQ(wine.wine({"regedit", "/E", std::string("C:\\") + name}), 0);
  wine.wait_for_registry_files();
  const fs::path file = wine.drive_c() / name;
  const ReadBackExport keys = read_regedit5(read_bytes(file));
  fs::remove(file);
  return keys;
}

ReadBackExport our_export(const WineSession& wine) {
  EXPECT_TRUE(run_ours(wine.drive_c(), "start /w c:\\windows\\regedit -e c:\\ours.reg").empty());
  const ReadBackExport keys = read_regedit4(read_bytes(wine.drive_c() / "ours.reg"));
  fs::remove(wine.drive_c() / "ours.reg");
  return keys;
}

TEST(WineExportOracleTest, OurExportEqualsWinesOwnValueByValue) {
  OMBRELIX_WINE_OR_SKIP(wine);
  // Our export of the files before Wine's regedit starts and after it has ended: what changed
  // in between is what Wine writes anew whenever it starts (its display and monitor drivers'
  // dates), which Wine's export may show from before or after.
  const ReadBackExport before = our_export(*wine);
  const ReadBackExport wine_keys = wine_export(*wine, "wine.reg");
  const ReadBackExport our_keys = our_export(*wine);
  const std::set<std::string> restless = values_that_differ(before, our_keys);

  std::vector<std::string> left_out(std::begin(kVolatileKeys), std::end(kVolatileKeys));
  const std::vector<std::string> links = link_keys(our_keys);
  left_out.insert(left_out.end(), links.begin(), links.end());
  const ReadBackExport ours = without(our_keys, left_out);
  const ReadBackExport theirs = without(wine_keys, left_out);

  std::size_t values = 0;
  for (std::size_t i = 0; i < std::max(ours.size(), theirs.size()); ++i) {
    ASSERT_LT(i, ours.size()) << "only in Wine's export: [" << theirs[i].path << "]";
    ASSERT_LT(i, theirs.size()) << "only in ours: [" << ours[i].path << "]";
    ASSERT_EQ(ours[i].path, theirs[i].path) << "key " << i;
    ASSERT_EQ(ours[i].values.size(), theirs[i].values.size()) << "[" << ours[i].path << "]";
    for (std::size_t v = 0; v < ours[i].values.size(); ++v) {
      const ReadBackValue& our_value = ours[i].values[v];
      const ReadBackValue& their_value = theirs[i].values[v];
      ASSERT_EQ(our_value.name, their_value.name) << "[" << ours[i].path << "]";
      if (!restless.contains(ours[i].path + "\\" + our_value.name)) {
        EXPECT_EQ(our_value.data, their_value.data)
            << "[" << ours[i].path << "] " << our_value.name;
      }
      ++values;
    }
  }
  EXPECT_LE(restless.size(), 8u) << "Wine changes more of its registry at each start than its "
                                    "driver dates";
  RecordProperty("keys_compared", static_cast<int>(ours.size()));
  RecordProperty("values_compared", static_cast<int>(values));
  RecordProperty("keys_left_out", static_cast<int>(links.size() + std::size(kVolatileKeys)));
  // Every key of the files is in Wine's export: a fresh prefix holds some 9,000.
  EXPECT_GT(ours.size(), 5000u);
}

TEST(WineExportOracleTest, VerShowsTheVersionWineReports) {
  OMBRELIX_WINE_OR_SKIP(wine);
  struct Case {
    const char* version;
    const char* ours;
  };
  for (const Case& expected : {
           Case{"win95", "Windows 95. [Version 4.00.950]"},
           Case{"winme", "Windows Millennium [Version 4.90.3000]"},
           // Not one of Wine's names: Wine falls back on the registry's own version.
           Case{"Win98", "Microsoft Windows [Version 6.1.7601]"},
           Case{"win98", "Windows 98 [Version 4.10.2222]"},
       }) {
    ASSERT_EQ(wine->wine({"reg", "add", "HKCU\\Software\\Wine", "/v", "Version", "/d",
                          expected.version, "/f"}),
              0);
    std::string shown;
    ASSERT_EQ(wine->wine({"cmd", "/c", "ver"}, &shown), 0);
    wine->wait_for_registry_files();
    const std::vector<std::string> screen = run_ours(wine->drive_c(), "ver");
    ASSERT_EQ(screen.size(), 3u);
    EXPECT_EQ(screen[1], expected.ours) << expected.version;
    // Wine's cmd says "Microsoft Windows 4.10.67766446": for Windows 9x the build number
    // carries the version in its upper word.
    unsigned major = 0, minor = 0, build = 0;
    ASSERT_EQ(std::sscanf(shown.c_str() + shown.find("Microsoft Windows"),
                          "Microsoft Windows %u.%u.%u", &major, &minor, &build),
              3)
        << shown;
    const std::string numbers = std::to_string(major) + "." +
                                (major == 4 && minor < 10 ? "0" : "") + std::to_string(minor) +
                                "." + std::to_string(build & 0xFFFF) + "]";
    EXPECT_TRUE(screen[1].ends_with(numbers)) << screen[1] << " / Wine: " << shown;
  }
}

}  // namespace
}  // namespace ombrelix::testing
