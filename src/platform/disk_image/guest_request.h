#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ombrelix::platform::disk_image {

// What the front end asks of the init program in the user-mode kernel: which program to run
// on the mounted volume, as what, and where to leave its outcome. It travels as a file in
// the front end's private folder, which the guest sees at the same path through hostfs.
struct GuestRequest {
  std::string image_name;                // for the messages
  std::string disk;                      // the guest's device: "/dev/ubda" or "/dev/vda"
  std::string mount_point;               // an empty folder, also drive C: for the program
  std::string program;                   // absolute path
  std::vector<std::string> arguments;    // argv[1...]; kDriveArgument stands for the mount point
  std::vector<std::string> environment;  // NAME=VALUE
  std::string working_folder;
  std::string outcome_file;  // written by the guest at its end: "exit N" or "signal N"
  bool stdin_is_terminal = false;
  bool stdout_is_terminal = false;
  bool stderr_is_terminal = false;
  unsigned short rows = 0;  // the terminal's size, 0 when standard output is no terminal
  unsigned short columns = 0;
};

// An argument that the guest replaces with the mount point (a program that takes its drive
// as an argument rather than from OMBRELIX_DRIVE_C).
inline constexpr const char* kDriveArgument = "\x01drive";

// The request as bytes and back; nullopt for bytes that are no request.
std::string encode_request(const GuestRequest& request);
std::optional<GuestRequest> decode_request(const std::string& bytes);

// The outcome file's text for a program that ended with `status` (as waitpid gives it).
std::string outcome_text(int wait_status);

// How the front end ends for an outcome file's text: the exit status, or 128 + the signal's
// number in `signal`; nullopt for a text that is no outcome (the guest did not get that far).
struct GuestOutcome {
  int exit_status = 0;
  int signal = 0;  // the signal that ended the program, 0 when it exited
};
std::optional<GuestOutcome> parse_outcome(const std::string& text);

}  // namespace ombrelix::platform::disk_image
