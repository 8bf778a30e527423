#pragma once

#include <stdexcept>
#include <string_view>

namespace ombrelix::platform {

// The numbered errors a failed primitive raises. The numbers are those users of the
// original DOS-era tools know; the trap decides by them alone.
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEndOfFile = 62;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;

// The message shown for an error that nobody catches ("File not found").
std::string_view error_text(int number);

// A failed primitive throws this; nothing in the program returns an error code.
class Error : public std::runtime_error {
 public:
  explicit Error(int number);
  int number() const { return number_; }

 private:
  int number_;
};

}  // namespace ombrelix::platform
