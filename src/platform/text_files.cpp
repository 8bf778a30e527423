#include "platform/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/errno_map.h"
#include "platform/error.h"
#include "platform/file_state.h"
#include "platform/unique_fd.h"
#include "platform/write_all.h"

namespace ombrelix::platform {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The longest text the program handles; a longer line comes back in pieces of this length.
constexpr std::size_t kLongestText = 32767;

// How far back from the end an open for append looks for the Ctrl-Z that ends the text.
constexpr off_t kCtrlZWindow = 128;

constexpr mode_t kNewFileMode = 0666;

bool valid_number(int number) {
  return number >= kFirstFileNumber && number <= kLastFileNumber;
}

[[noreturn]] void raise_for(FileOperation operation, int host_errno,
                            const std::filesystem::path& path) {
  throw Error(error_number_for(operation, host_errno, path));
}

// Only regular files are text files: a folder, FIFO, socket or device is refused before it
// is opened where it can be seen, and again on the opened handle, so that nothing waits on
// a FIFO or touches a device.
bool is_regular(const struct stat& info) {
  return S_ISREG(info.st_mode);
}

void refuse_if_present_and_odd(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !is_regular(info))
    throw Error(kPathFileAccessError);
}

// The opened handle's identity; it also finishes the open: anything but a regular file is
// refused, and reads and writes block again as for any disk file.
struct stat checked_identity(const UniqueFd& handle) {
  struct stat info {};
  if (::fstat(handle.get(), &info) != 0 || !is_regular(info))
    throw Error(kPathFileAccessError);
  // O_NONBLOCK is the only status flag the open sets, so clearing them all clears it, without
  // first asking for them: a baseline is opened again after every miss.
  ::fcntl(handle.get(), F_SETFL, 0);
  return info;
}

constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

int open_for_input(const std::filesystem::path& path) {
  refuse_if_present_and_odd(path);
  const int fd = ::open(path.c_str(), O_RDONLY | kOpenFlags);
  if (fd < 0)
    raise_for(FileOperation::open_input, errno, path);
  return fd;
}

// Opens for reading and writing, creating the file when it is missing and its folder is
// there. A file that can be opened only for writing is refused access like any other
// refusal, so it needs no open of its own. The file is never created through a dangling
// link, which could point anywhere.
int open_for_append(const std::filesystem::path& path) {
  refuse_if_present_and_odd(path);
  int fd = ::open(path.c_str(), O_RDWR | kOpenFlags);
  if (fd >= 0)
    return fd;
  if (errno != ENOENT || !folder_of_exists(path))
    raise_for(FileOperation::open_append, errno, path);
  fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | kOpenFlags, kNewFileMode);
  if (fd < 0)
    raise_for(FileOperation::create_append, errno, path);
  return fd;
}

// Where appending starts: at the first Ctrl-Z among the last 128 bytes, else at the end.
off_t append_position(int fd, off_t size, const std::filesystem::path& path) {
  if (size == 0)
    return 0;
  const off_t start = std::max<off_t>(0, size - kCtrlZWindow);
  char tail[kCtrlZWindow];
  const ssize_t got = ::pread(fd, tail, static_cast<std::size_t>(size - start), start);
  if (got < 0)
    raise_for(FileOperation::read_in, errno, path);
  const char* ctrl_z = std::find(tail, tail + got, kCtrlZ);
  return ctrl_z == tail + got ? size : start + (ctrl_z - tail);
}

// The bytes the line rules concern; every other byte is taken as it stands.
constexpr std::array<bool, 256> kSpecialBytes = [] {
  std::array<bool, 256> special{};
  for (const char byte : {kCarriageReturn, kLineFeed, kNul, kCtrlZ})
    special[static_cast<unsigned char>(byte)] = true;
  return special;
}();

constexpr std::size_t kWordSize = sizeof(std::uint64_t);
// One more than the highest byte the line rules concern.
constexpr std::uint64_t kAboveSpecialBytes = static_cast<unsigned char>(kCtrlZ) + 1;
static_assert(kAboveSpecialBytes <= 128, "the test below holds for bytes up to 128");

// True when one of the eight bytes is at most Ctrl-Z, the highest byte the line rules concern
// (the classic test for a byte below n = kAboveSpecialBytes: the subtraction borrows into the
// top bit only there, for n of at most 128).
bool has_byte_up_to_ctrl_z(const char* word_start) {
  constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 255;
  std::uint64_t word;
  std::memcpy(&word, word_start, sizeof word);
  return ((word - kOnes * kAboveSpecialBytes) & ~word & kOnes * 128) != 0;
}

// A file's buffer takes its memory at its first use, uninitialised: a file that is opened and
// closed again unread, as a baseline is after each miss, costs no allocation.
class FileBuffer {
 public:
  explicit FileBuffer(std::size_t size) : size_(size) {}
  std::size_t size() const { return size_; }
  char* data() {
    if (!bytes_)
      bytes_ = std::make_unique_for_overwrite<char[]>(size_);
    return bytes_.get();
  }
  // Only for bytes that were put there through data().
  char operator[](std::size_t index) const { return bytes_[index]; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> bytes_;
};

}  // namespace

// One entry of the open-file table: the handle, its mode, the identity of the file (to
// refuse a second open for append of it) and its buffer.
class OpenFile {
 public:
  OpenFile(int fd, FileMode mode, const struct stat& identity, std::filesystem::path path)
      : fd_(fd),
        mode_(mode),
        opened_as_(identity),
        path_(std::move(path)),
        buffer_(mode == FileMode::input ? kInputBufferSize : kAppendBufferSize) {}
  ~OpenFile() {
    if (!fd_.is_open())
      return;
    try {
      write_out();
    } catch (const Error&) {
      // Nothing can be reported from here; close() is the way that reports.
    }
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  FileMode mode() const { return mode_; }
  const std::filesystem::path& path() const { return path_; }
  bool is_file(const struct stat& identity) const {
    return opened_as_.st_dev == identity.st_dev && opened_as_.st_ino == identity.st_ino;
  }
  bool is_same_file(const OpenFile& other) const { return is_file(other.opened_as_); }
  const struct stat& identity() const { return opened_as_; }
  // The file as its open found it (see FileState).
  FileState opened_state() const { return FileState(opened_as_); }
  // Input: back to the first byte, as a fresh open would stand.
  void rewind() {
    read_offset_ = 0;
    next_ = 0;
    filled_ = 0;
    physical_end_ = false;
    ended_ = false;
    piece_after_lf_ = false;
  }

  // Appending: where the open put the start of writing, and how long the file then was.
  void start_appending(off_t start, off_t size) {
    write_position_ = start;
    size_at_open_ = size;
    wrote_ctrl_z_ = false;
  }
  // True when an open for append of the file now would start writing where this handle
  // stands: everything it wrote is out, it wrote no Ctrl-Z, and it reached the end the file
  // had, so that the file ends with its own bytes and no Ctrl-Z is among its last 128.
  bool appends_where_an_open_would() const {
    return mode_ == FileMode::append && filled_ == 0 && !wrote_ctrl_z_ &&
           write_position_ >= size_at_open_;
  }
  // Takes the handle up again as a fresh open for append would leave it.
  void append_again() { start_appending(write_position_, write_position_); }

  // Writes out the buffer; when that fails the handle is closed and the failure raised.
  void write_out_or_close() {
    try {
      write_out();
    } catch (const Error&) {
      fd_.reset();
      throw;
    }
  }

  // True at a Ctrl-Z or the physical end, whether met by a read or still ahead.
  bool at_end() {
    if (ended_)
      return true;
    const std::optional<char> next = peek_byte();
    return !next || *next == kCtrlZ;
  }

  void read_line(std::string& line);
  void append(std::string_view bytes);

  // Writes out the buffer and closes the handle; the handle is closed even when the write
  // fails, and the failure is then raised.
  void close() {
    if (!fd_.is_open())
      return;
    UniqueFd fd = std::move(fd_);
    std::optional<Error> failure;
    try {
      write_out_to(fd.get());
    } catch (const Error& error) {
      failure = error;
    }
    fd.reset();
    if (failure)
      throw *failure;
  }

 private:
  std::optional<char> peek_byte() {
    if (next_ == filled_ && !fill())
      return std::nullopt;
    return buffer_[next_];
  }
  std::optional<char> take_byte() {
    const std::optional<char> byte = peek_byte();
    if (byte)
      ++next_;
    return byte;
  }
  void untake_byte() { --next_; }

  // How many bytes from the next one on are neither CR, LF, NUL nor Ctrl-Z. Eight bytes at a
  // time while none of them is below the highest of those; the bytes of a word that has one
  // are looked at one by one.
  std::size_t ordinary_run() {
    const char* bytes = buffer_.data();
    std::size_t end = next_;
    while (true) {
      while (filled_ - end >= kWordSize && !has_byte_up_to_ctrl_z(bytes + end))
        end += kWordSize;
      const std::size_t word_end = std::min(filled_, end + kWordSize);
      for (; end < word_end; ++end) {
        if (kSpecialBytes[static_cast<unsigned char>(bytes[end])])
          return end - next_;
      }
      if (end == filled_)
        return end - next_;
    }
  }

  bool fill() {
    if (physical_end_)
      return false;
    // Read at an offset of its own, so that a rewind costs no system call.
    const ssize_t got = retry_on_interrupt(
        [&] { return ::pread(fd_.get(), buffer_.data(), buffer_.size(), read_offset_); });
    if (got < 0)
      raise_for(FileOperation::read_in, errno, path_);
    read_offset_ += got;
    next_ = 0;
    filled_ = static_cast<std::size_t>(got);
    physical_end_ = got == 0;
    return got > 0;
  }

  void write_out() { write_out_to(fd_.get()); }

  // A partial write is not a failure: the rest follows. On a failure the bytes not yet
  // written stay in the buffer, so that a later write-out (the close) can still save them.
  void write_out_to(int fd) {
    if (mode_ != FileMode::append || filled_ == 0)
      return;
    const WriteOutcome outcome = write_all(fd, std::string_view(buffer_.data(), filled_));
    write_position_ += static_cast<off_t>(outcome.written);
    if (outcome.error != 0) {
      std::copy(buffer_.data() + outcome.written, buffer_.data() + filled_, buffer_.data());
      filled_ -= outcome.written;
      raise_for(FileOperation::write_out, outcome.error, path_);
    }
    filled_ = 0;
  }

  UniqueFd fd_;
  FileMode mode_;
  struct stat opened_as_;  // the handle's file as the open checked it
  std::filesystem::path path_;
  FileBuffer buffer_;
  off_t read_offset_ = 0;   // input: where the next fill reads
  std::size_t next_ = 0;    // input: the next byte to take; unused for append
  std::size_t filled_ = 0;  // input: bytes read into the buffer; append: bytes waiting
  bool physical_end_ = false;
  bool ended_ = false;           // a Ctrl-Z or the physical end ended a line
  bool piece_after_lf_ = false;  // the last piece of a long line ended with an LF
  off_t write_position_ = 0;     // append: where the next write-out lands
  off_t size_at_open_ = 0;       // append: the file's length when it was opened
  bool wrote_ctrl_z_ = false;    // append: a Ctrl-Z was written since the open
};

// A CR ends the line (with the LF right after it) unless it follows one or more LFs; an LF
// is an ordinary character; NULs are dropped; a Ctrl-Z or the physical end ends the line and
// the file. A line longer than the longest text is returned in pieces of that length, each
// piece a line of its own, so nothing is lost. Runs of bytes that none of these rules concern
// are taken whole from the buffer.
void OpenFile::read_line(std::string& line) {
  line.clear();
  bool after_lf = std::exchange(piece_after_lf_, false);
  while (true) {
    if (next_ == filled_ && !fill()) {
      ended_ = true;
      return;
    }
    const std::size_t run = ordinary_run();
    if (run > 0) {
      const std::size_t room = kLongestText - line.size();
      const std::size_t taken = std::min(run, room);
      line.append(buffer_.data() + next_, taken);
      next_ += taken;
      if (taken > 0)
        after_lf = false;
      if (run > room) {
        piece_after_lf_ = after_lf;
        return;
      }
      continue;
    }
    const char byte = buffer_[next_++];
    if (byte == kCtrlZ) {
      ended_ = true;
      return;
    }
    if (byte == kNul)
      continue;
    if (byte == kCarriageReturn && !after_lf) {
      if (peek_byte() == kLineFeed)
        take_byte();
      return;
    }
    if (line.size() == kLongestText) {
      untake_byte();
      piece_after_lf_ = after_lf;
      return;
    }
    line.push_back(byte);
    after_lf = byte == kLineFeed;
  }
}

void OpenFile::append(std::string_view bytes) {
  if (bytes.find(kCtrlZ) != std::string_view::npos)
    wrote_ctrl_z_ = true;
  while (true) {
    if (filled_ == buffer_.size())
      write_out();
    if (bytes.empty())
      return;
    const std::size_t room = std::min(buffer_.size() - filled_, bytes.size());
    std::copy_n(bytes.begin(), room, buffer_.data() + filled_);
    filled_ += room;
    bytes.remove_prefix(room);
  }
}

namespace {

// Raises 55 when the file is open under any number of the table up to the highest number
// ever used: a log is opened for each record, and a run uses the first few numbers only.
template <class Table>
void refuse_if_open(const Table& table, int highest_used, const struct stat& identity) {
  for (int number = kFirstFileNumber; number <= highest_used; ++number) {
    if (table[number] && table[number]->is_file(identity))
      throw Error(kFileAlreadyOpen);
  }
}

}  // namespace

TextFiles::TextFiles() = default;
TextFiles::~TextFiles() = default;

void TextFiles::open(const std::filesystem::path& host_path, FileMode mode, int number) {
  if (!valid_number(number))
    throw Error(kBadFileNameOrNumber);
  if (files_[number])
    throw Error(kFileAlreadyOpen);
  if (mode == FileMode::append && keeping_appends_ && take_up_kept(host_path, number))
    return;
  // A file already open under another number is refused before the open is tried, so that
  // no refusal of the open itself (a lock, a read-only file) hides that it is in use.
  struct stat named {};
  if (mode == FileMode::append && ::stat(host_path.c_str(), &named) == 0)
    refuse_if_open(files_, highest_used_, named);
  UniqueFd handle(mode == FileMode::input ? open_for_input(host_path) : open_for_append(host_path));
  const struct stat identity = checked_identity(handle);
  off_t start = 0;
  if (mode == FileMode::append) {
    refuse_if_open(files_, highest_used_, identity);
    start = append_position(handle.get(), identity.st_size, host_path);
    if (::lseek(handle.get(), start, SEEK_SET) < 0) {
      raise_for(FileOperation::open_append, errno, host_path);
    }
  }
  auto file = std::make_unique<OpenFile>(handle.release(), mode, identity, host_path);
  if (mode == FileMode::append) {
    file->start_appending(start, identity.st_size);
    // A kept handle of the same file under another path would no longer stand at its end.
    forget_kept_of(*file);
  }
  files_[number] = std::move(file);
  highest_used_ = std::max(highest_used_, number);
}

bool TextFiles::rewind_if_unchanged(const std::filesystem::path& host_path, int number) {
  if (!is_open(number))
    return false;
  OpenFile& file = *files_[number];
  if (file.mode() != FileMode::input || file.path() != host_path)
    return false;
  // The path still names the very file the open found, a regular file in the same state:
  // nothing changed it since the open.
  struct stat now {};
  if (::stat(file.path().c_str(), &now) != 0 || !is_regular(now) ||
      FileState(now) != file.opened_state())
    return false;
  file.rewind();
  return true;
}

bool TextFiles::take_up_kept(const std::filesystem::path& host_path, int number) {
  const auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const auto& file) {
    return file->path().native() == host_path.native();
  });
  if (kept == kept_.end())
    return false;
  refuse_if_open(files_, highest_used_, (*kept)->identity());
  (*kept)->append_again();
  files_[number] = std::move(*kept);
  highest_used_ = std::max(highest_used_, number);
  kept_.erase(kept);
  return true;
}

void TextFiles::forget_kept_of(const OpenFile& file) {
  std::erase_if(kept_, [&](const auto& kept) { return kept->is_same_file(file); });
}

void TextFiles::keep_appends_open(bool keep) {
  keeping_appends_ = keep;
  if (!keep)
    forget_kept();
}

// Kept handles have nothing left to write out: closing them cannot fail.
void TextFiles::forget_kept() {
  kept_.clear();
}

std::string TextFiles::read_line(int number) {
  std::string line;
  read_line(number, line);
  return line;
}

void TextFiles::read_line(int number, std::string& line) {
  OpenFile& file = input_file(number, kInputPastEndOfFile);
  if (file.at_end())
    throw Error(kInputPastEndOfFile);
  file.read_line(line);
}

bool TextFiles::at_end(int number) {
  return input_file(number, kBadFileMode).at_end();
}

void TextFiles::print(int number, std::string_view text, bool end_line) {
  OpenFile& file = append_file(number);
  file.append(text);
  if (end_line)
    file.append(kLineEnd);
}

void TextFiles::close(int number) {
  if (!is_open(number))
    return;
  std::unique_ptr<OpenFile> file = std::move(files_[number]);
  if (keeping_appends_ && file->mode() == FileMode::append) {
    file->write_out_or_close();
    if (file->appends_where_an_open_would()) {
      kept_.push_back(std::move(file));
      return;
    }
  }
  file->close();
}

void TextFiles::close_all() {
  close_all([this](int number) { close(number); });
}

// Every file is closed, also after one of them failed to write out; the first failure is
// raised once all are closed.
void TextFiles::close_all(const std::function<void(int number)>& close_one) {
  forget_kept();
  std::optional<Error> first_failure;
  for (int number = kFirstFileNumber; number <= kLastFileNumber; ++number) {
    if (!is_open(number))
      continue;
    try {
      close_one(number);
    } catch (const Error& error) {
      if (!first_failure)
        first_failure = error;
    }
  }
  if (first_failure)
    throw *first_failure;
}

const std::filesystem::path& TextFiles::path_of(int number) const {
  static const std::filesystem::path kNone;
  return is_open(number) ? files_[number]->path() : kNone;
}

bool TextFiles::is_open(int number) const {
  return valid_number(number) && files_[number];
}

OpenFile& TextFiles::input_file(int number, int wrong_mode_error) {
  if (!is_open(number))
    throw Error(kBadFileNameOrNumber);
  OpenFile& file = *files_[number];
  if (file.mode() != FileMode::input)
    throw Error(wrong_mode_error);
  return file;
}

OpenFile& TextFiles::append_file(int number) {
  if (!is_open(number))
    throw Error(kBadFileNameOrNumber);
  OpenFile& file = *files_[number];
  if (file.mode() != FileMode::append)
    throw Error(kBadFileMode);
  return file;
}

}  // namespace ombrelix::platform
