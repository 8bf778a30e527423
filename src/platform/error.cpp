#include "platform/error.h"

#include <string>

namespace ombrelix::platform {

std::string_view error_text(int number) {
  switch (number) {
    case kIllegalFunctionCall: return "Illegal function call";
    case kOutOfMemory: return "Out of memory";
    case kBadFileNameOrNumber: return "Bad file name or number";
    case kFileNotFound: return "File not found";
    case kBadFileMode: return "Bad file mode";
    case kFileAlreadyOpen: return "File already open";
    case kDiskFull: return "Disk full";
    case kInputPastEndOfFile: return "Input past end of file";
    case kTooManyFiles: return "Too many files";
    case kPermissionDenied: return "Permission denied";
    case kPathFileAccessError: return "Path/File access error";
    case kPathNotFound: return "Path not found";
    default: return "Unprintable error";
  }
}

Error::Error(int number)
    : std::runtime_error(std::string(error_text(number)) + " (" + std::to_string(number) + ")"),
      number_(number) {}

}  // namespace ombrelix::platform
