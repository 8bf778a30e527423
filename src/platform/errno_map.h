#pragma once

#include <filesystem>

namespace ombrelix::platform {

// What the text-file primitives were doing when the host refused: the same errno means
// different things to an open for input, an open for append and a buffer write-out.
enum class FileOperation {
  open_input,     // opening an existing file for reading
  open_append,    // opening an existing file for reading and writing
  create_append,  // creating the missing file of an open for append
  read_in,        // filling the read buffer of a file open for input
  write_out,      // writing out the buffer of a file open for append
};

// The error number for a host errno. `path` is the file being opened: a missing entry is a
// missing file when its folder exists and a missing folder otherwise, and only the file
// system can tell which.
int error_number_for(FileOperation operation, int host_errno, const std::filesystem::path& path);

// True when the folder that would hold `path` exists.
bool folder_of_exists(const std::filesystem::path& path);

}  // namespace ombrelix::platform
