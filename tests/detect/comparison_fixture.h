#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/scan_status.h"
#include "detect/baseline_search.h"
#include "detect/stepwise_search.h"
#include "support/store_fixture.h"

namespace ombrelix::detect {

using Lines = std::vector<std::string>;

// A current copy and a baseline written into the store folder and open as files 1 and 2, as
// the run sequence leaves them for a comparison.
class ComparisonFixture : public testing::StoreFixture {
 protected:
  void open_pair(std::string_view current_name, const Lines& current,
                 std::string_view baseline_name, const Lines& baseline) {
    open_pair_of_bytes(current_name, testing::crlf_text(current), baseline_name,
                       testing::crlf_text(baseline));
  }

  // The same with the files' bytes as they stand.
  void open_pair_of_bytes(std::string_view current_name, const std::string& current,
                          std::string_view baseline_name, const std::string& baseline) {
    drive.write_store(current_name, {});
    testing::write_bytes(drive.store(current_name), current);
    testing::write_bytes(drive.store(baseline_name), baseline);
    services.open_input(store_dos_path(current_name), kCurrentCopyNumber);
    baseline_path_ = store_dos_path(baseline_name);
    services.open_input(baseline_path_, kBaselineNumber);
    search_.emplace(services, baseline_path_);
  }

  StepwiseSearch& search() { return *search_; }

  // Where the run shows each comparison's findings.
  console::ChangesFoundNotice win_ini_notice{services, console::kWinIniNotice};
  console::ChangesFoundNotice system_ini_notice{services, console::kSystemIniNotice};
  console::ChangesFoundNotice registry_notice{services, console::kRegistryNotice};
  console::ChangeCounters windows_counters{services, console::kWindowsCounters};
  console::ChangeCounters system_counters{services, console::kSystemCounters};

  // The lines a run log got, or none when it was never created.
  Lines logged(std::string_view name) const {
    return drive.store_has(name) ? drive.store_lines(name) : Lines{};
  }

  static std::string store_dos_path(std::string_view name) {
    return "c:\\windows\\ombrelix\\" + std::string(name);
  }

 private:
  std::string baseline_path_;
  std::optional<StepwiseSearch> search_;
};

}  // namespace ombrelix::detect
