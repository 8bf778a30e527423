/*
 * Feeds KeyDecoder the bytes that terminals send and compares the keys it returns, written as
 * text. Callers pass the time in, so timeouts are tested without sleeping: feed returns the keys
 * completed so far, deadline tells when an unfinished tail runs out, and expire turns that tail
 * into keys. Tables cover single sequences first; later tests cut sequences across reads, let them
 * time out, and compare random bytes fed whole with the same bytes fed in pieces.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ombrelix::platform::terminal {
namespace {

using Clock = KeyDecoder::Clock;
using std::chrono::milliseconds;

// The terminal name just labels failures. The bytes are a std::string so that a case can hold a
// zero byte.
struct Case {
  const char* terminal;
  std::string bytes;
  Key key;
};

Key ext(std::uint8_t scan) {
  return Key::extended_key(scan);
}
Key chr(std::uint8_t character) {
  return Key::character_key(character);
}

// Writes an extended key as (0,scan) and a character as (code), so F1 reads (0,59) and the letter
// a reads (97). Comparing text makes a failed check show both key lists.
std::string describe(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) {
    text += key.extended ? "(0," + std::to_string(key.scan_code) + ")"
                         : "(" + std::to_string(key.character) + ")";
  }
  return text;
}

std::string printable(const std::string& bytes) {
  std::string text;
  for (const char c : bytes)
    text += c == '\x1b' ? std::string("\\E") : std::string(1, c);
  return text;
}

// Each sequence, sent in one read, gives exactly its one key and leaves nothing pending.
void expect_one_key_each(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // A new decoder for each case keeps a tail left by one sequence from changing the next.
    KeyDecoder decoder;
    // expire is not called here, so a complete sequence must give its key at once, without waiting
    // for the timeout.
    const auto keys = decoder.feed(c.bytes, Clock::time_point{});
    EXPECT_EQ(describe(keys), describe({c.key})) << c.terminal << " " << printable(c.bytes);
    EXPECT_FALSE(decoder.deadline()) << c.terminal << " " << printable(c.bytes);
  }
}

// The number after the semicolon is one plus a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. F1 thus
// gives 84 with 2, 104 with 3 and 94 with 5. With 7, Alt wins over Ctrl (Right gives 157); 9
// counts as Alt (Up gives 152); and Shift alone leaves an arrow unchanged (Down stays 80).
TEST(KeyDecoderTest, XtermAndTmuxSequences) {
  expect_one_key_each({
      {"xterm", "\x1bOP", ext(59)},      {"xterm", "\x1bOS", ext(62)},
      {"xterm", "\x1b[15~", ext(63)},    {"xterm", "\x1b[17~", ext(64)},
      {"xterm", "\x1b[21~", ext(68)},    {"xterm", "\x1b[23~", ext(133)},
      {"xterm", "\x1b[24~", ext(134)},   {"xterm", "\x1b[1;2P", ext(84)},
      {"xterm", "\x1b[15;2~", ext(88)},  {"xterm", "\x1b[1;5P", ext(94)},
      {"xterm", "\x1b[1;3P", ext(104)},  {"xterm", "\x1b[21;3~", ext(113)},
      {"xterm", "\x1b[23;2~", ext(135)}, {"xterm", "\x1b[24;5~", ext(138)},
      {"xterm", "\x1b[24;3~", ext(140)}, {"xterm", "\x1b[A", ext(72)},
      {"xterm", "\x1bOA", ext(72)},      {"xterm", "\x1bOB", ext(80)},
      {"xterm", "\x1bOD", ext(75)},      {"xterm", "\x1b[C", ext(77)},
      {"xterm", "\x1b[H", ext(71)},      {"xterm", "\x1bOF", ext(79)},
      {"xterm", "\x1b[2~", ext(82)},     {"xterm", "\x1b[3~", ext(83)},
      {"xterm", "\x1b[5~", ext(73)},     {"xterm", "\x1b[6~", ext(81)},
      {"xterm", "\x1b[Z", ext(15)},      {"xterm", "\x1b[1;5A", ext(141)},
      {"xterm", "\x1b[1;3D", ext(155)},  {"xterm", "\x1b[1;2B", ext(80)},
      {"xterm", "\x1b[1;5H", ext(119)},  {"xterm", "\x1b[1;5F", ext(117)},
      {"xterm", "\x1b[3;5~", ext(147)},  {"xterm", "\x1b[2;3~", ext(162)},
      {"xterm", "\x1b[6;5~", ext(118)},  {"xterm", "\x1b[5;3~", ext(153)},
      {"xterm", "\x1b[1;7C", ext(157)},  {"xterm", "\x1bOE", ext(76)},
      {"xterm", "\x1b[E", ext(76)},      {"xterm", "\x1b[1;5E", ext(143)},
      {"xterm", "\x1b[1;9A", ext(152)},  {"xterm", "\x1bOM", chr(13)},
      {"xterm", "\x1bOp", chr('0')},     {"xterm", "\x1bOk", chr('+')},
  });
}

// rxvt marks modifiers by the final byte: ^ is Ctrl, $ is Shift and @ is both, while a second
// leading escape means Alt. Its lower-case arrows are Shift after [ and Ctrl after O, so a gives
// 72 or 141. The Linux console sends F1 to F5 with a doubled bracket, which must not end at the
// second [.
TEST(KeyDecoderTest, Vt220RxvtAndLinuxConsoleSequences) {
  expect_one_key_each({
      {"vt220", "\x1b[1~", ext(71)},    {"vt220", "\x1b[4~", ext(79)},
      {"rxvt", "\x1b[11~", ext(59)},    {"rxvt", "\x1b[14~", ext(62)},
      {"rxvt", "\x1b[7~", ext(71)},     {"rxvt", "\x1b[8~", ext(79)},
      {"rxvt", "\x1b[a", ext(72)},      {"rxvt", "\x1b[d", ext(75)},
      {"rxvt", "\x1bOa", ext(141)},     {"rxvt", "\x1bOd", ext(115)},
      {"rxvt", "\x1b[25~", ext(86)},    {"rxvt", "\x1b[34~", ext(93)},
      {"rxvt", "\x1b[11^", ext(94)},    {"rxvt", "\x1b[3^", ext(147)},
      {"rxvt", "\x1b[2$", ext(82)},     {"rxvt", "\x1b[5@", ext(132)},
      {"rxvt", "\x1b\x1b[A", ext(152)}, {"rxvt", "\x1b\x1bOD", ext(155)},
      {"linux", "\x1b[[A", ext(59)},    {"linux", "\x1b[[E", ext(63)},
      {"linux", "\x1b[17~", ext(64)},   {"linux", "\x1b\t", ext(15)},
      {"linux", "\x1b[G", ext(76)},     {"linux", "\x1b[28~", ext(88)},
      {"linux", "\x1b[A", ext(72)},     {"linux", "\x1b[1~", ext(71)},
  });
}

// Characters come out in code page 437: é is 130 and the full block is 219. The euro sign has no
// place there and, like an unknown sequence, gives one key with scan code 0 instead of vanishing
// or spilling its bytes as text.
TEST(KeyDecoderTest, CharacterKeysAltKeysAndUnknownSequences) {
  // The Alt+digit literals are split in two because a hex escape takes every hex digit that
  // follows it: "\x1b1" would not be escape and 1.
  expect_one_key_each({
      {"any", "a", chr('a')},
      {"any", "\x7f", chr(8)},
      {"any", "\x08", chr(8)},
      {"any", "\r", chr(13)},
      {"any", "\t", chr(9)},
      {"any", "\x03", chr(3)},
      {"any", std::string(1, '\0'), ext(3)},
      {"utf-8", "\xc3\xa9", chr(130)},
      {"utf-8", "\xe2\x96\x88", chr(219)},
      {"utf-8", "\xc2\xa0", chr(255)},
      {"utf-8", "\xe2\x82\xac", ext(0)},
      {"alt", "\x1bx", ext(45)},
      {"alt", "\x1bQ", ext(16)},
      {"alt",
       "\x1b"
       "1",
       ext(120)},
      {"alt",
       "\x1b"
       "0",
       ext(129)},
      {"alt", "\x1b=", ext(131)},
      {"alt", "\x1b\x7f", ext(14)},
      {"alt", "\x1b\r", ext(28)},
      {"alt", "\x1b ", chr(' ')},
      {"unknown", "\x1b[99~", ext(0)},
      {"unknown", "\x1b[1;5X", ext(0)},
      {"unknown", "\x1b[?1;2c", ext(0)},
      {"unknown", "\x1b[200~", ext(0)},
      {"unknown", "\x1bOz", ext(0)},
      {"unknown", "\x1b[[Z", ext(0)},
  });
}

TEST(KeyDecoderTest, SeveralKeysInOneReadStayApartAndInOrder) {
  KeyDecoder decoder;
  // Each sequence must end exactly at its final byte, with no pause to mark it: Up (72), F1 (59),
  // F2 (60) and Page Down (81) stand between plain characters.
  const auto keys = decoder.feed("a\x1b[A\x1bOP\x1b[[B\x1b[6~z\x7f", Clock::time_point{});
  EXPECT_EQ(describe(keys),
            describe({chr('a'), ext(72), ext(59), ext(60), ext(81), chr('z'), chr(8)}));
}

TEST(KeyDecoderTest, ASequenceSplitAcrossReadsIsStillOneKey) {
  const std::vector<std::vector<std::string>> splits = {
      {"\x1b", "[A"},   {"\x1b[", "A"},  {"\x1b[1;", "5A"},    {"\x1b", "O", "P"},
      {"\x1b[2", "4~"}, {"\x1b[[", "C"}, {"\xe2\x96", "\x88"}, {"\x1b\x1b", "[B"}};
  // Matched to splits by index: the fifth entry, cut inside the number 24, must still be F12
  // (134).
  const std::vector<Key> expected = {ext(72),  ext(72), ext(141), ext(59),
                                     ext(134), ext(61), chr(219), ext(160)};
  for (std::size_t i = 0; i < splits.size(); ++i) {
    KeyDecoder decoder;
    Clock::time_point now{};
    std::vector<Key> keys;
    for (const std::string& part : splits[i]) {
      for (const Key& key : decoder.feed(part, now))
        keys.push_back(key);
      // Each gap is 20 ms and expire runs after every part, so it must hold an unfinished sequence
      // back. If kEscapeTimeout were 20 ms or less, the first part would be flushed and the key
      // would break up.
      now += milliseconds(20);
      for (const Key& key : decoder.expire(now))
        keys.push_back(key);
    }
    EXPECT_EQ(describe(keys), describe({expected[i]})) << i;
  }
}

TEST(KeyDecoderTest, ALoneEscapeArrivesOnceTheTimeoutHasPassed) {
  KeyDecoder decoder;
  const Clock::time_point start{};
  EXPECT_TRUE(decoder.feed("\x1b", start).empty());
  EXPECT_EQ(decoder.deadline(), start + KeyDecoder::kEscapeTimeout);
  // The limit is inclusive: nothing comes one millisecond before the deadline, and the Escape key
  // comes exactly at it.
  EXPECT_TRUE(decoder.expire(start + KeyDecoder::kEscapeTimeout - milliseconds(1)).empty());
  EXPECT_EQ(describe(decoder.expire(start + KeyDecoder::kEscapeTimeout)), describe({chr(27)}));
  EXPECT_FALSE(decoder.deadline());
  // Bounds the delay a user feels after pressing Escape.
  static_assert(KeyDecoder::kEscapeTimeout <= milliseconds(100));
}

// What a cut-off tail becomes depends on how far it got: two escapes are two Escape keys, an
// escape with one more character is an Alt key, a started parameter list is one unknown key, and
// half a UTF-8 character gives no key.
TEST(KeyDecoderTest, AnUnfinishedTailIsDecodedAsItStandsAfterTheTimeout) {
  const struct {
    std::string bytes;
    std::vector<Key> keys;
  } cases[] = {
      {"\x1b\x1b", {chr(27), chr(27)}},
      {"\x1b[", {ext(26)}},  // Alt+[
      {"\x1bO", {ext(24)}},  // Alt+O
      {"\x1b[1;5", {ext(0)}},
      {"\xe2\x96", {}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    EXPECT_TRUE(decoder.feed(c.bytes, Clock::time_point{}).empty()) << printable(c.bytes);
    // The 60 ms here must reach the timeout, so this test needs a kEscapeTimeout of at most 60 ms,
    // tighter than the static_assert above.
    EXPECT_EQ(describe(decoder.expire(Clock::time_point{} + milliseconds(60))), describe(c.keys))
        << printable(c.bytes);
  }
}

TEST(KeyDecoderTest, BytesAfterTheTimeoutStartAfreshInsteadOfJoiningTheEscape) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.feed("\x1b", Clock::time_point{}).empty());
  // No expire call comes between the reads, so feed itself must flush the overdue escape first.
  // Joined, the bytes would be the Up key (72) instead of three characters.
  const auto keys = decoder.feed("[A", Clock::time_point{} + milliseconds(500));
  EXPECT_EQ(describe(keys), describe({chr(27), chr('['), chr('A')}));
}

TEST(KeyDecoderTest, WithoutUtf8EachByteIsALatin1Character) {
  // In UTF-8 mode these two bytes would start a three-byte character and wait for its end; here
  // each is complete and maps to code page 437 by itself.
  KeyDecoder decoder(false);
  EXPECT_EQ(describe(decoder.feed("\xe9\xa0", Clock::time_point{})),
            describe({chr(130), chr(255)}));
}

// Whatever a terminal sends, however its reads cut it, gives the same keys and leaves nothing
// waiting once the timeout has passed. The bytes lean towards the pieces of escape sequences
// and UTF-8, where a decoder can stall, loop or split a key.
TEST(KeyDecoderTest, AnyBytesDecodeAlikeWholeOrCutAndLeaveNothingWaiting) {
  // Bytes are drawn singly, so whole sequences, broken ones and stray UTF-8 lead bytes all turn
  // up. The view's length stops at the first zero byte, so a zero added here would cut off the
  // rest.
  constexpr std::string_view kPieces =
      "\x1b[O;0123456789~^$@ABCDEFGHPQRSZabcd\x7f\t\xc3\xa9\xe2\x94\x80\xf0";
  // The fixed seed repeats the same rounds on each run, so a failure can be reproduced.
  std::mt19937 random(20240601);
  const Clock::time_point start{};
  const Clock::time_point later = start + KeyDecoder::kEscapeTimeout;
  for (int round = 0; round < 2000; ++round) {
    // Lengths run from 0 to 15, so empty reads are covered too. About three bytes in four come
    // from kPieces and the rest can have any value.
    std::string bytes(random() % 16, '\0');
    for (char& byte : bytes)
      byte = random() % 4 != 0 ? kPieces[random() % kPieces.size()] : static_cast<char>(random());
    for (const bool utf8 : {true, false}) {
      KeyDecoder whole(utf8);
      KeyDecoder cut(utf8);
      std::vector<Key> whole_keys = whole.feed(bytes, start);
      for (const Key& key : whole.expire(later))
        whole_keys.push_back(key);
      std::vector<Key> cut_keys;
      // Parts are 1 to 3 bytes long; substr shortens the last one, and the position may then pass
      // the end, which stops the loop.
      for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = 1 + random() % 3;
        // All parts carry the same time, so no timeout falls between them and the cuts alone could
        // make a difference.
        for (const Key& key : cut.feed(bytes.substr(at, length), start))
          cut_keys.push_back(key);
        at += length;
      }
      for (const Key& key : cut.expire(later))
        cut_keys.push_back(key);
      EXPECT_EQ(describe(cut_keys), describe(whole_keys)) << printable(bytes);
      // Each key must use up at least one byte, so a decoder that repeats or invents keys fails
      // here.
      EXPECT_LE(whole_keys.size(), bytes.size()) << printable(bytes);
      EXPECT_FALSE(whole.deadline().has_value()) << printable(bytes);
      EXPECT_FALSE(cut.deadline().has_value()) << printable(bytes);
    }
  }
}

}  // namespace
}  // namespace ombrelix::platform::terminal
