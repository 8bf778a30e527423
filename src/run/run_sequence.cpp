#include "run/run_sequence.h"

namespace ombrelix::run {

void run_program(platform::Services&) {}

}  // namespace ombrelix::run
