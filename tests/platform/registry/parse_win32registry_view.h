#pragma once

// Parse::Win32Registry's regexport.pl reads CREG hives independently of us. It prints its
// own dialect ("Version 5.00": names and strings unescaped and in UTF-8, expandable and
// multi-strings as UTF-16 hex, the root named by a guess). These helpers bring its output
// and our reading to one comparable form: one line per key or value, continuation lines
// joined, the root called ROOT.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/hive_image.h"

namespace ombrelix::platform::registry {

inline constexpr const char* kRegexportScript =
    "/usr/share/doc/libparse-win32registry-perl/examples/regexport.pl";

// regexport.pl's output in the comparable form.
std::vector<std::string> comparable_lines(std::string_view regexport_output);

// Our reading of the hive, as regexport.pl would print it, in the comparable form.
std::vector<std::string> comparable_lines(const HiveImage& hive);

// Runs regexport.pl FILE -r and returns its standard output; nullopt when perl or the
// script is not installed.
std::optional<std::string> run_regexport(const std::filesystem::path& hive);

}  // namespace ombrelix::platform::registry
