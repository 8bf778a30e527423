/*
 * Makes a folder for one run under a temporary root whose path the kernel's command line can
 * carry, and removes it with its contents when the object goes.
 */
#include "platform/disk_image/private_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/disk_image/image_refusal.h"

namespace ombrelix::platform::disk_image {
namespace {

namespace fs = std::filesystem;

fs::path temporary_root() {
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && *tmpdir == '/' && is_plain_word(tmpdir))
    return tmpdir;
  return "/tmp";
}

}  // namespace

bool is_plain_word(const std::string& text) {
  for (const char c : text) {
    // Without the cast, UTF-8 bytes would be negative where char is signed, and refused.
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\'' || c == ',' || c == '=' ||
        c == 0x7f)
      return false;
  }
  return !text.empty();
}

PrivateFolder::PrivateFolder() {
  std::string pattern = (temporary_root() / "ombrelix-image-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw ImageRefusal("cannot make a private folder in " + temporary_root().string() + ": " +
                       std::strerror(errno));
  path_ = pattern;
}

PrivateFolder::~PrivateFolder() {
  // The destructor must not throw. remove_all deletes links without following them, so a linked
  // image stays.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace ombrelix::platform::disk_image
