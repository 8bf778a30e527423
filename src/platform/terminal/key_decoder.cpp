/*
 * Cuts the terminal's byte stream into key presses. KeyDecoder holds the undecoded bytes, and a
 * Parser reads one key at a time from their front, going by the first byte: Escape starts a
 * sequence, a byte from 0x80 up a multibyte character, and the others are keys by themselves. The
 * Parser remembers nothing between tries, so an unfinished sequence is read again from its start
 * when more bytes come. Once the timeout has passed, the same bytes are read with waiting switched
 * off, and what is there has to do.
 */
#include "platform/terminal/key_decoder.h"

#include <array>
#include <charconv>

#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/terminal/scan_codes.h"

namespace ombrelix::platform::terminal {
namespace {

// The numbered keys of "ESC [ n ~". 25-34 are the shifted function keys of the Linux console
// and rxvt (their Shift-F1 and Shift-F2 send the same as F11 and F12).
struct NumberedKey {
  int number;
  NamedKey key;
  bool shifted;
};
// Several numbers may name one key, as 1 and 7 do for Home, since terminals differ. A number not
// listed, such as 9 or 16, ends as the unknown key.
constexpr std::array<NumberedKey, 28> kNumberedKeys = {{
    {1, NamedKey::kHome, false}, {2, NamedKey::kInsert, false}, {3, NamedKey::kDelete, false},
    {4, NamedKey::kEnd, false},  {5, NamedKey::kPageUp, false}, {6, NamedKey::kPageDown, false},
    {7, NamedKey::kHome, false}, {8, NamedKey::kEnd, false},    {11, NamedKey::kF1, false},
    {12, NamedKey::kF2, false},  {13, NamedKey::kF3, false},    {14, NamedKey::kF4, false},
    {15, NamedKey::kF5, false},  {17, NamedKey::kF6, false},    {18, NamedKey::kF7, false},
    {19, NamedKey::kF8, false},  {20, NamedKey::kF9, false},    {21, NamedKey::kF10, false},
    {23, NamedKey::kF11, false}, {24, NamedKey::kF12, false},   {25, NamedKey::kF3, true},
    {26, NamedKey::kF4, true},   {28, NamedKey::kF5, true},     {29, NamedKey::kF6, true},
    {31, NamedKey::kF7, true},   {32, NamedKey::kF8, true},     {33, NamedKey::kF9, true},
    {34, NamedKey::kF10, true},
}};

// Keys named by the final byte of "ESC [" or "ESC O" sequences. rxvt sends Shift-arrows as
// "ESC [ a..d" and Ctrl-arrows as "ESC O a..d"; the Linux console sends keypad 5 as "ESC [ G".
struct LetterKey {
  char final_byte;
  NamedKey key;
  Modifiers implied;
};
// The three flags stand in the order shift, alt, ctrl.
constexpr Modifiers kNone{};
constexpr Modifiers kShift{true, false, false};
constexpr Modifiers kCtrl{false, false, true};
constexpr std::array<LetterKey, 16> kCsiLetters = {{
    {'A', NamedKey::kUp, kNone},
    {'B', NamedKey::kDown, kNone},
    {'C', NamedKey::kRight, kNone},
    {'D', NamedKey::kLeft, kNone},
    {'H', NamedKey::kHome, kNone},
    {'F', NamedKey::kEnd, kNone},
    {'E', NamedKey::kCentre, kNone},
    {'G', NamedKey::kCentre, kNone},
    {'P', NamedKey::kF1, kNone},
    {'Q', NamedKey::kF2, kNone},
    {'R', NamedKey::kF3, kNone},
    {'S', NamedKey::kF4, kNone},
    {'a', NamedKey::kUp, kShift},
    {'b', NamedKey::kDown, kShift},
    {'c', NamedKey::kRight, kShift},
    {'d', NamedKey::kLeft, kShift},
}};
constexpr std::array<LetterKey, 15> kSs3Letters = {{
    {'A', NamedKey::kUp, kNone},
    {'B', NamedKey::kDown, kNone},
    {'C', NamedKey::kRight, kNone},
    {'D', NamedKey::kLeft, kNone},
    {'H', NamedKey::kHome, kNone},
    {'F', NamedKey::kEnd, kNone},
    {'E', NamedKey::kCentre, kNone},
    {'P', NamedKey::kF1, kNone},
    {'Q', NamedKey::kF2, kNone},
    {'R', NamedKey::kF3, kNone},
    {'S', NamedKey::kF4, kNone},
    {'a', NamedKey::kUp, kCtrl},
    {'b', NamedKey::kDown, kCtrl},
    {'c', NamedKey::kRight, kCtrl},
    {'d', NamedKey::kLeft, kCtrl},
}};
// The keypad in application mode ("ESC O j".."ESC O y", "ESC O X", "ESC O M" for Enter).
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyXM";
// Paired with kKeypadFinals by position, so the two strings must keep the same length and order:
// 'p' is at index 6, and so is '0'.
constexpr std::string_view kKeypadCharacters = "*+,-./0123456789=\r";

template <std::size_t N>
const LetterKey* find_letter(const std::array<LetterKey, N>& table, char final_byte) {
  for (const LetterKey& entry : table) {
    if (entry.final_byte == final_byte)
      return &entry;
  }
  return nullptr;
}

const NumberedKey* find_numbered(int number) {
  for (const NumberedKey& entry : kNumberedKeys) {
    if (entry.number == number)
      return &entry;
  }
  return nullptr;
}

Modifiers combined(Modifiers a, Modifiers b) {
  return Modifiers{a.shift || b.shift, a.alt || b.alt, a.ctrl || b.ctrl};
}

Key extended(NamedKey key, Modifiers modifiers) {
  return Key::extended_key(scan_code(key, modifiers));
}
Key unknown_key() {
  return Key::extended_key(kScanUnknown);
}

bool is_parameter_byte(char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool is_intermediate_byte(char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool is_final_byte(char c) {
  return c >= 0x40 && c <= 0x7E;
}

// The numbers of a parameter string ("1;5"); empty fields count as 1. nullopt for private
// parameters ("?1", "<0") that no key sends.
std::optional<std::array<int, 2>> numbers_of(std::string_view parameters) {
  // "1;5" gives 1 and 5, ";5" gives the same, and an empty string leaves both at 1. Fields after
  // the second are not looked at.
  std::array<int, 2> numbers = {1, 1};
  std::size_t field = 0;
  while (!parameters.empty() && field < numbers.size()) {
    // Without a semicolon find returns npos, which the minimum turns into the end of the text.
    const std::size_t end = std::min(parameters.find(';'), parameters.size());
    const std::string_view text = parameters.substr(0, end);
    if (!text.empty()) {
      int value = 0;
      const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      // The number must fill its whole field: "?1", "5:2" and a value too large for an int are all
      // refused.
      if (error != std::errc() || rest != text.data() + text.size())
        return std::nullopt;
      numbers[field] = value;
    }
    ++field;
    // Skips the semicolon too; after the last field there is none, and removing more than is left
    // would be undefined.
    parameters.remove_prefix(std::min(end + 1, parameters.size()));
  }
  return numbers;
}

Key plain_key(std::uint8_t byte) {
  // Terminals differ in which of these two bytes the Backspace key sends, so both give the same
  // key.
  if (byte == kDelete || byte == kBackspace)
    return Key::character_key(kBackspace);
  if (byte == 0)
    return Key::extended_key(kScanCtrlAt);
  return Key::character_key(byte);
}

Key alt_key(std::uint8_t byte) {
  // Alt with the space bar gives an ordinary space, not an extended key.
  if (byte == ' ')
    return Key::character_key(' ');
  if (const auto scan = alt_scan_code(byte))
    return Key::extended_key(*scan);
  return unknown_key();
}

Key key_of_code_point(char32_t code_point) {
  if (code_point < 0x80)
    return plain_key(static_cast<std::uint8_t>(code_point));
  if (const auto character = cp437_of_code_point(code_point))
    return Key::character_key(*character);
  return unknown_key();
}

// One key decoded from the front of the pending bytes: how many bytes it took and the key
// (none for bytes that name no key). nullopt: the bytes so far may be the start of something
// longer, so wait for more.
struct Decoded {
  std::size_t length = 0;
  std::optional<Key> key;
};

// Reads from the front of a view and changes nothing. Each result it returns takes at least one
// byte, which is what lets the loop in decode_pending come to an end.
class Parser {
 public:
  Parser(bool utf8_input, bool give_up_waiting)
      : utf8_input_(utf8_input), give_up_waiting_(give_up_waiting) {}

  // The view must not be empty, as the first byte is read at once.
  std::optional<Decoded> decode(std::string_view bytes) const {
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (bytes[0] == kEscape)
      return escape(bytes, false);
    if (first >= 0x80)
      return multibyte(bytes);
    return Decoded{1, plain_key(first)};
  }

 private:
  // Used where the bytes could still grow into something longer: the given result counts only once
  // waiting is over, and until then the answer is to wait.
  std::optional<Decoded> wait_or(Decoded decoded) const {
    if (give_up_waiting_)
      return decoded;
    return std::nullopt;
  }

  // alt is true when an extra Escape stood before these bytes; alt_prefixed then passes only what
  // starts with "ESC [" or "ESC O".
  std::optional<Decoded> escape(std::string_view bytes, bool alt) const {
    if (bytes.size() == 1)
      return wait_or({1, Key::character_key(kEscape)});
    const char next = bytes[1];
    if (next == '[')
      return control_sequence(bytes, alt);
    if (next == 'O')
      return single_shift(bytes, alt);
    if (next == kEscape && !alt)
      return alt_prefixed(bytes);
    if (next == kTab)
      return Decoded{2, Key::extended_key(kScanShiftTab)};
    // Only the Escape is taken, so the character that begins with this high byte stays whole and
    // is decoded on the next round.
    if (static_cast<unsigned char>(next) >= 0x80)
      return Decoded{1, Key::character_key(kEscape)};
    return Decoded{2, alt_key(static_cast<std::uint8_t>(next))};
  }

  // "ESC ESC [ ..." is how some terminals send Alt with a cursor or function key.
  std::optional<Decoded> alt_prefixed(std::string_view bytes) const {
    // After the timeout two Escapes give two keys: the first is taken here, and the second is then
    // alone in the pending bytes.
    if (bytes.size() == 2)
      return wait_or({1, Key::character_key(kEscape)});
    // The first Escape is a key of its own. The second starts afresh with what follows, so "ESC
    // ESC x" is Escape and then Alt-x.
    if (bytes[2] != '[' && bytes[2] != 'O')
      return Decoded{1, Key::character_key(kEscape)};
    const auto inner = escape(bytes.substr(1), true);
    if (!inner)
      return std::nullopt;
    // The extra one is the outer Escape: "ESC ESC [ A" takes 3 bytes inside and 4 in all, and
    // gives Alt-Up.
    return Decoded{inner->length + 1, inner->key};
  }

  std::optional<Decoded> control_sequence(std::string_view bytes, bool alt) const {
    std::size_t at = 2;
    // "ESC [" with nothing after it is also what Alt-[ sends, so only the timeout can decide.
    if (at == bytes.size())
      return wait_or({2, alt_key('[')});
    // This test must come before the general scan, where the second '[' would pass for a final
    // byte and leave the letter behind as a key press.
    if (bytes[at] == '[')
      return linux_function_key(bytes, alt);
    while (at < bytes.size() && is_parameter_byte(bytes[at]))
      ++at;
    // rxvt ends its shifted keys with '$', which lies in the range of intermediate bytes. The loop
    // below would step over it and wait for a final byte that does not come.
    const bool rxvt_shift = at < bytes.size() && bytes[at] == '$';
    if (!rxvt_shift) {
      while (at < bytes.size() && is_intermediate_byte(bytes[at]))
        ++at;
    }
    if (at == bytes.size())
      return wait_or({at, unknown_key()});
    // The byte that breaks the sequence is not taken. If it is an Escape, it can start the next
    // sequence.
    if (!rxvt_shift && !is_final_byte(bytes[at]))
      return Decoded{at, unknown_key()};
    // In "ESC [ 1 ; 5 A" the final byte is at index 5, so the parameters are "1;5" and 6 bytes are
    // taken.
    return Decoded{at + 1, control_sequence_key(bytes.substr(2, at - 2), bytes[at], alt)};
  }

  // "ESC [ [ A".."ESC [ [ E": F1-F5 of the Linux console.
  std::optional<Decoded> linux_function_key(std::string_view bytes, bool alt) const {
    if (bytes.size() < 4)
      return wait_or({bytes.size(), unknown_key()});
    const char letter = bytes[3];
    if (letter < 'A' || letter > 'E')
      return Decoded{4, unknown_key()};
    // Counts on kF1 to kF5 following one another in NamedKey: 'C' is two after 'A' and gives F3.
    const auto key = static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + (letter - 'A'));
    return Decoded{4, extended(key, Modifiers{false, alt, false})};
  }

  static Key control_sequence_key(std::string_view parameters, char final_byte, bool alt) {
    const auto numbers = numbers_of(parameters);
    if (!numbers)
      return unknown_key();
    // The second number carries the modifiers; a sequence without one is read as if it said 1.
    Modifiers modifiers = modifiers_from_parameter((*numbers)[1]);
    modifiers.alt = modifiers.alt || alt;
    // For numbered keys rxvt tells the modifiers by the final byte: "7~" is Home, "7^" Ctrl-Home,
    // "7$" Shift-Home and "7@" both together.
    switch (final_byte) {
      case '~':
        return numbered_key((*numbers)[0], modifiers);
      case '^':
        return numbered_key((*numbers)[0], combined(modifiers, kCtrl));
      case '$':
        return numbered_key((*numbers)[0], combined(modifiers, kShift));
      case '@':
        return numbered_key((*numbers)[0], combined(modifiers, {true, false, true}));
      case 'Z':
        return Key::extended_key(kScanShiftTab);
      default:
        break;
    }
    if (const LetterKey* letter = find_letter(kCsiLetters, final_byte)) {
      return extended(letter->key, combined(modifiers, letter->implied));
    }
    return unknown_key();
  }

  static Key numbered_key(int number, Modifiers modifiers) {
    const NumberedKey* entry = find_numbered(number);
    if (!entry)
      return unknown_key();
    // Shift from the table is added to what the sequence says, so Ctrl or Alt is kept.
    if (entry->shifted)
      modifiers.shift = true;
    return extended(entry->key, modifiers);
  }

  std::optional<Decoded> single_shift(std::string_view bytes, bool alt) const {
    std::size_t at = 2;
    // As with "ESC [", a bare "ESC O" turns into Alt-O when the timeout passes.
    if (at == bytes.size())
      return wait_or({2, alt_key('O')});
    while (at < bytes.size() && is_parameter_byte(bytes[at]))
      ++at;
    if (at == bytes.size())
      return wait_or({at, unknown_key()});
    if (!is_final_byte(bytes[at]))
      return Decoded{at, unknown_key()};
    return Decoded{at + 1, single_shift_key(bytes.substr(2, at - 2), bytes[at], alt)};
  }

  // Takes the modifier from the last field, so "5" and "1;5" both give 5. With no semicolon, rfind
  // returns npos, and adding one wraps it to 0, which keeps the whole text.
  static Key single_shift_key(std::string_view parameters, char final_byte, bool alt) {
    // Older terminals put the modifier straight after "ESC O" ("ESC O 5 A").
    const auto last_field =
        parameters.substr(std::min(parameters.rfind(';') + 1, parameters.size()));
    const auto numbers = numbers_of(last_field);
    if (!numbers)
      return unknown_key();
    Modifiers modifiers = modifiers_from_parameter((*numbers)[0]);
    modifiers.alt = modifiers.alt || alt;
    // Keypad keys give their plain character, and the modifiers are dropped. No final byte is in
    // both this string and kSs3Letters, so the order of the two lookups does not matter.
    if (const auto at = kKeypadFinals.find(final_byte); at != std::string_view::npos) {
      return Key::character_key(static_cast<std::uint8_t>(kKeypadCharacters[at]));
    }
    if (const LetterKey* letter = find_letter(kSs3Letters, final_byte)) {
      return extended(letter->key, combined(modifiers, letter->implied));
    }
    return unknown_key();
  }

  std::optional<Decoded> multibyte(std::string_view bytes) const {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    // A Latin-1 byte has the same value as its Unicode code point, so it needs no decoding.
    if (!utf8_input_)
      return Decoded{1, key_of_code_point(lead)};
    const std::size_t length = utf8_sequence_length(lead);
    if (length == 0)
      return Decoded{1, std::nullopt};
    // The bytes at hand are checked before any waiting, so a broken sequence is dropped at once.
    // With C3 41 only C3 goes, and the 41 is then read as 'A'.
    for (std::size_t i = 1; i < std::min(length, bytes.size()); ++i) {
      if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80)
        return Decoded{i, std::nullopt};
    }
    // A character cut short is dropped without a key when the timeout passes.
    if (bytes.size() < length)
      return wait_or({bytes.size(), std::nullopt});
    const auto code_point = decode_utf8(bytes.substr(0, length));
    if (!code_point)
      return Decoded{length, std::nullopt};
    return Decoded{length, key_of_code_point(*code_point)};
  }

  bool utf8_input_;
  bool give_up_waiting_;
};

}  // namespace

std::vector<Key> KeyDecoder::feed(std::string_view bytes, Clock::time_point now) {
  // An old tail is settled before the new bytes join it: an Escape followed 60 ms later by '['
  // stays an Escape and does not become the start of a sequence.
  std::vector<Key> keys = expire(now);
  pending_ += bytes;
  last_byte_ = now;
  decode_pending(false, keys);
  return keys;
}

std::vector<Key> KeyDecoder::expire(Clock::time_point now) {
  std::vector<Key> keys;
  // At or past the deadline the whole tail is used up, since with waiting switched off the parser
  // has an answer for any bytes left.
  if (!pending_.empty() && now - last_byte_ >= kEscapeTimeout)
    decode_pending(true, keys);
  return keys;
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::deadline() const {
  if (pending_.empty())
    return std::nullopt;
  // Counted from the last feed, so the deadline moves on while a sequence is still arriving.
  return last_byte_ + kEscapeTimeout;
}

void KeyDecoder::decode_pending(bool give_up_waiting, std::vector<Key>& keys) {
  const Parser parser(utf8_input_, give_up_waiting);
  while (!pending_.empty()) {
    const auto decoded = parser.decode(pending_);
    if (!decoded)
      break;
    if (decoded->key)
      keys.push_back(*decoded->key);
    // The bytes go even when they gave no key; otherwise the same malformed input would be read
    // for ever.
    pending_.erase(0, decoded->length);
  }
}

}  // namespace ombrelix::platform::terminal
