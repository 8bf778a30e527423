/*
 * Parses Wine's text registry format in one pass and reports the root, keys and values to a
 * visitor as they are met. The file is loaded whole once its first line and size have been
 * checked. Reader then takes it line by line, chooses a handler by the first non-blank character
 * and moves one cursor, line_ and at_, through the line. Names and texts become UTF-16, other data
 * becomes bytes. The root has to precede the first key, and a key the first value; a fault throws
 * HiveError after the events already delivered.
 */
#include "platform/registry/wine_registry_file.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/registry/registry_export.h"

namespace ombrelix::platform::registry {
namespace {

constexpr std::string_view kFirstLine = "WINE REGISTRY Version 2";
constexpr std::string_view kRootLine = ";; All keys relative to ";
constexpr char16_t kReplacement = 0xFFFD;
// Wine holds its whole registry in the memory of its server; a file past this size is no
// registry Wine wrote.
constexpr std::streamoff kLargestFile = std::streamoff{1} << 30;

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// The control character a C escape stands for ("\n"), or 0 for none.
char16_t c_escape(char c) {
  switch (c) {
    case 'a':
      return 0x07;
    case 'b':
      return 0x08;
    case 't':
      return 0x09;
    case 'n':
      return 0x0A;
    case 'v':
      return 0x0B;
    case 'f':
      return 0x0C;
    case 'r':
      return 0x0D;
    case 'e':
      return 0x1B;
    default:
      return 0;
  }
}

void append_code_point(std::u16string& out, char32_t code_point) {
  if (code_point < 0x10000) {
    out.push_back(static_cast<char16_t>(code_point));
  } else {
    // A code point past 0xFFFF takes a surrogate pair, ten bits in each half: 0x1F600 less 0x10000
    // is 0xF600, which gives 0xD83D and 0xDE00.
    code_point -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
  }
}

// The file, line by line; each line without its LF (and a CR before it).
class Lines {
 public:
  explicit Lines(std::string_view contents) : rest_(contents) {}

  // A final LF adds no empty line: "a\n" is one line, while "a\n\nb" is three. The lines are views
  // into the contents, which must outlive them.
  bool next(std::string_view& line) {
    if (rest_.empty())
      return false;
    const std::size_t end = rest_.find('\n');
    line = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view{} : rest_.substr(end + 1);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    ++number_;
    return true;
  }
  std::size_t number() const { return number_; }

 private:
  std::string_view rest_;
  std::size_t number_ = 0;
};

// Reads one text once, since its lines are used up on the way. It holds views and references to
// the contents, the shown name and the visitor, so all of them must outlive it.
class Reader {
 public:
  Reader(std::string_view contents, const std::string& shown_as, WineRegistryVisitor& visitor)
      : lines_(contents), shown_as_(shown_as), visitor_(visitor) {}

  void read() {
    std::string_view line;
    if (!lines_.next(line) || line != kFirstLine)
      throw HiveError(shown_as_ + " is not a Wine registry file");
    // Hex lists take their continuation lines from the same lines_, so this loop goes on after the
    // last line a value used.
    while (lines_.next(line)) {
      line_ = line;
      at_ = 0;
      read_line();
    }
    if (!have_root_)
      damaged_file("it names no root for its keys");
  }

 private:
  [[noreturn]] void damaged(const std::string& fault) const {
    damaged_file("line " + std::to_string(lines_.number()) + ": " + fault);
  }
  [[noreturn]] void damaged_file(const std::string& fault) const {
    throw HiveError(shown_as_ + " is damaged: " + fault);
  }

  bool at_end() const { return at_ >= line_.size(); }
  // The end of the line reads as NUL, so comparing with an expected character simply fails there
  // and needs no bounds check. Where a NUL byte in the line has to be told from the end, at_end()
  // is asked too.
  char peek() const { return at_end() ? '\0' : line_[at_]; }
  void skip_blanks() {
    while (!at_end() && is_blank(line_[at_]))
      ++at_;
  }
  void expect(char c, const char* what) {
    if (peek() != c)
      damaged(std::string("no ") + what);
    ++at_;
  }
  void expect_end_of_line() {
    skip_blanks();
    if (!at_end())
      damaged("unexpected text after the value");
  }

  void read_line() {
    skip_blanks();
    if (at_end())
      return;
    const char first = line_[at_];
    if (first == ';') {
      read_comment();
    } else if (first == '#') {
      // Options of the file (#arch) or of the key above (#time, #class, #link): the
      // export shows none of them.
    } else if (first == '[') {
      read_key();
    } else if (first == '"' || first == '@') {
      read_value();
    } else {
      damaged("neither a key, a value nor a comment");
    }
  }

  void read_comment() {
    const std::string_view text = line_.substr(at_);
    // Only the first such line counts, so the visitor gets one root at most; other comments are
    // passed over.
    if (have_root_ || !text.starts_with(kRootLine))
      return;
    // Leading blanks are dropped from the line first, so that the length of kRootLine is the right
    // position for the path.
    line_ = text;
    at_ = kRootLine.size();
    std::u16string root;
    read_text(root, '\0');
    visitor_.root(root);
    have_root_ = true;
  }

  void read_key() {
    if (!have_root_)
      damaged("a key before the line naming the root");
    ++at_;
    key_path_.clear();
    // Stops at an unescaped ] only: [a\]b] names the key "a]b". The separators are escaped too, so
    // [Software\\Wine] gives Software\Wine with a single backslash.
    read_text(key_path_, ']');
    expect(']', "] closing the key's name");
    if (key_path_.empty())
      damaged("a key without a name");
    // The rest of the line is the key's time of last change, which the export does not show.
    visitor_.key(key_path_);
    in_key_ = true;
  }

  void read_value() {
    if (!in_key_)
      damaged("a value before the first key");
    // value_ is reused from value to value, and the readers below append to its parts, so all are
    // emptied first. The type needs no reset: each form of data sets it.
    value_.name.clear();
    value_.text.clear();
    value_.bytes.clear();
    value_.is_text = false;
    if (line_[at_] == '@') {
      ++at_;
    } else {
      ++at_;
      read_text(value_.name, '"');
      expect('"', "\" closing the value's name");
    }
    skip_blanks();
    expect('=', "= after the value's name");
    skip_blanks();
    read_data();
    // The visitor sees value_ by reference and the next value overwrites it, so whatever is to be
    // kept must be copied during the call.
    visitor_.value(value_);
  }

  void read_data() {
    const std::string_view rest = line_.substr(at_);
    if (rest.starts_with("\"")) {
      value_.type = 1;
      read_quoted_text();
    } else if (rest.starts_with("str(")) {
      at_ += 4;
      value_.type = read_type_number();
      read_quoted_text();
    } else if (rest.starts_with("dword:")) {
      at_ += 6;
      value_.type = 4;
      read_dword();
    } else if (rest.starts_with("hex:")) {
      at_ += 4;
      value_.type = 3;
      read_hex_list();
    } else if (rest.starts_with("hex(")) {
      at_ += 4;
      value_.type = read_type_number();
      read_hex_list();
    } else {
      damaged("data of no known form");
    }
  }

  // The N of str(N): and hex(N):, in hex, and the "):" after it.
  std::uint32_t read_type_number() {
    // Eight hex digits fill the 32 bits. A ninth stays unread and then fails as a missing
    // parenthesis. Example: hex(7): gives 7.
    std::uint32_t type = 0;
    std::size_t digits = 0;
    for (; !at_end() && hex_digit(peek()) && digits < 8; ++digits, ++at_)
      type = type << 4 | *hex_digit(peek());
    if (digits == 0)
      damaged("a type without a number");
    expect(')', ") after the type");
    expect(':', ": after the type");
    return type;
  }

  void read_quoted_text() {
    expect('"', "\" opening the data");
    read_text(value_.text, '"');
    expect('"', "\" closing the data");
    value_.is_text = true;
    expect_end_of_line();
  }

  void read_dword() {
    std::uint32_t number = 0;
    std::size_t digits = 0;
    // Fewer than eight digits are accepted, so dword:1 is 1; a ninth is refused before it could
    // push the first out of the number.
    for (; !at_end() && hex_digit(peek()); ++digits, ++at_) {
      if (digits == 8)
        damaged("a dword of more than 8 digits");
      number = number << 4 | *hex_digit(peek());
    }
    if (digits == 0)
      damaged("a dword without digits");
    expect_end_of_line();
    // Stored low byte first, as the registry keeps a DWORD: 00000102 becomes the bytes 02 01 00
    // 00.
    for (int i = 0; i < 4; ++i)
      value_.bytes.push_back(static_cast<char>(number >> (8 * i) & 0xFF));
  }

  // Bytes of one or two hex digits, separated by commas; a line ending in "\" goes on in
  // the next line.
  void read_hex_list() {
    for (;;) {
      skip_blanks();
      // An empty list is valid and leaves no bytes; a comma after the last byte is accepted as
      // well.
      if (at_end())
        return;
      if (peek() == '\\') {
        ++at_;
        expect_end_of_line();
        std::string_view next;
        if (!lines_.next(next))
          damaged("the file ends inside a hex list");
        // The cursor moves to the new line for good, and faults from here on report that line's
        // number. An empty line after the backslash ends the list.
        line_ = next;
        at_ = 0;
        continue;
      }
      const std::optional<unsigned> high = hex_digit(peek());
      if (!high)
        damaged("a hex list with a byte that is not hex");
      ++at_;
      unsigned byte = *high;
      // The second digit is optional: "b," is the byte 0x0B and "1f," is 0x1F.
      if (const std::optional<unsigned> low = hex_digit(peek())) {
        byte = byte << 4 | *low;
        ++at_;
      }
      value_.bytes.push_back(static_cast<char>(byte));
      skip_blanks();
      // A byte may be followed by a comma, a continuation or the end of the line; "01 02" is
      // damaged.
      if (peek() == ',')
        ++at_;
      else if (!at_end() && peek() != '\\')
        damaged("a hex list with bytes not separated by commas");
    }
  }

  // Decodes text up to `end` (an unescaped one; '\0' for the end of the line) into `out`,
  // leaving the position on `end`. The line must hold it.
  void read_text(std::u16string& out, char end) {
    while (!at_end() && line_[at_] != end) {
      const char c = line_[at_++];
      if (c == '\\')
        read_escape(out);
      else if (static_cast<unsigned char>(c) < 0x80)
        out.push_back(static_cast<char16_t>(c));
      else
        read_utf8(out, static_cast<unsigned char>(c));
    }
    // With '\0' as `end`, the end of the line is itself the close, so running out of characters is
    // no fault.
    if (end != '\0' && at_end())
      damaged(std::string("text without its closing ") + end);
  }

  void read_escape(std::u16string& out) {
    if (at_end())
      damaged("a \\ at the end of the line");
    const char c = line_[at_++];
    // 0 can mean "none" here because a NUL is written in octal, as \0, which the next branch
    // takes.
    if (const char16_t control = c_escape(c)) {
      out.push_back(control);
    } else if (c >= '0' && c <= '7') {
      unsigned code = static_cast<unsigned>(c - '0');
      // Three octal digits at most, so a digit after them is plain text: \101 is 1 * 64 + 0 * 8 +
      // 1 = 65, "A", and \1012 is "A2".
      for (int digits = 1; digits < 3 && peek() >= '0' && peek() <= '7'; ++digits, ++at_)
        code = code * 8 + static_cast<unsigned>(peek() - '0');
      out.push_back(static_cast<char16_t>(code));
    } else if (c == 'x' && hex_digit(peek())) {
      unsigned code = 0;
      // Four hex digits fill one UTF-16 unit, so a character past 0xFFFF needs two escapes, one
      // for each surrogate. An x without a hex digit after it stands for itself.
      for (int digits = 0; digits < 4 && hex_digit(peek()); ++digits, ++at_)
        code = code << 4 | *hex_digit(peek());
      out.push_back(static_cast<char16_t>(code));
    } else {
      // \\, \", \[, \] and any other character after a backslash stand for themselves.
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
  }

  // One character written as UTF-8; each byte that is not part of a well-formed sequence
  // counts as one unknown character.
  void read_utf8(std::u16string& out, unsigned char lead) {
    const std::size_t length = utf8_sequence_length(lead);
    const std::optional<char32_t> code_point =
        length == 0 ? std::nullopt : decode_utf8(line_.substr(at_ - 1, length));
    if (!code_point) {
      // The position stays just after the lead byte, so the bytes behind it are read afresh: C3 41
      // gives the replacement, then "A".
      out.push_back(kReplacement);
      return;
    }
    append_code_point(out, *code_point);
    // The lead byte was already passed by read_text, hence one less than the length.
    at_ += length - 1;
  }

  Lines lines_;
  const std::string& shown_as_;
  WineRegistryVisitor& visitor_;
  std::string_view line_;
  std::size_t at_ = 0;
  bool have_root_ = false;
  bool in_key_ = false;
  std::u16string key_path_;
  WineValue value_;
};

}  // namespace

std::u16string utf16_of_bytes(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // Low byte first: 41 00 becomes 0x0041. An odd last byte has no partner and is left out, so
  // three bytes give one unit; a caller that needs that byte must take it from the input.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8));
  return units;
}

void read_wine_registry(std::string_view contents, const std::string& shown_as,
                        WineRegistryVisitor& visitor) {
  Reader(contents, shown_as, visitor).read();
}

void read_wine_registry_file(const std::filesystem::path& file, const std::string& shown_as,
                             WineRegistryVisitor& visitor) {
  std::error_code error;
  // The overload with an error code does not throw, so a missing file, like a directory, is
  // reported as a HiveError under its shown name.
  if (!std::filesystem::is_regular_file(file, error))
    throw HiveError(shown_as + " cannot be read");
  // Opened at its end, so that tellg() gives the size; a failed open or tellg() ends up as -1.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < 0)
    throw HiveError(shown_as + " cannot be read");
  // The first line tells a Wine registry file from any other before the whole is read.
  std::string contents(static_cast<std::size_t>(std::min<std::streamoff>(size, kFirstLine.size())),
                       '\0');
  in.seekg(0);
  if (!in.read(contents.data(), static_cast<std::streamsize>(contents.size())))
    throw HiveError(shown_as + " cannot be read");
  // A file shorter than the first line was read in full and fails here, as does an empty one. Only
  // the leading bytes are compared: "WINE REGISTRY Version 20" passes and is refused by Reader,
  // which compares the whole line.
  if (contents != kFirstLine)
    throw HiveError(shown_as + " is not a Wine registry file");
  // Checked before the resize, so that an oversized file costs no memory.
  if (size > kLargestFile)
    throw HiveError(shown_as + " is too large to be read");
  // Growing the string keeps the 23 bytes already read, and the second read fills in what follows
  // them. A file that has shrunk meanwhile makes that read fail.
  contents.resize(static_cast<std::size_t>(size));
  if (!in.read(contents.data() + kFirstLine.size(),
               static_cast<std::streamsize>(contents.size() - kFirstLine.size())))
    throw HiveError(shown_as + " cannot be read");
  read_wine_registry(contents, shown_as, visitor);
}

}  // namespace ombrelix::platform::registry
