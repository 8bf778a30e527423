/*
 * Lines are copied one after another into fixed blocks and found again by number through two
 * parallel tables, starts and lengths. add makes its checks before it changes anything, so a
 * refused line leaves the store as it was, and line undoes the packing add did.
 */
#include "detect/line_store.h"

#include <algorithm>
#include <limits>

namespace ombrelix::detect {
namespace {

// The packed start of a line must be able to name every block a budget can pay for.
constexpr std::size_t kLargestPackedStart = std::numeric_limits<std::uint32_t>::max();

}  // namespace

std::size_t LineStore::held_bytes() const {
  return blocks_.size() * kBlockSize + size() * bytes_per_line_;
}

bool LineStore::add(std::string_view line) {
  if (line.size() > std::numeric_limits<std::uint16_t>::max() ||
      size() == std::numeric_limits<std::uint32_t>::max())
    return false;
  // An empty line has no text, so it never asks for a block.
  const bool needs_block = !line.empty() && line.size() > kBlockSize - used_in_last_block_;
  const std::size_t growth = (needs_block ? kBlockSize : 0) + bytes_per_line_;
  if (held_bytes() + growth > budget_)
    return false;
  if (needs_block) {
    // With blocks of 2^20 bytes, 4095 fit: one more would bring the total to 2^32, one past the
    // largest packed start.
    if (blocks_.size() * kBlockSize + kBlockSize > kLargestPackedStart)
      return false;
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
    used_in_last_block_ = 0;
  }
  const std::size_t block = blocks_.empty() ? 0 : blocks_.size() - 1;
  if (!line.empty())
    std::copy(line.begin(), line.end(), blocks_[block].get() + used_in_last_block_);
  // Offset 5 in block 2 packs to 2 << 20 | 5 = 2097157.
  starts_.push_back(static_cast<std::uint32_t>(block << kBlockBits | used_in_last_block_));
  lengths_.push_back(static_cast<std::uint16_t>(line.size()));
  used_in_last_block_ += line.size();
  return true;
}

std::string_view LineStore::line(std::size_t number) const {
  // An empty line may have been added before there was a block, so its length must be tested
  // before blocks_ is indexed.
  if (lengths_[number] == 0)
    return {};
  const std::uint32_t start = starts_[number];
  return {blocks_[start >> kBlockBits].get() + (start & (kBlockSize - 1)), lengths_[number]};
}

void LineStore::clear() {
  std::vector<std::unique_ptr<char[]>>().swap(blocks_);
  std::vector<std::uint32_t>().swap(starts_);
  std::vector<std::uint16_t>().swap(lengths_);
  // Counting the last block as full makes the next line with text ask for a new one; a smaller
  // value could send it into a block that is gone.
  used_in_last_block_ = kBlockSize;
}

}  // namespace ombrelix::detect
