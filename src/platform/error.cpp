/*
 * Gives error numbers their message texts and writes an Error out as one line. The number alone
 * decides the text, both in the exception's what() and in error_report(). The place is added after
 * construction through set_place(), and the report includes only the parts that were filled in.
 */
#include "platform/error.h"

#include <string>

#include "platform/ascii.h"

namespace ombrelix::platform {

std::string_view error_text(int number) {
  switch (number) {
    case kIllegalFunctionCall:
      return "Illegal function call";
    case kOutOfMemory:
      return "Out of memory";
    case kBadFileNameOrNumber:
      return "Bad file name or number";
    case kFileNotFound:
      return "File not found";
    case kBadFileMode:
      return "Bad file mode";
    case kFileAlreadyOpen:
      return "File already open";
    case kDiskFull:
      return "Disk full";
    case kInputPastEndOfFile:
      return "Input past end of file";
    case kTooManyFiles:
      return "Too many files";
    case kPermissionDenied:
      return "Permission denied";
    case kPathFileAccessError:
      return "Path/File access error";
    case kPathNotFound:
      return "Path not found";
    // Unlisted numbers still get a text, so building an Error never fails for want of one.
    default:
      return "Unprintable error";
  }
}

// Error 75 reads "Path/File access error (75)" in what().
Error::Error(int number)
    : std::runtime_error(std::string(error_text(number)) + " (" + std::to_string(number) + ")"),
      number_(number) {}

void Error::set_place(std::string_view operation, std::string_view file,
                      std::string_view host_file) {
  // The first named operation stays: a caller further out that sets a place again does not
  // overwrite the more exact one.
  if (!operation_.empty())
    return;
  operation_ = operation;
  file_ = file;
  host_file_ = host_file;
}

std::string error_report(const Error& error) {
  // With every part set, the line has the form "error 75 (Path/File access error) in OPERATION of
  // FILE (HOST FILE)".
  std::string line = "error " + std::to_string(error.number()) + " (" +
                     std::string(error_text(error.number())) + ")";
  if (!error.operation().empty())
    line += " in " + error.operation();
  // The names come from the drive and from the caller's environment: shown on a terminal,
  // none of their bytes may act on it.
  if (!error.file().empty())
    line += " of " + with_controls_in_caret_form(error.file());
  if (!error.host_file().empty())
    line += " (" + with_controls_in_caret_form(error.host_file()) + ")";
  return line;
}

}  // namespace ombrelix::platform
