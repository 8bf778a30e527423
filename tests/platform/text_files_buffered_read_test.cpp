#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text_files.h"
#include "support/temp_folder.h"

// Reading takes runs of ordinary bytes whole from a large buffer. Against the rules applied
// one byte at a time, on random files made of the bytes the rules concern, with runs long
// enough to cross the buffer's edge and the longest text.
namespace ombrelix::platform {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kNul = '\0';
constexpr char kCtrlZ = '\x1a';
constexpr std::size_t kLongestText = 32767;

// The line reader, one byte at a time, on the bytes of a whole file.
class ByteByByteReader {
 public:
  explicit ByteByByteReader(std::string bytes) : bytes_(std::move(bytes)) {}

  bool at_end() const { return ended_ || next_ == bytes_.size() || bytes_[next_] == kCtrlZ; }

  std::string read_line() {
    std::string line;
    bool after_lf = std::exchange(piece_after_lf_, false);
    while (true) {
      if (next_ == bytes_.size() || bytes_[next_] == kCtrlZ) {
        ended_ = true;
        return line;
      }
      const char byte = bytes_[next_++];
      if (byte == kNul)
        continue;
      if (byte == kCr && !after_lf) {
        if (next_ < bytes_.size() && bytes_[next_] == kLf)
          ++next_;
        return line;
      }
      if (line.size() == kLongestText) {
        --next_;
        piece_after_lf_ = after_lf;
        return line;
      }
      line.push_back(byte);
      after_lf = byte == kLf;
    }
  }

 private:
  std::string bytes_;
  std::size_t next_ = 0;
  bool ended_ = false;
  bool piece_after_lf_ = false;
};

// Ordinary bytes, most of them letters; the others lie next to the bytes the rules concern or
// have their top bit set, where a reader that looks at several bytes at once could go wrong.
char ordinary_byte(std::mt19937& random) {
  static const std::string kUncommon{'\x01', '\t',   '\x0b', '\x0c', '\x0e', '\x19', '\x1b',
                                     ' ',    '\x7f', '\x80', '\x8d', '\x9a', '\xff'};
  if (random() % 8 != 0)
    return static_cast<char>('a' + random() % 3);
  return kUncommon[random() % kUncommon.size()];
}

// Runs of ordinary bytes, of lengths from 1 to beyond the longest text, mostly; the
// bytes around each edge of the buffer are drawn anew from CR, LF, NUL and one ordinary byte,
// so that a CR LF, an LF CR or a run is often cut by a refill.
std::string random_file(std::mt19937& random) {
  const std::string special{kCr, kLf, kNul, kCtrlZ};
  std::string bytes;
  const std::size_t target =
      std::uniform_int_distribution<std::size_t>(0, 3 * kInputBufferSize)(random);
  while (bytes.size() < target) {
    const int kind = std::uniform_int_distribution<int>(0, 99)(random);
    if (kind < 60) {
      const std::size_t length = kind < 5 ? 32760 + random() % 20 : 1 + random() % 80;
      for (std::size_t i = 0; i < length; ++i)
        bytes += ordinary_byte(random);
    } else if (kind < 99) {
      bytes += special[random() % 3];  // CR, LF or NUL
    } else if (random() % 4 == 0) {
      bytes += kCtrlZ;
    }
  }
  const std::string near_edge{kCr, kLf, kNul, 'a'};
  for (std::size_t edge = kInputBufferSize; edge + 4 < bytes.size(); edge += kInputBufferSize) {
    for (std::size_t at = edge - 4; at < edge + 4; ++at)
      bytes[at] = near_edge[random() % near_edge.size()];
  }
  return bytes;
}

TEST(TextFilesBufferedReadTest, LinesAsTheRulesGiveThemByteByByte) {
  std::mt19937 random(1999);
  TempFolder folder;
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string bytes = random_file(random);
    TextFiles files;
    files.open(folder.write("f.txt", bytes), FileMode::input, 1);
    ByteByByteReader reference(bytes);
    // Every other line into one string used again, which holds the line before it.
    std::string reused;
    for (int line = 0;; ++line) {
      ASSERT_EQ(files.at_end(1), reference.at_end()) << "before line " << line;
      if (reference.at_end())
        break;
      if (line % 2 == 0) {
        ASSERT_EQ(files.read_line(1), reference.read_line()) << "line " << line;
      } else {
        files.read_line(1, reused);
        ASSERT_EQ(reused, reference.read_line()) << "line " << line;
      }
    }
  }
}

}  // namespace
}  // namespace ombrelix::platform
