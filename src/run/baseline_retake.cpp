/*
 * Brings a store folder back to a state the next run can compare with. It fills in absent first
 * snapshots, clears what a run left, takes the baselines and then checks the store. A missing
 * store folder ends it before any command runs, and a platform::Error on the way becomes a message
 * and the trouble status.
 */
#include "run/baseline_retake.h"

#include <array>

#include "detect/windows9x_probe.h"
#include "platform/error.h"
#include "run/batch_run.h"
#include "run/store_check.h"
#include "store/store_paths.h"

namespace ombrelix::run {
namespace {

constexpr std::array<std::string_view, 4> kFirstSnapshots = {
    store::kWindowsFirst, store::kSystemFirst, store::kWinIniFirst, store::kSystemIniFirst};

// Written once: only those that are missing are taken, by the setup's own commands.
void take_missing_first_snapshots(platform::Services& services) {
  // The two arrays are paired by index, so the command at i must make the file at i. With only
  // kWinIniFirst absent, i = 2 runs kSetupSnapshots[2] and no other.
  for (std::size_t i = 0; i < kFirstSnapshots.size(); ++i) {
    if (!services.exists(kFirstSnapshots[i]))
      services.run_command(store::kSetupSnapshots[i]);
  }
}

void take_baselines(platform::Services& services) {
  for (const std::string_view command_line : store::kBaselineRefresh)
    services.run_command(command_line);
  if (detect::system_is_windows9x(services))
    services.run_command(store::kSetupRegistryExport);
}

}  // namespace

int retake_baselines(platform::Services& services, std::ostream& messages) {
  try {
    if (!services.exists(store::kStoreFolder)) {
      messages << "ombrelix: no store folder on drive C: yet; a run without "
                  "--retake-baselines sets it up\n";
      return kTrouble;
    }
    take_missing_first_snapshots(services);
    for (const std::string_view command_line : store::kRunCleanup)
      services.run_command(command_line);
    take_baselines(services);
    // No command's result is looked at above, so this check is what notices a snapshot that was
    // not made.
    const StoreCheck check = check_store(services);
    if (check.condition != StoreCheck::Condition::kReady) {
      messages << "ombrelix: " << name_in_store(check.missing)
               << " could not be taken; the store folder is as the commands left it\n";
      return kTrouble;
    }
  } catch (const platform::Error& error) {
    messages << "ombrelix: " << platform::error_report(error) << '\n';
    return kTrouble;
  }
  messages << "ombrelix: the baselines were taken again from the present state; the history "
              "logs are kept\n";
  return kNoChange;
}

}  // namespace ombrelix::run
