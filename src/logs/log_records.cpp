/*
 * Builds the text of each scan record and appends it to the history log and then to the run log.
 * Writers that take a LogNumbers use the caller's file numbers, while the others go through
 * kRecordNumbers. No log stays open between records, so the same numbers serve again for the next
 * one.
 */
#include "logs/log_records.h"

#include <initializer_list>
#include <string>

namespace ombrelix::logs {
namespace {

constexpr std::string_view kHeaderSeparator = " - ";

void append_lines(platform::Services& services, std::string_view log, int number,
                  std::initializer_list<std::string_view> lines) {
  services.open_append(log, number);
  for (const std::string_view line : lines)
    services.write_line(number, line);
  services.close(number);
}

// The history log is closed before the run log is opened, so the two are never open together here.
void append_to_both(platform::Services& services, const ScanLogs& logs, LogNumbers numbers,
                    std::initializer_list<std::string_view> lines) {
  append_lines(services, logs.history, numbers.history, lines);
  append_lines(services, logs.run_log, numbers.run_log, lines);
}

std::string header_line(platform::Services& services, std::string_view label) {
  std::string line(label);
  line += kHeaderSeparator;
  line += services.date_text();
  line += kHeaderSeparator;
  line += services.time_text();
  return line;
}

}  // namespace

bool begins_with_end_of_report(std::string_view line) {
  // This is a prefix test: text after "end of report" does not matter, and a shorter line fails
  // because substr stops at its end.
  return line.substr(0, kEndOfReport.size()) == kEndOfReport;
}

void write_report_header(platform::Services& services, const ScanLogs& logs,
                         std::string_view label) {
  // append_to_both would give both logs one stamp; here the two can differ when the clock ticks
  // between the writes.
  append_lines(services, logs.history, kRecordNumbers.history, {header_line(services, label)});
  append_lines(services, logs.run_log, kRecordNumbers.run_log, {header_line(services, label)});
}

void write_changed_line(platform::Services& services, const ScanLogs& logs,
                        std::string_view current_line) {
  // The prefix ends without a blank, so the line load= is recorded as "new\changed ==>load=".
  const std::string record = std::string(kChangedLinePrefix) + std::string(current_line);
  // The list holds views, not copies, so record has to stay alive until both logs are written.
  append_to_both(services, logs, kRecordNumbers, {record});
}

void write_new_file(platform::Services& services, const ScanLogs& logs, LogNumbers numbers,
                    std::string_view listing_key) {
  if (listing_key.empty())
    return;
  const std::string record = std::string(kNewFilePrefix) + std::string(listing_key);
  append_to_both(services, logs, numbers, {record});
}

void write_size_variation(platform::Services& services, const ScanLogs& logs, LogNumbers numbers,
                          std::string_view listing_key, std::string_view baseline_size,
                          std::string_view current_size) {
  // The fields are compared as text, so "512" and " 512" count as a variation although the numbers
  // agree.
  if (baseline_size == current_size)
    return;
  const std::string key_line = std::string(kSizeVariationPrefix) + std::string(listing_key);
  // Sizes 512 and 1024 give "512 =======>1024bytes".
  const std::string size_line = std::string(baseline_size) + std::string(kSizeSeparator) +
                                std::string(current_size) + std::string(kSizeUnit);
  // Both lines go in one call, so the key and its sizes stand together in each log.
  append_to_both(services, logs, numbers, {key_line, size_line});
}

void write_end_of_report(platform::Services& services, const ScanLogs& logs) {
  append_to_both(services, logs, kRecordNumbers, {kEndOfReport});
}

}  // namespace ombrelix::logs
