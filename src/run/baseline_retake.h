#pragma once

#include <ostream>

#include "platform/services.h"

namespace ombrelix::run {

// ombrelix --retake-baselines: the present state becomes what the next run compares with,
// for a store folder that lost a baseline or a first snapshot. The history logs stay as they
// are; the current copies and run logs an interrupted run left go, since they hold findings
// against the baselines given up. Says what it did, or what failed, on `messages`; gives the
// exit status (kNoChange, or kTrouble).
int retake_baselines(platform::Services& services, std::ostream& messages);

}  // namespace ombrelix::run
