#pragma once

#include <optional>
#include <ostream>

#include "platform/drive.h"
#include "platform/drive_lock.h"

namespace ombrelix::run {

// Makes drive C: this run's own before anything on it is written: takes the drive lock, then
// removes the temporary files that ended runs and commands left in the store folder. nullopt,
// with the reason written to `errors`, when the drive cannot be had; the program then ends
// with status 2, having touched nothing.
std::optional<platform::DriveLock> claim_drive(const platform::Drive& drive, std::ostream& errors);

}  // namespace ombrelix::run
