#include "run/final_phase.h"

#include <span>

#include "console/end_screens.h"
#include "platform/termination.h"
#include "store/store_paths.h"

namespace ombrelix::run {
namespace {

constexpr int kPauseBeforeReport = 1;
constexpr int kPauseAtEnd = 2;
constexpr std::string_view kFileHistoryLogs[] = {store::kWinIniHistory, store::kSystemIniHistory,
                                                 store::kWindowsHistory, store::kSystemHistory};

void run_commands(platform::Services& services, std::span<const std::string_view> lines) {
  for (const std::string_view line : lines)
    services.run_command(line);
}

}  // namespace

void run_final_phase(platform::Services& services, RunFrontEnd& front_end) {
  services.pause(kPauseBeforeReport);
  front_end.show_report(services);
  run_commands(services, store::kRunCleanup);
  console::show_final_screen(services);
  // Taken after the whole report was shown: the next run compares with the state as it is now.
  // Each baseline refreshed forgets what this run found in it: the history logs, the only
  // record left of those findings, reach the disk first. A refresh cut halfway leaves each
  // baseline old or new, never missing; a request to end the program still waits for all
  // four, so that the next run does not report again what the old ones would show.
  for (const std::string_view log : kFileHistoryLogs)
    services.sync_to_disk(log);
  {
    const platform::TerminationHold hold;
    run_commands(services, store::kBaselineRefresh);
  }
  services.pause(kPauseAtEnd);
}

}  // namespace ombrelix::run
