#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk_image/guest_request.h"

namespace ombrelix::platform::disk_image {

// Whether drive C: names a disk image or a block device rather than a folder.
bool names_disk_image(const std::filesystem::path& drive_c);

// A run of a program on a disk image, in the user-mode kernel's vfat.
struct ImageRun {
  std::filesystem::path image;
  std::string program;                 // absolute path, run inside with...
  std::vector<std::string> arguments;  // ...these arguments (kDriveArgument: the mount point)
  std::filesystem::path guest_init;    // ombrelix-guest
};

// ombrelix-guest beside the program `program` (an absolute path), or where make install puts
// it; empty when neither has it.
std::filesystem::path guest_init_beside(const std::filesystem::path& program);

// Boots the kernel on the image, runs the program inside on the mounted volume with the
// caller's standard streams, environment and working folder (OMBRELIX_DRIVE_C naming the
// volume, TZ=UTC unless TZ is set), and gives back how it ended once the volume is unmounted and
// the kernel and the daemon are gone. Signals that ask the front end to end are passed on to the
// program. Raises ImageRefusal, before anything is written to the image, when it cannot be used.
GuestOutcome run_on_image(const ImageRun& run);

// When drive C: (OMBRELIX_DRIVE_C) names a disk image or a block device, the calling program
// becomes the front end of itself: the same program runs with `arguments` inside the
// user-mode kernel on the mounted volume, and the caller ends as it ended (by the same
// signal, if one ended it). Gives 2 after a refusal's line on `errors` ("NAME: why"), and
// nullopt when drive C: is a folder and the caller runs here.
std::optional<int> run_again_on_disk_image(const std::vector<std::string>& arguments,
                                           std::string_view program_name, std::ostream& errors);

// Ends the front end as the program inside ended: with its exit status, or by the same
// signal.
[[noreturn]] void end_as(const GuestOutcome& outcome);

}  // namespace ombrelix::platform::disk_image
