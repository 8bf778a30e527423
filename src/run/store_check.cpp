#include "run/store_check.h"

#include <algorithm>

#include "detect/windows9x_probe.h"
#include "store/store_paths.h"

namespace ombrelix::run {
namespace {

using Condition = StoreCheck::Condition;

bool any_history_log(platform::Services& services) {
  return std::any_of(store::kHistoryLogs.begin(), store::kHistoryLogs.end(),
                     [&](std::string_view log) { return services.exists(log); });
}

// The version text the last setup or run left says whether it took a registry baseline.
bool registry_was_watched(platform::Services& services) {
  if (!services.exists(store::kVersionText))
    return false;
  services.open_input(store::kVersionText, detect::kVersionFileNumber);
  return detect::windows9x_probe(services);
}

std::string_view first_missing(platform::Services& services, auto&& files) {
  for (const std::string_view file : files) {
    if (!services.exists(file))
      return file;
  }
  return {};
}

// What every run opens before it compares: the two first snapshots of the first-run probe and
// the four baselines of the file scans, then the registry baseline where the registry is
// watched.
std::string_view run_file_missing(platform::Services& services) {
  constexpr std::string_view kNeeded[] = {
      store::kWindowsFirst,   store::kSystemFirst,    store::kWindowsBaseline,
      store::kSystemBaseline, store::kWinIniBaseline, store::kSystemIniBaseline,
  };
  if (const std::string_view missing = first_missing(services, kNeeded); !missing.empty())
    return missing;
  if (!services.exists(store::kRegistryBaseline) && registry_was_watched(services))
    return store::kRegistryBaseline;
  return {};
}

}  // namespace

StoreCheck check_store(platform::Services& services) {
  if (!services.exists(store::kStoreFolder))
    return {Condition::kAbsent, {}};
  // The setup writes the files a run needs in this order, then the version text, then on
  // Windows 95/98 the registry baseline: before any run, whichever is missing shows where
  // it was cut.
  if (!any_history_log(services)) {
    std::string_view missing = run_file_missing(services);
    if (missing.empty() && !services.exists(store::kVersionText))
      missing = store::kVersionText;
    if (!missing.empty())
      return {Condition::kSetupUnfinished, missing};
  }
  if (!services.exists(store::kRegistryBaseline) && services.exists(store::kRegistryCurrent))
    return {Condition::kRotationUnfinished, store::kRegistryBaseline};
  if (const std::string_view missing = run_file_missing(services); !missing.empty())
    return {Condition::kBaselineMissing, missing};
  return {};
}

std::string_view name_in_store(std::string_view dos_path) {
  return dos_path.substr(dos_path.find_last_of('\\') + 1);
}

}  // namespace ombrelix::run
