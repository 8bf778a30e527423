#pragma once

#include <span>
#include <string_view>

#include "detect/directory_comparison.h"
#include "detect/line_comparison.h"
#include "platform/services.h"

// What the status panel shows during the scans: each scan's banner, the "scanning" line, the
// changes-found notice of a settings file or the registry, the change counters of a watched
// directory, the no-changes notice after a scan, and the blanking of the banner rows between
// scans.
namespace ombrelix::console {

struct ScreenPlace {
  int row;
  int column;
};

// A file scan's banner on row 10, in colour 10 on 0, and the places it blanks after its
// pause with 45 blanks in colour 0 on 0.
struct ScanBanner {
  int column;
  std::string_view text;
  std::span<const ScreenPlace> clearings;
};

// Covers columns 20-64 of a row: whatever banner or notice stood there.
inline constexpr std::string_view kBannerBlank = "                                             ";

inline constexpr ScreenPlace kBannerAndNotice[] = {{10, 20}, {18, 20}};
inline constexpr ScreenPlace kBannerScanningAndNotice[] = {{10, 20}, {12, 27}, {18, 20}};

inline constexpr ScanBanner kWinIniBanner{33, "  Win.ini file    ", kBannerAndNotice};
inline constexpr ScanBanner kSystemIniBanner{32, "  System.ini file    ", kBannerScanningAndNotice};
inline constexpr ScanBanner kWindowsBanner{33, "Windows directory", kBannerAndNotice};
// The last file scan blanks nothing: the registry scan or the final screen draws over it.
inline constexpr ScanBanner kSystemBanner{30, "Windows\\system directory         ", {}};

// The banner, "    scanning     " in colour 12 on 0 on row 12, and the scan panel.
void show_scan_start(platform::Services& services, const ScanBanner& banner);
// What the banner blanks after the scan's pause.
void clear_after_scan(platform::Services& services, const ScanBanner& banner);

// The banner and notice rows blanked, " Windows 95\98 detected" as the banner and the
// "scanning" line blanked: the registry export is under way.
void show_windows9x_detected(platform::Services& services);
// The banner and notice rows blanked, then the registry scan's banner, "scanning" and the scan
// panel.
void show_registry_scan_start(platform::Services& services);

// The notice's text and column on row 18.
struct NoticePlace {
  std::string_view text;
  int column;
};

inline constexpr NoticePlace kWinIniNotice{"Changes found in Win.ini ", 30};
inline constexpr NoticePlace kSystemIniNotice{"Changes found in System.ini ", 27};
inline constexpr NoticePlace kRegistryNotice{"Changes found in Win registry ", 26};

// The notice, drawn again in colour 11 on 0 for every changed line.
class ChangesFoundNotice : public detect::ChangedLineDisplay {
 public:
  ChangesFoundNotice(platform::Services& services, const NoticePlace& place)
      : services_(services), place_(place) {}
  void changed_line_found() override;

 private:
  platform::Services& services_;
  NoticePlace place_;
};

// Where a directory's change counters stand: rows 14-16 from its column.
struct CounterPlace {
  int column;
  std::string_view heading;
};

inline constexpr CounterPlace kWindowsCounters{12, "Changes found in Windows  "};
inline constexpr CounterPlace kSystemCounters{43, "Changes found in Win\\system"};

// The heading and "new files or changes =" with its count; for a size variation also
// "size variation =" with its count. Colour 12 on 0, repainted in place with every finding.
class ChangeCounters : public detect::DirectoryCountsDisplay {
 public:
  ChangeCounters(platform::Services& services, const CounterPlace& place)
      : services_(services), place_(place) {}
  void new_file_counted(const detect::DirectoryCounts& counts) override;
  void size_variation_counted(const detect::DirectoryCounts& counts) override;

 private:
  void show_heading_and_new_files(float new_or_changed);

  platform::Services& services_;
  CounterPlace place_;
};

// Reads exactly the first two lines of a scan's run log (as file 1) and shows the no-changes
// notice for each that begins with "end of report". A run log this run began holds at least
// its header and end-of-report line, so the end of the file is never tested.
void no_change_check(platform::Services& services, std::string_view run_log);

}  // namespace ombrelix::console
