#pragma once

#include <filesystem>
#include <string_view>

namespace ombrelix::platform::disk_image {

// The host programs the front end starts, found through PATH; empty when not installed.
std::filesystem::path program_in_path(std::string_view name);

inline constexpr std::string_view kKernelProgram = "linux.uml";
inline constexpr std::string_view kKernelPackage = "user-mode-linux";
inline constexpr std::string_view kDaemonProgram = "qemu-storage-daemon";
inline constexpr std::string_view kDaemonPackage = "qemu-system-common";

// The kernel's modules for its own version; empty when they are not installed.
std::filesystem::path kernel_modules_folder();

}  // namespace ombrelix::platform::disk_image
