// The key decoder on any bytes: the same keys whether the bytes come whole or cut in two
// reads, and nothing left waiting once the timeout has passed.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ombrelix::platform::Key;
  using ombrelix::platform::terminal::KeyDecoder;
  if (size == 0)
    return 0;
  const bool utf8 = (data[0] & 1) != 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
  const KeyDecoder::Clock::time_point start{};
  const auto later = start + KeyDecoder::kEscapeTimeout * 2;

  KeyDecoder whole(utf8);
  std::vector<Key> keys = whole.feed(bytes, start);
  for (const Key& key : whole.expire(later))
    keys.push_back(key);

  KeyDecoder parts(utf8);
  std::vector<Key> cut_keys = parts.feed(bytes.substr(0, cut), start);
  for (const Key& key : parts.feed(bytes.substr(cut), start))
    cut_keys.push_back(key);
  for (const Key& key : parts.expire(later))
    cut_keys.push_back(key);

  if (keys != cut_keys || whole.deadline() || parts.deadline() || keys.size() > bytes.size())
    std::abort();
  return 0;
}
