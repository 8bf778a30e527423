#pragma once

#include <string_view>

#include "platform/services.h"

namespace ombrelix::run {

// The banner rows of the status panel, shared by the file scans and the registry scan.
inline constexpr int kBannerRow = 10;
inline constexpr int kScanningRow = 12;
inline constexpr int kScanningColumn = 33;
inline constexpr int kNoticeRow = 18;
inline constexpr int kClearingColumn = 20;
inline constexpr std::string_view kScanningText = "    scanning     ";
// Covers columns 20-64: whatever banner or notice stood there.
inline constexpr std::string_view kBannerBlank = "                                             ";

// Colour 10 on 0: the scan's name on row 10.
void draw_banner(platform::Services& services, int column, std::string_view text);
// Colour 12 on 0: "    scanning     " on row 12.
void draw_scanning(platform::Services& services);
// Colour 0 on 0, then the 45-blank text at row 10 and at row 18, column 20.
void clear_banner_and_notice(platform::Services& services);

}  // namespace ombrelix::run
