#pragma once

#include <string_view>

#include "detect/directory_comparison.h"
#include "detect/line_comparison.h"
#include "platform/services.h"

// What the status panel shows of a scan's findings: the changes-found notice of a settings
// file or the registry, and the change counters of a watched directory.
namespace ombrelix::console {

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

}  // namespace ombrelix::console
