#include "run/first_run_setup.h"

#include "console/first_run_screens.h"
#include "detect/windows9x_probe.h"
#include "platform/termination.h"
#include "store/store_paths.h"

namespace ombrelix::run {
namespace {

constexpr int kPauseAfterStoreFolder = 1;
constexpr int kMirroredShownSeconds = 2;
constexpr int kCompleteShownSeconds = 3;

// The first snapshots, the baselines the next run compares against, and on Windows 95/98 the
// first registry export, written straight to the registry baseline. A setup cut halfway is
// done again, disclaimer included, at the next start; requests to end the program wait until
// the last snapshot is written, so that Ctrl-C does not ask the user twice.
void take_first_snapshots(platform::Services& services, StoreFolder folder) {
  const platform::TerminationHold hold;
  if (folder == StoreFolder::kToMake)
    services.run_command(store::kMakeStoreFolder);
  services.pause(kPauseAfterStoreFolder);
  for (const auto command_line : store::kSetupSnapshots)
    services.run_command(command_line);
  if (detect::system_is_windows9x(services))
    services.run_command(store::kSetupRegistryExport);
}

void closing_screens(platform::Services& services) {
  console::show_system_mirrored(services);
  services.pause(kMirroredShownSeconds);
  console::show_setup_complete(services);
  services.pause(kCompleteShownSeconds);
}

}  // namespace

void first_run_setup(platform::Services& services, StoreFolder folder) {
  console::show_setup_starting(services);
  take_first_snapshots(services, folder);
  closing_screens(services);
}

}  // namespace ombrelix::run
