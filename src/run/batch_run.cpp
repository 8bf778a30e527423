#include "run/batch_run.h"

#include <cerrno>

#include "console/end_screens.h"
#include "console/first_run_screens.h"
#include "console/report_text.h"
#include "platform/cp437.h"
#include "platform/descriptor_output.h"
#include "platform/errno_map.h"
#include "platform/error.h"
#include "run/change_list_report.h"
#include "run/run_sequence.h"

namespace ombrelix::run {
namespace {

// Nobody is there to answer: the disclaimer is shown and taken as accepted, as a script that
// starts the monitor on a fresh drive means it to be.
class BatchFrontEnd : public RunFrontEnd {
 public:
  BatchFrontEnd(std::ostream& report, std::ostream& messages, BatchReport form)
      : report_(report), messages_(messages), form_(form) {}

  bool disclaimer_accepted(platform::Services&) override {
    messages_ << console::disclaimer_text() << std::flush;
    return true;
  }
  // The report is the only copy of the run logs a script gets before the cleanup deletes them:
  // one that could not be written ends the run as an error does, so the run logs and the
  // baselines stay and the next run reports the same findings again. A reader that stopped
  // reading (`ombrelix --batch | head -1`) wants no more of it: the run goes on to its end,
  // since its findings are in the history logs, and a run cut there would report them again
  // and again for as long as nobody reads the whole report.
  void show_report(platform::Services& services) override {
    if (form_ == BatchReport::kText) {
      changes_found_ = console::write_report_text(services, report_);
    } else {
      changes_found_ = console::report_holds_findings(services);
      report_ << change_list_.change_lines();
    }
    if (!report_.flush() && !platform::reader_has_gone(report_)) {
      report_failed_ = true;
      platform::Error error(
          platform::error_number_for(platform::FileOperation::write_out, errno, {}));
      error.set_place("write of the report", "standard output");
      throw error;
    }
  }
  void tell_recovery(platform::Services&, std::string_view, std::string_view line) override {
    messages_ << "ombrelix: " << line << '\n' << std::flush;
  }
  void show_abort_message(platform::Services&, int error_number) override {
    messages_ << "ombrelix: "
              << platform::cp437_line_to_utf8(console::abort_message_text(error_number)) << '\n';
  }

  SnapshotListener* snapshot_listener() override {
    return form_ == BatchReport::kChangeList ? &change_list_ : nullptr;
  }

  bool changes_found() const { return changes_found_; }
  bool report_failed() const { return report_failed_; }
  const ChangeListReport& change_list() const { return change_list_; }

 private:
  std::ostream& report_;
  std::ostream& messages_;
  BatchReport form_;
  ChangeListReport change_list_;
  bool changes_found_ = false;
  bool report_failed_ = false;
};

int exit_status(const RunOutcome& outcome, const BatchFrontEnd& front_end) {
  switch (outcome.end) {
    case RunOutcome::End::kCompleted:
      return front_end.changes_found() ? kChangesFound : kNoChange;
    case RunOutcome::End::kFirstRunSetup:
    case RunOutcome::End::kSetupDeclined:
      return kNoChange;
    case RunOutcome::End::kAborted:
      return kTrouble;
  }
  return kTrouble;
}

std::string_view run_end_name(RunOutcome::End end) {
  switch (end) {
    case RunOutcome::End::kCompleted:
      return "completed";
    case RunOutcome::End::kFirstRunSetup:
      return "first_run";
    case RunOutcome::End::kSetupDeclined:
      return "declined";
    case RunOutcome::End::kAborted:
      break;
  }
  return "aborted";
}

}  // namespace

int run_batch(platform::Services& services, std::ostream& report, std::ostream& messages,
              BatchReport form) {
  BatchFrontEnd front_end(report, messages, form);
  int status = kTrouble;
  RunOutcome::End end = RunOutcome::End::kAborted;
  try {
    const RunOutcome outcome = run_program(services, front_end);
    status = exit_status(outcome, front_end);
    end = outcome.end;
    // After the abort message, the line that says what failed, where.
    if (outcome.end == RunOutcome::End::kAborted && !outcome.report.empty())
      messages << "ombrelix: " << outcome.report << '\n';
  } catch (const platform::Error& error) {
    // Raised inside the error trap, where nothing catches it again.
    messages << "ombrelix: " << platform::error_report(error) << '\n';
  }
  try {
    services.close_all();
  } catch (const platform::Error& error) {
    messages << "ombrelix: " << platform::error_report(error) << '\n';
    status = kTrouble;
  }
  // The change list ends with what the run came to, once that is known.
  if (form == BatchReport::kChangeList && !front_end.report_failed())
    report << front_end.change_list().summary_line(run_end_name(end), status) << '\n';
  // A report that could not be written whole is no answer a script can trust.
  if (!report.flush() && !front_end.report_failed() && !platform::reader_has_gone(report)) {
    messages << "ombrelix: the report could not be written to standard output\n";
    status = kTrouble;
  }
  return status;
}

}  // namespace ombrelix::run
