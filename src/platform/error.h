#pragma once

#include <stdexcept>
#include <string>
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

// A file as drive C: shows it ("C:\WINDOWS\OMBRELIX\WIN.DIR") and as the host names it.
struct FileNames {
  std::string shown;
  std::string host;
};

// A failed primitive throws this; nothing in the program returns an error code. The
// primitive that failed adds where it happened, for the report after an abort: its own name
// ("open for input") and the file as drive C: shows it, when there is one.
class Error : public std::runtime_error {
 public:
  explicit Error(int number);
  int number() const { return number_; }

  // Sets the place once: the innermost primitive knows it best. `host_file`: the same file
  // as the host names it, when there is one.
  void set_place(std::string_view operation, std::string_view file,
                 std::string_view host_file = {});
  void set_place(std::string_view operation, const FileNames& file) {
    set_place(operation, file.shown, file.host);
  }
  const std::string& operation() const { return operation_; }
  const std::string& file() const { return file_; }
  const std::string& host_file() const { return host_file_; }

 private:
  int number_;
  std::string operation_;
  std::string file_;
  std::string host_file_;
};

// Runs one primitive; an error it raises leaves with the primitive's name and its file.
// The file's name is made only for an error: the file primitives run once per line of a scan.
template <class Name, class Work>
auto with_context(std::string_view operation, Name&& file, Work&& work) {
  try {
    return work();
  } catch (Error& error) {
    error.set_place(operation, file());
    throw;
  }
}

// "error 53 (File not found) in open for input of C:\WINDOWS\OMBRELIX\WIN.DIR
// (/home/u/win98/WINDOWS/OMBRELIX/WIN.DIR)": the one line that tells after an abort what
// failed, where, on drive C: and on the host.
std::string error_report(const Error& error);

}  // namespace ombrelix::platform
