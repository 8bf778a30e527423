#include "platform/services.h"

namespace ombrelix::platform {

void Services::open_input(std::string_view dos_path, int number) {
  files_.open(drive_.resolve(dos_path), FileMode::input, number);
}

void Services::open_append(std::string_view dos_path, int number) {
  files_.open(drive_.resolve(dos_path), FileMode::append, number);
}

std::string Services::read_line(int number) {
  return files_.read_line(number);
}

bool Services::at_end(int number) {
  return files_.at_end(number);
}

void Services::write_line(int number, std::string_view text) {
  files_.write_line(number, text);
}

void Services::print_to_file(int number, std::string_view text, bool end_line) {
  files_.print(number, text, end_line);
}

void Services::close(int number) {
  files_.close(number);
}

void Services::close_all() {
  files_.close_all();
}

}  // namespace ombrelix::platform
