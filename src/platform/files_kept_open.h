#pragma once

#include "platform/services.h"

namespace ombrelix::platform {

// For as long as it lives, the logs appended to record by record keep their handles between
// records and every DOS path is resolved once (Services::keep_files_open). Every record is
// still written out whole when its log is closed.
class FilesKeptOpen {
 public:
  explicit FilesKeptOpen(Services& services) : services_(services) {
    services_.keep_files_open(true);
  }
  ~FilesKeptOpen() { services_.keep_files_open(false); }
  FilesKeptOpen(const FilesKeptOpen&) = delete;
  FilesKeptOpen& operator=(const FilesKeptOpen&) = delete;

 private:
  Services& services_;
};

}  // namespace ombrelix::platform
