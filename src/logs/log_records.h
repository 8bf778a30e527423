#pragma once

#include <string_view>

#include "logs/scan_logs.h"
#include "platform/services.h"

// The records a scan appends to its two logs. Each writer opens the history log for append,
// writes, closes it, and then does the same with the run log, so a record is complete on disk
// before the comparison reads its next line.
namespace ombrelix::logs {

inline constexpr std::string_view kChangedLinePrefix = "new\\changed ==>";
inline constexpr std::string_view kNewFilePrefix = "new file or change ===>";
inline constexpr std::string_view kSizeVariationPrefix = "size variation =======>";
inline constexpr std::string_view kSizeSeparator = " =======>";
inline constexpr std::string_view kSizeUnit = "bytes";
inline constexpr std::string_view kEndOfReport = "end of report";

// True when a line begins with the end-of-report line: what the no-change check and the
// report look for.
bool begins_with_end_of_report(std::string_view line);

// label - date - time; the clock is read anew for each of the two logs.
void write_report_header(platform::Services& services, const ScanLogs& logs,
                         std::string_view label);

void write_changed_line(platform::Services& services, const ScanLogs& logs,
                        std::string_view current_line);

// Writes nothing for an empty listing key.
void write_new_file(platform::Services& services, const ScanLogs& logs, LogNumbers numbers,
                    std::string_view listing_key);

// Two lines: the key, then the old and the new size field. Writes nothing when they are equal.
void write_size_variation(platform::Services& services, const ScanLogs& logs, LogNumbers numbers,
                          std::string_view listing_key, std::string_view baseline_size,
                          std::string_view current_size);

void write_end_of_report(platform::Services& services, const ScanLogs& logs);

}  // namespace ombrelix::logs
