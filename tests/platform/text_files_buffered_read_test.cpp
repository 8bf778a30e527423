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

// Runs of one byte, of lengths from 1 to beyond the longest text, mostly ordinary bytes; the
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
      bytes.append(length, static_cast<char>('a' + random() % 3));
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
    for (int line = 0;; ++line) {
      ASSERT_EQ(files.at_end(1), reference.at_end()) << "before line " << line;
      if (reference.at_end())
        break;
      ASSERT_EQ(files.read_line(1), reference.read_line()) << "line " << line;
    }
  }
}

}  // namespace
}  // namespace ombrelix::platform
