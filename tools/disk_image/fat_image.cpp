/*
 * Turns a folder into a FAT disk image by running mkfs.vfat, mtools and qemu-img through the
 * shell; only the partition table is put together here. An image with a partition table is made in
 * two steps: the volume goes into a side file, which is then copied behind the table and the gap.
 * extract_volume skips that same stretch to get the volume back. Paths pass through quoted on
 * their way into a command, and run_or_throw turns a failed command into an exception that carries
 * its output.
 */
#include "disk_image/fat_image.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace ombrelix::tools::disk_image {
namespace {

namespace fs = std::filesystem;

// Used both for writing and for extracting, so the two stay in step: 63 sectors of 512 bytes put
// the volume at byte 32,256.
constexpr std::uint32_t kPartitionStart = 63;
constexpr std::uint32_t kSectorSize = 512;
// Shell assignments that hold for the one command placed directly behind them, hence the blank at
// the end. With TZ fixed, file times are converted alike on every host.
constexpr const char* kTools =
    "PATH=$PATH:/usr/sbin:/sbin LC_ALL=C.UTF-8 TZ=UTC MTOOLS_SKIP_CHECK=1 ";

void run_or_throw(const std::string& command) {
  const ShellResult result = shell(command);
  if (result.status != 0)
    throw std::runtime_error(command + ": " + result.output);
}

bool has_tool(const char* name) {
  return shell(std::string("PATH=$PATH:/usr/sbin:/sbin command -v ") + name).status == 0;
}

// Lowest byte first, as the partition table needs it: 63 becomes 3F 00 00 00.
void put_32(std::vector<char>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// An MBR with one active partition of the volume's FAT type, then the gap DOS leaves.
std::vector<char> partition_table(const FatImageLayout& layout) {
  std::vector<char> sectors(kPartitionStart * kSectorSize, '\0');
  // The first of the four partition entries of an MBR starts here.
  const std::size_t entry = 446;
  sectors[entry] = static_cast<char>(0x80);
  // 0x0C is FAT32 addressed by sector number, 0x06 is FAT16; a width other than 32 gets the
  // latter.
  sectors[entry + 4] = static_cast<char>(layout.fat_bits == 32 ? 0x0C : 0x06);
  put_32(sectors, entry + 8, kPartitionStart);
  // The entry counts sectors of 512 bytes, two to a kilobyte.
  put_32(sectors, entry + 12, layout.kilobytes * 2);
  sectors[510] = 0x55;
  sectors[511] = static_cast<char>(0xAA);
  return sectors;
}

}  // namespace

// A single quote cannot stand inside a single-quoted shell word, so the word is closed, an escaped
// quote added and the word opened again: it's becomes 'it'\''s'.
std::string quoted(const fs::path& path) {
  std::string text = "'";
  for (const char c : path.string())
    text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

ShellResult shell(const std::string& command) {
  ShellResult result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr)
    return result;
  std::array<char, 4096> chunk{};
  for (std::size_t count; (count = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
    result.output.append(chunk.data(), count);
  // The output has been read to its end by now, so the command was never stopped by a full pipe. A
  // shell ended by a signal has no exit code and reports -1, which callers treat as failure.
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool can_make_fat_images() {
  return has_tool("mkfs.vfat") && has_tool("mcopy") && has_tool("mattrib");
}

bool can_convert_images() {
  return has_tool("qemu-img");
}

void make_fat_image(const fs::path& drive, const fs::path& image, const FatImageLayout& layout) {
  const fs::path volume = layout.partition_table ? fs::path(image.string() + ".volume") : image;
  // mkfs.vfat -C creates the file itself and refuses one that exists.
  fs::remove(volume);
  const std::string label =
      layout.label.empty() ? "" : std::string(" -n ") + quoted(fs::path(layout.label));
  // The fixed serial number keeps it from being derived from the clock.
  run_or_throw(std::string(kTools) + "mkfs.vfat -C -F " + std::to_string(layout.fat_bits) + label +
               " -i 2B1F10E6 " + quoted(volume) + " " + std::to_string(layout.kilobytes));
  // The shell expands the * inside the drive folder, so names land at the root of the volume.
  // Because of the cd, image has to be an absolute path. -s copies subfolders and -m keeps the
  // file times.
  run_or_throw("cd " + quoted(drive) + " && " + kTools + "mcopy -s -m -i " + quoted(volume) +
               " * ::/");
  for (const char* hidden : {"::/WINDOWS/SYSTEM.DAT", "::/WINDOWS/USER.DAT", "::/COMMAND.COM"}) {
    // The drive may have been built without hives or COMMAND.COM, and mattrib would fail on a
    // missing file, so mdir asks first.
    if (shell(std::string(kTools) + "mdir -i " + quoted(volume) + " " + hidden).status == 0)
      run_or_throw(std::string(kTools) + "mattrib -i " + quoted(volume) + " +h +s " + hidden);
  }
  if (!layout.partition_table)
    return;
  const std::vector<char> table = partition_table(layout);
  {
    // The block closes both streams before the side file is removed. Copying from a stream buffer
    // that yields nothing sets the fail state, so an unreadable volume throws as well.
    std::ofstream out(image, std::ios::binary | std::ios::trunc);
    out.write(table.data(), static_cast<std::streamsize>(table.size()));
    std::ifstream in(volume, std::ios::binary);
    out << in.rdbuf();
    if (!out)
      throw std::runtime_error("cannot write " + image.string());
  }
  fs::remove(volume);
}

void convert_image(const fs::path& raw, const fs::path& image, const std::string& qemu_format) {
  // A plain copy is enough here and works without qemu-img.
  if (qemu_format == "raw") {
    fs::copy_file(raw, image, fs::copy_options::overwrite_existing);
    return;
  }
  run_or_throw("qemu-img convert -f raw -O " + qemu_format + " " + quoted(raw) + " " +
               quoted(image));
}

// The layout must be the one the image was made with, since it alone decides whether sectors are
// skipped.
void extract_volume(const fs::path& raw, const fs::path& volume, const FatImageLayout& layout) {
  if (!layout.partition_table) {
    fs::copy_file(raw, volume, fs::copy_options::overwrite_existing);
    return;
  }
  run_or_throw("dd if=" + quoted(raw) + " of=" + quoted(volume) +
               " bs=512 skip=" + std::to_string(kPartitionStart) + " status=none");
}

}  // namespace ombrelix::tools::disk_image
