#include "console/report_viewer.h"

namespace ombrelix::console {

void show_report_viewer(platform::Services&) {}

}  // namespace ombrelix::console
