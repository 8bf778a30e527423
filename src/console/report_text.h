#pragma once

#include <ostream>

#include "platform/services.h"

namespace ombrelix::console {

// The change report of a run without a screen: what the report viewer would show, as text.
// Each run log that holds findings, in the viewer's order, every line whole (not cut to the
// panel's width), converted to UTF-8 with control codes in caret form. Files are read through
// the same primitives and numbers as the viewer, so a failure raises the same error. True
// when any run log held findings.
bool write_report_text(platform::Services& services, std::ostream& out);

// The same test, through the same files, commands and numbers, without writing anything: for
// a run whose report takes another form, so that it leaves the store folder as the text
// report does.
bool report_holds_findings(platform::Services& services);

}  // namespace ombrelix::console
