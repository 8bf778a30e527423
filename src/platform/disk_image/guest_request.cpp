/*
 * Turns a GuestRequest into bytes and back, and a wait status into the outcome text and back. A
 * request is a flat run of NUL-terminated fields: the magic, six strings, two counted lists, the
 * terminal flags and the size. encode_request and decode_request must name the fields in the same
 * order, because nothing in the bytes labels them. Both decoders refuse malformed input with
 * nullopt.
 */
#include "platform/disk_image/guest_request.h"

#include <sys/wait.h>

#include <charconv>
#include <string_view>

namespace ombrelix::platform::disk_image {
namespace {

constexpr std::string_view kMagic = "ombrelix-guest-request 1";

// Fields end in NUL, which no path, argument or environment entry can hold.
void put(std::string& bytes, std::string_view field) {
  bytes.append(field);
  bytes.push_back('\0');
}

// Walks through the fields from front to back. It keeps a reference, so the bytes must outlive it.
class Fields {
 public:
  explicit Fields(const std::string& bytes) : bytes_(bytes) {}
  std::optional<std::string> next() {
    const std::size_t end = bytes_.find('\0', at_);
    // A last field without its NUL counts as missing, which catches a request that was cut short.
    if (end == std::string::npos)
      return std::nullopt;
    std::string field = bytes_.substr(at_, end - at_);
    at_ = end + 1;
    return field;
  }
  std::optional<unsigned long> number() {
    const std::optional<std::string> field = next();
    unsigned long value = 0;
    if (!field || field->empty())
      return std::nullopt;
    const auto [end, error] = std::from_chars(field->data(), field->data() + field->size(), value);
    // The whole field must be digits: "12x" is refused, and so are an empty field and a value too
    // large for the type.
    if (error != std::errc() || end != field->data() + field->size())
      return std::nullopt;
    return value;
  }
  bool at_end() const { return at_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

// Reads a count and then that many fields, so empty entries survive: "a" and an empty string
// travel as the fields "2", "a" and "". On failure the list may be partly filled, and
// decode_request then drops the request.
bool read_list(Fields& fields, std::vector<std::string>& list) {
  const std::optional<unsigned long> count = fields.number();
  if (!count)
    return false;
  for (unsigned long i = 0; i < *count; ++i) {
    std::optional<std::string> field = fields.next();
    if (!field)
      return false;
    list.push_back(std::move(*field));
  }
  return true;
}

}  // namespace

std::string encode_request(const GuestRequest& request) {
  std::string bytes;
  put(bytes, kMagic);
  for (const std::string* field :
       {&request.image_name, &request.disk, &request.mount_point, &request.program,
        &request.working_folder, &request.outcome_file})
    put(bytes, *field);
  put(bytes, std::to_string(request.arguments.size()));
  for (const std::string& argument : request.arguments)
    put(bytes, argument);
  put(bytes, std::to_string(request.environment.size()));
  for (const std::string& entry : request.environment)
    put(bytes, entry);
  // One bit for each stream: a terminal on standard input and standard error, but not on standard
  // output, gives 1 + 4 = 5.
  put(bytes, std::to_string(int{request.stdin_is_terminal} | int{request.stdout_is_terminal} << 1 |
                            int{request.stderr_is_terminal} << 2));
  put(bytes, std::to_string(request.rows));
  put(bytes, std::to_string(request.columns));
  return bytes;
}

std::optional<GuestRequest> decode_request(const std::string& bytes) {
  Fields fields(bytes);
  // A missing field compares unequal to the magic too, so empty input is refused here.
  if (fields.next() != kMagic)
    return std::nullopt;
  GuestRequest request;
  for (std::string* field : {&request.image_name, &request.disk, &request.mount_point,
                             &request.program, &request.working_folder, &request.outcome_file}) {
    std::optional<std::string> value = fields.next();
    if (!value)
      return std::nullopt;
    *field = std::move(*value);
  }
  if (!read_list(fields, request.arguments) || !read_list(fields, request.environment))
    return std::nullopt;
  const std::optional<unsigned long> terminals = fields.number();
  const std::optional<unsigned long> rows = fields.number();
  const std::optional<unsigned long> columns = fields.number();
  // The limits make the casts to unsigned short below lossless. at_end refuses bytes left over
  // after the last field.
  if (!terminals || !rows || !columns || *rows > 0xFFFF || *columns > 0xFFFF || !fields.at_end())
    return std::nullopt;
  request.stdin_is_terminal = (*terminals & 1) != 0;
  request.stdout_is_terminal = (*terminals & 2) != 0;
  request.stderr_is_terminal = (*terminals & 4) != 0;
  request.rows = static_cast<unsigned short>(*rows);
  request.columns = static_cast<unsigned short>(*columns);
  return request;
}

// Expects the status of a program that has ended, by a signal or by exiting.
std::string outcome_text(int wait_status) {
  if (WIFSIGNALED(wait_status))
    return "signal " + std::to_string(WTERMSIG(wait_status)) + "\n";
  return "exit " + std::to_string(WEXITSTATUS(wait_status)) + "\n";
}

std::optional<GuestOutcome> parse_outcome(const std::string& text) {
  const auto number_after = [&](std::string_view prefix) -> std::optional<int> {
    // The newline comes last in the text, so one that was only partly written is refused. Both
    // checks together also ensure that `last` does not lie before `first`.
    if (!text.starts_with(prefix) || !text.ends_with("\n"))
      return std::nullopt;
    int value = 0;
    const char* first = text.data() + prefix.size();
    const char* last = text.data() + text.size() - 1;
    const auto [end, error] = std::from_chars(first, last, value);
    // The digits must fill the space between prefix and newline: "exit 3" gives 3, while "exit 3x"
    // and "exit 256" are refused.
    if (error != std::errc() || end != last || first == last || value < 0 || value > 255)
      return std::nullopt;
    return value;
  };
  if (const std::optional<int> status = number_after("exit "))
    return GuestOutcome{*status, 0};
  // Signal 15 gives exit status 143. Signal 0 is refused, as 0 in GuestOutcome means that the
  // program exited by itself.
  if (const std::optional<int> signal = number_after("signal "); signal && *signal > 0)
    return GuestOutcome{128 + *signal, *signal};
  return std::nullopt;
}

}  // namespace ombrelix::platform::disk_image
