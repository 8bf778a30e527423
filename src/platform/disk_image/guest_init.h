#pragma once

namespace ombrelix::platform::disk_image {

// The environment variable, set on the kernel's command line, that names the request file.
inline constexpr const char* kRequestVariable = "OMBRELIX_GUEST_REQUEST";

// The guest's console lines: the program's standard input and output, its standard error,
// and the front end's control line: a signal's number (one byte) to pass on to the program,
// or kNewSize and the terminal's rows and columns (two bytes each, low byte first).
inline constexpr const char* kProgramLine = "/dev/tty1";
inline constexpr const char* kErrorLine = "/dev/tty2";
inline constexpr const char* kControlLine = "/dev/tty3";

// The options the volume is mounted with: file times as Windows stored them, short names as
// Windows 95 shows them, long names in UTF-8.
inline constexpr unsigned char kNewSize = 0xFF;

inline constexpr const char* kMountOptions = "tz=UTC,shortname=win95,utf8";

// The init program of the user-mode kernel, as process 1: loads the FAT modules, mounts the
// volume, runs the requested program on it, passes its outcome back, syncs, unmounts and
// powers the machine off. It never returns.
[[noreturn]] void run_guest_init();

}  // namespace ombrelix::platform::disk_image
