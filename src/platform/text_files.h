#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ombrelix::platform {

inline constexpr int kFirstFileNumber = 1;
inline constexpr int kLastFileNumber = 255;
// Appending goes through a 512-byte buffer, as the disk sees it; reading through a larger one,
// so that a whole listing or export costs few reads.
inline constexpr std::size_t kAppendBufferSize = 512;
inline constexpr std::size_t kInputBufferSize = 64 * 1024;

enum class FileMode { input, append };

class OpenFile;  // one entry of the open-file table

// The open-file table of the text-file primitives: file numbers 1-255, line reading with the
// DOS byte rules (CR, CR LF, Ctrl-Z, NUL), appending through a 512-byte buffer, and every
// failure raised as a numbered Error mapped from the host's errno in one place.
class TextFiles {
 public:
  TextFiles();
  ~TextFiles();
  TextFiles(const TextFiles&) = delete;
  TextFiles& operator=(const TextFiles&) = delete;

  void open(const std::filesystem::path& host_path, FileMode mode, int number);
  std::string read_line(int number);
  // The same into line, whose memory is used again: a scan reads every line through one.
  void read_line(int number, std::string& line);
  bool at_end(int number);
  // print text to a file: the bytes, then CR LF when end_line is set.
  void print(int number, std::string_view text, bool end_line);
  void write_line(int number, std::string_view text) { print(number, text, true); }
  // Closing a number that is not open does nothing.
  void close(int number);
  // Takes the file open for input under number from host_path back to its first line, as
  // closing it and opening it again would, when a stat shows that the path still names the
  // same regular file with the type, owner, permissions and change time the open found: an
  // open now could not fail, nor open anything else. Returns false, changing nothing, in
  // every other case (the file vanished, was replaced or changed, or is not open so): the
  // caller then closes and opens, and meets any error the open meets.
  bool rewind_if_unchanged(const std::filesystem::path& host_path, int number);
  // Closes every number and every kept handle.
  void close_all();
  // The same with each open number closed through close_one, which may add to what a failure
  // says (the services name the file as drive C: shows it).
  void close_all(const std::function<void(int number)>& close_one);
  bool is_open(int number) const;
  // The host path the file under this number was opened with; empty when none is open.
  const std::filesystem::path& path_of(int number) const;

  // While appends are kept open, closing a file open for append writes its buffer out as
  // always but keeps the handle, and the next open for append of the same path, under any
  // number, takes it up again instead of opening the file anew: a log written record by record
  // then costs one write per record. A handle is kept only when a fresh open would start
  // writing just where it stands; the checks of an open (number in use, file open under
  // another number) hold as before. Ending the keeping, or forget_kept, closes the handles.
  void keep_appends_open(bool keep);
  void forget_kept();

 private:
  OpenFile& input_file(int number, int wrong_mode_error);
  OpenFile& append_file(int number);
  bool take_up_kept(const std::filesystem::path& host_path, int number);
  void forget_kept_of(const OpenFile& file);

  std::array<std::unique_ptr<OpenFile>, kLastFileNumber + 1> files_;
  int highest_used_ = 0;  // no number above it has ever been open
  bool keeping_appends_ = false;
  std::vector<std::unique_ptr<OpenFile>> kept_;
};

}  // namespace ombrelix::platform
