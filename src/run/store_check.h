#pragma once

#include <string>
#include <string_view>

#include "platform/services.h"

namespace ombrelix::run {

// What the store folder holds at the start of a run, decided from the folder alone: what an
// interrupted run or setup of this program, a power cut or a hand can leave there.
struct StoreCheck {
  enum class Condition {
    kReady,               // everything a run compares with is there
    kAbsent,              // no store folder: a first run
    kSetupUnfinished,     // no history log yet, and the setup's files are not all there
    kRotationUnfinished,  // no registry baseline, but the registry export of an earlier run
    kBaselineMissing,     // a run has been made, and a file it needs has gone since
  };
  Condition condition = Condition::kReady;
  std::string_view missing;  // the first file found missing, as the program names it
};

StoreCheck check_store(platform::Services& services);

// The file's name alone ("win_ini.dir"), for messages.
std::string_view name_in_store(std::string_view dos_path);

}  // namespace ombrelix::run
