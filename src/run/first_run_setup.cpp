#include "run/first_run_setup.h"

#include <string>

#include "console/glyphs.h"
#include "console/panels.h"
#include "detect/windows9x_probe.h"
#include "platform/termination.h"
#include "store/store_paths.h"

namespace ombrelix::run {
namespace {

constexpr int kMessageRow = 10;
constexpr int kMessageColumn = 27;

void starting_screen(platform::Services& services) {
  console::inner_panel_clear(services);
  console::result_panel(services);
  console::draw(services, 4, 0, 5, 10, console::run_of(console::kHorizontal, 62));
  console::draw(services, 10, 0, kMessageRow, kMessageColumn, "    starting first setup ...  ");
}

// The first snapshots, the baselines the next run compares against, and on Windows 95/98 the
// first registry export, written straight to the registry baseline. A setup cut halfway is
// done again, disclaimer included, at the next start; requests to end the program wait until
// the last snapshot is written, so that Ctrl-C does not ask the user twice.
void take_first_snapshots(platform::Services& services, StoreFolder folder) {
  const platform::TerminationHold hold;
  if (folder == StoreFolder::kToMake)
    services.run_command(store::kMakeStoreFolder);
  services.pause(1);
  for (const auto command_line : store::kSetupSnapshots)
    services.run_command(command_line);
  if (detect::system_is_windows9x(services))
    services.run_command(store::kSetupRegistryExport);
}

void closing_screens(platform::Services& services) {
  console::result_panel(services);
  console::draw(services, 0, 0, 18, 12, std::string(58, ' '));
  console::draw(services, 10, 0, kMessageRow, kMessageColumn,
                "  Windows system mirrored.           ");
  services.pause(2);
  console::draw(services, 0, 0, kMessageRow, kMessageColumn, std::string(37, ' '));
  console::draw(services, 12, 0, kMessageRow, 33, "Process complete.");
  console::draw(services, 2, 0, 12, 23, "Log files saved to c:\\windows\\ombrelix");
  services.pause(3);
}

}  // namespace

void first_run_setup(platform::Services& services, StoreFolder folder) {
  starting_screen(services);
  take_first_snapshots(services, folder);
  closing_screens(services);
}

}  // namespace ombrelix::run
