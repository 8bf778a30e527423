#include "platform/command/short_names.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/cp437.h"

namespace ombrelix::platform::command {
namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;
// Marks a character code page 437 cannot show until it is replaced.
constexpr char kUnmappable = '\0';
constexpr char kReplacement = '_';
constexpr std::string_view kPunctuationAllowed = "$%'-_@~`!(){}^#&";

bool allowed_in_short_name(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x80)
    return true;
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
    return true;
  return kPunctuationAllowed.find(c) != std::string_view::npos;
}

bool all_allowed(std::string_view part) {
  return std::all_of(part.begin(), part.end(), allowed_in_short_name);
}

std::string oem_upper_case(std::string_view long_name) {
  std::string oem = utf8_to_cp437(long_name, kUnmappable);
  for (char& c : oem)
    c = cp437_upper(c);
  return oem;
}

// A name that is already 8.3: one to eight characters, at most one period, then up to three.
bool split_valid_short_name(std::string_view name, ShortNameBasis& basis) {
  const std::size_t period = name.find('.');
  const std::string_view base = name.substr(0, period);
  const std::string_view extension =
      period == std::string_view::npos ? std::string_view() : name.substr(period + 1);
  if (base.empty() || base.size() > kBaseLength || extension.size() > kExtensionLength)
    return false;
  if (period != std::string_view::npos && extension.empty())
    return false;
  if (!all_allowed(base) || !all_allowed(extension))
    return false;
  basis.base = std::string(base);
  basis.extension = std::string(extension);
  return true;
}

std::string without_periods(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (c != '.')
      kept += c;
  }
  return kept;
}

}  // namespace

ShortNameBasis short_name_basis(std::string_view long_name) {
  std::string name = oem_upper_case(long_name);
  ShortNameBasis basis;
  if (split_valid_short_name(name, basis))
    return basis;

  basis.needs_tail = true;
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  name.erase(0, name.find_first_not_of('.'));
  for (char& c : name) {
    if (c != '.' && !allowed_in_short_name(c))
      c = kReplacement;
  }
  // A period with nothing after it gives no extension; the one before it does.
  const std::size_t last = name.find_last_not_of('.');
  name.erase(last == std::string::npos ? 0 : last + 1);
  const std::size_t period = name.rfind('.');
  if (period != std::string::npos) {
    basis.extension = name.substr(period + 1, kExtensionLength);
    name.erase(period);
  }
  basis.base = without_periods(name).substr(0, kBaseLength);
  if (basis.base.empty())
    basis.base = std::string(1, kReplacement);
  return basis;
}

std::string short_name_with_tail(const ShortNameBasis& basis, int tail) {
  const std::string suffix = "~" + std::to_string(tail);
  std::string name = basis.base.substr(0, kBaseLength - std::min(kBaseLength, suffix.size()));
  name += suffix;
  if (!basis.extension.empty())
    name += "." + basis.extension;
  return name;
}

std::string short_name_without_tail(const ShortNameBasis& basis) {
  return basis.extension.empty() ? basis.base : basis.base + "." + basis.extension;
}

namespace {

// The order in which names are given out: by long name, so that the host's listing order
// does not matter.
std::vector<std::size_t> in_long_name_order(const std::vector<std::string>& long_names) {
  std::vector<std::size_t> order(long_names.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return long_names[a] < long_names[b]; });
  return order;
}

// Gives out the names that need no tail, first come first served; a second host name with
// the same short name (they differ only in case) is marked as needing a tail.
template <class Taken>
void give_names_without_tail(const std::vector<std::size_t>& order,
                             std::vector<ShortNameBasis>& bases, Taken& taken,
                             std::vector<std::string>& short_names) {
  for (std::size_t i : order) {
    if (bases[i].needs_tail)
      continue;
    std::string name = short_name_without_tail(bases[i]);
    if (taken.insert(name).second) {
      short_names[i] = std::move(name);
    } else {
      bases[i].needs_tail = true;
    }
  }
}

std::vector<ShortNameBasis> bases_of(const std::vector<std::string>& long_names) {
  std::vector<ShortNameBasis> bases;
  bases.reserve(long_names.size());
  for (const std::string& name : long_names)
    bases.push_back(short_name_basis(name));
  return bases;
}

}  // namespace

// Names are only ever added to those taken, so the lowest free tail of a basis never lies
// below the tail it was last given: each basis goes on from there instead of from 1, and a
// folder of many names with one common start costs one look-up per name, not one per name
// before it.
std::vector<std::string> assign_short_names(const std::vector<std::string>& long_names) {
  std::vector<ShortNameBasis> bases = bases_of(long_names);
  const std::vector<std::size_t> order = in_long_name_order(long_names);
  std::vector<std::string> short_names(long_names.size());
  std::unordered_set<std::string> taken;
  taken.reserve(2 * long_names.size());
  give_names_without_tail(order, bases, taken, short_names);
  std::unordered_map<std::string, int> next_tail;  // by basis: base, period, extension
  for (std::size_t i : order) {
    if (!bases[i].needs_tail)
      continue;
    int& tail = next_tail.try_emplace(bases[i].base + "." + bases[i].extension, 1).first->second;
    for (;; ++tail) {
      std::string name = short_name_with_tail(bases[i], tail);
      if (taken.insert(name).second) {
        short_names[i] = std::move(name);
        ++tail;
        break;
      }
    }
  }
  return short_names;
}

std::vector<std::string> assign_short_names_stepwise(const std::vector<std::string>& long_names) {
  std::vector<ShortNameBasis> bases = bases_of(long_names);
  const std::vector<std::size_t> order = in_long_name_order(long_names);
  std::vector<std::string> short_names(long_names.size());
  std::set<std::string> taken;
  give_names_without_tail(order, bases, taken, short_names);
  for (std::size_t i : order) {
    if (!bases[i].needs_tail)
      continue;
    for (int tail = 1;; ++tail) {
      std::string name = short_name_with_tail(bases[i], tail);
      if (taken.insert(name).second) {
        short_names[i] = std::move(name);
        break;
      }
    }
  }
  return short_names;
}

}  // namespace ombrelix::platform::command
