#include "run/drive_claim.h"

#include <exception>

#include "platform/command/replacement_file.h"
#include "store/store_paths.h"

namespace ombrelix::run {

std::optional<platform::DriveLock> claim_drive(const platform::Drive& drive, std::ostream& errors) {
  std::optional<platform::DriveLock> lock;
  try {
    lock = platform::DriveLock::take(drive);
  } catch (const std::exception& failure) {
    errors << "ombrelix: cannot lock drive C: (" << failure.what() << ")\n";
    return std::nullopt;
  }
  if (!lock) {
    errors << "ombrelix: another Ombrelix run is using drive C: (" << drive.root().string()
           << "); try again when it has ended\n";
    return std::nullopt;
  }
  try {
    platform::command::remove_leftover_temporary_files(drive.resolve(store::kStoreFolder));
  } catch (const std::exception&) {
    // A store folder that leads off the drive: the run's own first open reports it.
  }
  return lock;
}

}  // namespace ombrelix::run
