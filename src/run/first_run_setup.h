#pragma once

#include "platform/services.h"

namespace ombrelix::run {

// Creates the store folder and fills it with the first snapshots and baselines. With
// kFolderThere, a store folder that an unfinished setup left is filled again instead.
enum class StoreFolder { kToMake, kFolderThere };
void first_run_setup(platform::Services& services, StoreFolder folder = StoreFolder::kToMake);

}  // namespace ombrelix::run
