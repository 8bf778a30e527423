#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ombrelix::platform::disk_image {

// How the user-mode kernel is booted: the host's files as its root (so the init program and
// the program it runs are the host's own), the disk, and console lines on the caller's
// standard streams and on the front end's control pipe.
struct KernelBoot {
  std::filesystem::path kernel;      // linux.uml
  std::filesystem::path folder;      // the private folder
  std::filesystem::path guest_init;  // ombrelix-guest
  std::filesystem::path request;
  // Exactly one: a raw disk as a ubd device, or the socket of a vhost-user block export.
  std::filesystem::path raw_disk;
  std::filesystem::path disk_socket;
  bool input_from_terminal = false;  // standard input is read only where it is a terminal
};

// The descriptor number the control pipe's read end has in the kernel's process.
inline constexpr int kControlFd = 3;

// The kernel's command line, its program first.
std::vector<std::string> kernel_arguments(const KernelBoot& boot);

// Starts the kernel in a process group of its own
// with the caller's standard streams and `control` as descriptor 3. Returns its pid; the
// KernelGuard ends it if the front end dies first.
pid_t start_kernel(const KernelBoot& boot, int control);

}  // namespace ombrelix::platform::disk_image
