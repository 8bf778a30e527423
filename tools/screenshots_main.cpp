// ombrelix-screenshots: the pictures of the README, made from the program's own screens. Runs
// the whole program twice on a fresh demo drive (the first start, then the start after the
// demo application was installed) on a device that keeps the screen at each pause and each
// wait for a key, and draws five of those screens with a console font:
//
//   ombrelix-screenshots [--moments] FOLDER FONT.psf [MORE_FONTS.psf ...]
//
// writes title.png, disclaimer.png, scan.png, report.png and final.png into FOLDER. The fonts
// are uncompressed PSF files with a Unicode table (make screenshots takes them from Debian's
// console fonts); a glyph missing in the first is looked for in the next. --moments lists
// every kept screen on standard error.

#include <stdlib.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "demo_drive/demo_drive.h"
#include "demo_drive/demo_install.h"
#include "platform/command/interpreter.h"
#include "platform/drive.h"
#include "platform/services.h"
#include "run/run_sequence.h"
#include "screenshots/psf_font.h"
#include "screenshots/screen_picture.h"
#include "screenshots/screenshot_device.h"

namespace {

namespace fs = std::filesystem;
namespace shots = ombrelix::tools::screenshots;
using Moment = shots::ScreenshotDevice::Moment;

constexpr const char* kUsage =
    "usage: ombrelix-screenshots [--moments] FOLDER FONT.psf [MORE_FONTS.psf ...]\n";

std::vector<Moment> moments_of_a_run(const fs::path& root) {
  shots::ScreenshotDevice device;
  ombrelix::platform::Drive drive(root);
  ombrelix::platform::command::Interpreter interpreter(drive);
  ombrelix::platform::Services services(device, drive, interpreter);
  ombrelix::run::run_program(services);
  services.close_all();
  return device.moments();
}

bool shows(const Moment& moment, const std::string& text) {
  return moment.screen.dump_text().find(text) != std::string::npos;
}

const Moment& first_where(const std::vector<Moment>& moments,
                          const std::function<bool(const Moment&)>& wanted, const char* what) {
  for (const Moment& moment : moments) {
    if (wanted(moment))
      return moment;
  }
  throw std::runtime_error(std::string("no screen shows ") + what);
}

// A fresh folder for the demo drive, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "ombrelix-screenshots-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write_picture(const fs::path& file, const Moment& moment, const shots::ConsoleFont& font) {
  const std::string png =
      shots::png_bytes(shots::screen_picture(moment.screen, font), shots::vga_palette());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  if (!out.flush())
    throw std::runtime_error("cannot write " + file.string());
  std::cout << file.string() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const bool list_moments = !arguments.empty() && arguments.front() == "--moments";
  if (list_moments)
    arguments.erase(arguments.begin());
  if (arguments.size() < 2) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    const fs::path folder = arguments[0];
    std::vector<shots::PsfFont> fonts;
    for (std::size_t i = 1; i < arguments.size(); ++i)
      fonts.push_back(shots::PsfFont::load(arguments[i]));
    const shots::ConsoleFont font(std::move(fonts));

    const ScratchFolder scratch;
    const fs::path drive = scratch.path() / "drive";
    namespace demo = ombrelix::tools::demo_drive;
    demo::make_demo_drive(drive, demo::windows98());
    const std::vector<Moment> first = moments_of_a_run(drive);
    demo::install_demo_application(drive, demo::windows98());
    const std::vector<Moment> second = moments_of_a_run(drive);
    if (list_moments) {
      for (const auto* run : {&first, &second}) {
        for (const Moment& moment : *run) {
          std::cerr << (run == &first ? "first" : "second") << " run, "
                    << (moment.kind == Moment::Kind::kPause
                            ? "pause of " + std::to_string(moment.seconds) + " s"
                            : std::string("wait for a key"))
                    << ":\n"
                    << moment.screen.dump_text() << "\n";
        }
      }
    }

    fs::create_directories(folder);
    const auto is_key_wait = [](const Moment& moment) {
      return moment.kind == Moment::Kind::kKeyWait;
    };
    write_picture(folder / "title.png",
                  first_where(
                      first, [](const Moment& m) { return m.seconds == 2; }, "the title"),
                  font);
    write_picture(folder / "disclaimer.png", first_where(first, is_key_wait, "the disclaimer"),
                  font);
    write_picture(folder / "scan.png",
                  first_where(
                      second,
                      [](const Moment& m) {
                        return m.kind == Moment::Kind::kPause && shows(m, "Windows\\system") &&
                               shows(m, "Changes found");
                      },
                      "a scan with findings"),
                  font);
    write_picture(
        folder / "report.png",
        first_where(
            second, [&](const Moment& m) { return is_key_wait(m) && shows(m, "size variation"); },
            "a report page with a size variation"),
        font);
    write_picture(folder / "final.png", second.back(), font);
  } catch (const std::exception& error) {
    std::cerr << "ombrelix-screenshots: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
