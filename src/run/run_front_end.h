#pragma once

#include "platform/services.h"
#include "run/snapshot_listener.h"

namespace ombrelix::run {

// The three moments where a run meets its user: the disclaimer's question, the change
// report, and the abort message. The interactive run draws them on the screen and waits;
// the run for scripts answers and reports in text (run/batch_run.h).
class RunFrontEnd {
 public:
  virtual ~RunFrontEnd() = default;
  // True to go on with the first-run setup.
  virtual bool disclaimer_accepted(platform::Services& services) = 0;
  // After the last scan, before the run logs are deleted.
  virtual void show_report(platform::Services& services) = 0;
  virtual void show_abort_message(platform::Services& services, int error_number) = 0;
  // Before the scans: what the start made of a store folder an interrupted run left. The
  // screen shows `screen_text` (up to 58 characters); a script gets `line` on its own.
  virtual void tell_recovery(platform::Services& services, std::string_view screen_text,
                             std::string_view line) = 0;
  // A front end that lists the changes themselves is told of each compared snapshot.
  virtual SnapshotListener* snapshot_listener() { return nullptr; }
};

// The disclaimer screen, the report viewer and the abort message on the screen.
RunFrontEnd& screen_front_end();

}  // namespace ombrelix::run
