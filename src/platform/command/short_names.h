#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ombrelix::platform::command {

// The start of a short name made from a long one by the Windows 95 rules: upper-cased,
// converted to code page 437, blanks and leading periods dropped, characters a short name
// cannot hold replaced by "_". A long name that already is a valid 8.3 name in any case
// keeps it and needs no numeric tail.
struct ShortNameBasis {
  std::string base;       // up to 8 characters
  std::string extension;  // up to 3 characters
  bool needs_tail = false;
};

ShortNameBasis short_name_basis(std::string_view long_name);

// "BASE.EXT", or "BASE" with no extension: the name of a basis that needs no tail.
std::string short_name_without_tail(const ShortNameBasis& basis);

// "BASE~n.EXT": the base cut so that base and tail fit in 8 characters.
std::string short_name_with_tail(const ShortNameBasis& basis, int tail);

// The short names ("NAME.EXT", or "NAME" with no extension) of all entries of one folder,
// in the order given. Names that need no tail are given out first; the others take the
// lowest free ~n in the order of their long names, so that an unchanged folder gets the
// same names on every run whatever order the host lists it in.
std::vector<std::string> assign_short_names(const std::vector<std::string>& long_names);

// The same names, each tail searched from 1 as the rules state it: the reference that
// assign_short_names is tested against. Quadratic in the names sharing a start.
std::vector<std::string> assign_short_names_stepwise(const std::vector<std::string>& long_names);

}  // namespace ombrelix::platform::command
