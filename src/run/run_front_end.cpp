/*
 * Gives an interactive run its front end, which passes each question or notice on to the matching
 * console screen.
 */
#include "run/run_front_end.h"

#include "console/end_screens.h"
#include "console/first_run_screens.h"
#include "console/recovery_notice.h"
#include "console/report_viewer.h"

namespace ombrelix::run {
namespace {

class ScreenFrontEnd : public RunFrontEnd {
 public:
  bool disclaimer_accepted(platform::Services& services) override {
    return console::disclaimer_accepted(services);
  }
  void show_report(platform::Services& services) override { console::show_report_viewer(services); }
  void show_abort_message(platform::Services& services, int error_number) override {
    console::show_abort_message(services, error_number);
  }
  // The text for scripts is left unnamed because the screen shows only screen_text.
  void tell_recovery(platform::Services& services, std::string_view screen_text,
                     std::string_view) override {
    console::show_recovery_notice(services, screen_text);
  }
};

}  // namespace

RunFrontEnd& screen_front_end() {
  // Built at the first call and shared by later ones; it holds no data of its own.
  static ScreenFrontEnd front_end;
  return front_end;
}

}  // namespace ombrelix::run
