#include <system_error>

#include "platform/durable_sync.h"
#include "platform/errno_map.h"
#include "platform/error.h"
#include "platform/services.h"

namespace ombrelix::platform {

// Valid until the next call: a log is opened once per record, so a resolved path is neither
// copied nor looked up through a copy of its DOS path.
const std::filesystem::path& Services::host_path(std::string_view dos_path) {
  if (!keeping_files_) {
    unkept_path_ = drive_.resolve(dos_path);
    return unkept_path_;
  }
  if (const auto known = resolved_.find(dos_path); known != resolved_.end())
    return known->second;
  return resolved_.emplace(std::string(dos_path), drive_.resolve(dos_path)).first->second;
}

FileNames Services::names_of(const std::filesystem::path& host) const {
  if (host.empty())
    return {};
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(host, error);
  if (error)
    absolute = host;
  return {drive_.dos_path_of(host), absolute.lexically_normal().string()};
}

FileNames Services::shown_file(int number) const {
  return names_of(files_.path_of(number));
}

// A path that cannot be resolved (a link off the drive) is named as the program wrote it.
void Services::open_file(std::string_view dos_path, int number, FileMode mode) {
  const std::filesystem::path* host = nullptr;
  const auto shown = [&] {
    return host == nullptr ? FileNames{std::string(dos_path), {}} : names_of(*host);
  };
  with_context(mode == FileMode::input ? "open for input" : "open for append", shown, [&] {
    host = &host_path(dos_path);
    files_.open(*host, mode, number);
  });
}

void Services::open_input(std::string_view dos_path, int number) {
  open_file(dos_path, number, FileMode::input);
}

void Services::open_append(std::string_view dos_path, int number) {
  open_file(dos_path, number, FileMode::append);
}

std::string Services::read_line(int number) {
  return with_context(
      "read line", [&] { return shown_file(number); }, [&] { return files_.read_line(number); });
}

void Services::read_line(int number, std::string& line) {
  with_context(
      "read line", [&] { return shown_file(number); }, [&] { files_.read_line(number, line); });
}

bool Services::at_end(int number) {
  return with_context(
      "at end", [&] { return shown_file(number); }, [&] { return files_.at_end(number); });
}

void Services::write_line(int number, std::string_view text) {
  with_context(
      "write line", [&] { return shown_file(number); }, [&] { files_.write_line(number, text); });
}

void Services::print_to_file(int number, std::string_view text, bool end_line) {
  with_context(
      "print text", [&] { return shown_file(number); },
      [&] { files_.print(number, text, end_line); });
}

// A close that fails has already freed its number, so the file is taken note of before.
void Services::close(int number) {
  const std::filesystem::path host = files_.path_of(number);
  with_context(
      "close file", [&] { return names_of(host); }, [&] { files_.close(number); });
}

bool Services::reopen_input(std::string_view dos_path, int number) {
  if (files_.rewind_if_unchanged(host_path(dos_path), number))
    return true;
  close(number);
  open_input(dos_path, number);
  return false;
}

// Each failure names its file as drive C: shows it.
void Services::close_all() {
  files_.close_all([this](int number) { close(number); });
}

bool Services::exists(std::string_view dos_path) {
  std::error_code error;
  return std::filesystem::exists(drive_.resolve(dos_path), error);
}

void Services::sync_to_disk(std::string_view dos_path) {
  const std::filesystem::path host = drive_.resolve(dos_path);
  with_context(
      "sync", [&] { return drive_.dos_path_of(host); },
      [&] {
        try {
          sync_file(host);
        } catch (const std::system_error& failure) {
          throw Error(error_number_for(FileOperation::write_out, failure.code().value(), host));
        }
      });
}

void Services::keep_files_open(bool keep) {
  keeping_files_ = keep;
  files_.keep_appends_open(keep);
  resolved_.clear();
}

}  // namespace ombrelix::platform
