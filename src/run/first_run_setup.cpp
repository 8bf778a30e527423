#include "run/first_run_setup.h"

namespace ombrelix::run {

void first_run_setup(platform::Services&) {}

}  // namespace ombrelix::run
