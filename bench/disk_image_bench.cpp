// Runs on disk images through the user-mode kernel, beside the same runs on a folder:
//
//   BM_ImageStart/<format>     ombrelix-command /C ver on the demo image: start_ms is the time
//                              from the front end's start to the line that says which volume
//                              is C: (the init has loaded the modules and found the volume; the
//                              mount and the program's start follow), the whole time to the
//                              end of the front end with the shutdown
//   BM_ImageBatchRun/<drive>/<format>
//                              ombrelix --batch on the image after a first run (a second run
//                              that finds nothing); drive 0 the demo drive, 1 the large one
//   BM_FolderBatchRun/<drive>  the same run on the drive as a folder
//   BM_ImagesAtOnce            one raw demo image per core, a run on each at the same time;
//                              per_run_ms is the wall time over the count of runs
//
// The images are built once (mkfs.vfat and mtools, then qemu-img) in a private temporary
// folder; the benchmark skips with a message where the kernel or the tools are missing.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "demo_drive/demo_drive.h"
#include "disk_image/fat_image.h"
#include "platform/disk_image/host_programs.h"
#include "support/temp_folder.h"

namespace ombrelix::bench {
namespace {

namespace fs = std::filesystem;
namespace images = tools::disk_image;
using Clock = std::chrono::steady_clock;

// The programs measured stand beside the benchmark.
const std::string kBuild = fs::read_symlink("/proc/self/exe").parent_path().string();

struct Format {
  const char* qemu_format;
  const char* extension;
};
constexpr Format kFormats[] = {
    {"raw", "img"}, {"qcow2", "qcow2"}, {"vdi", "vdi"}, {"vmdk", "vmdk"}, {"vpc", "vhd"}};

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A program with no terminal, standard output discarded; standard error through a pipe when
// `errors` is given.
pid_t start(const std::vector<std::string>& command, const std::string& drive_c,
            int* errors = nullptr) {
  int pipe_ends[2] = {-1, -1};
  if (errors != nullptr && ::pipe(pipe_ends) != 0)
    return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(errors != nullptr ? pipe_ends[1] : null, STDERR_FILENO);
    if (errors != nullptr)
      ::close(pipe_ends[0]);
    ::setenv("OMBRELIX_DRIVE_C", drive_c.c_str(), 1);
    ::setenv("TZ", "UTC", 1);
    std::vector<char*> argv;
    for (const std::string& word : command)
      argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
  }
  if (errors != nullptr) {
    ::close(pipe_ends[1]);
    *errors = pipe_ends[0];
  }
  return child;
}

int wait_for(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int batch_run(const fs::path& drive_c) {
  return wait_for(start({kBuild + "/ombrelix", "--batch"}, drive_c.string()));
}

// The demo drive and the large drive, each as a folder and as an image in every format,
// after a first run.
class Images {
 public:
  static Images& get() {
    static Images images;
    return images;
  }
  std::string why_not;
  fs::path folder(int drive) const { return temp_ / ("drive" + std::to_string(drive)); }
  fs::path image(int drive, const Format& format) const {
    return temp_ / ("drive" + std::to_string(drive) + "." + format.extension);
  }
  const fs::path& root() const { return temp_.path(); }

 private:
  Images() {
    if (!images::can_make_fat_images() || !images::can_convert_images())
      why_not = "mkfs.vfat, mtools or qemu-img is missing";
    else if (platform::disk_image::program_in_path(platform::disk_image::kKernelProgram).empty() ||
             platform::disk_image::program_in_path(platform::disk_image::kDaemonProgram).empty())
      why_not = "linux.uml or qemu-storage-daemon is missing";
    if (!why_not.empty())
      return;
    for (int drive = 0; drive < 2; ++drive) {
      tools::demo_drive::DemoDriveOptions options = tools::demo_drive::windows98();
      options.large = drive == 1;
      tools::demo_drive::make_demo_drive(folder(drive), options);
      images::FatImageLayout layout;
      // The large drive holds 778 MB, most of it in sparse files.
      layout.kilobytes = drive == 1 ? 1536 * 1024 : 64 * 1024;
      const fs::path raw = temp_ / ("raw" + std::to_string(drive));
      images::make_fat_image(folder(drive), raw, layout);
      batch_run(folder(drive));
      for (const Format& format : kFormats) {
        images::convert_image(raw, image(drive, format), format.qemu_format);
        batch_run(image(drive, format));
      }
    }
  }
  platform::TempFolder temp_;
};

bool skipped(benchmark::State& state) {
  if (Images::get().why_not.empty())
    return false;
  state.SkipWithError(("no runs on images here: " + Images::get().why_not).c_str());
  return true;
}

void BM_ImageStart(benchmark::State& state) {
  if (skipped(state))
    return;
  const Format& format = kFormats[state.range(0)];
  const fs::path image = Images::get().image(0, format);
  double best_start = 1e9;
  for (auto _ : state) {
    const Clock::time_point begun = Clock::now();
    int errors = -1;
    const pid_t front_end =
        start({kBuild + "/ombrelix-command", "/C", "ver"}, image.string(), &errors);
    char byte = 0;
    while (::read(errors, &byte, 1) == 1 && byte != '\n') {
    }
    best_start = std::min(best_start, ms_since(begun));
    char rest[256];
    while (::read(errors, rest, sizeof rest) > 0) {
    }
    ::close(errors);
    if (wait_for(front_end) != 0)
      state.SkipWithError("ver did not run on the image");
  }
  state.counters["start_ms"] = best_start;
  state.SetLabel(format.extension);
}
BENCHMARK(BM_ImageStart)
    ->DenseRange(0, 4)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ImageBatchRun(benchmark::State& state) {
  if (skipped(state))
    return;
  const Format& format = kFormats[state.range(1)];
  const fs::path image = Images::get().image(static_cast<int>(state.range(0)), format);
  for (auto _ : state) {
    if (batch_run(image) != 0)
      state.SkipWithError("the run on the image did not end with status 0");
  }
  state.SetLabel(std::string(state.range(0) == 1 ? "large " : "demo ") + format.extension);
}
BENCHMARK(BM_ImageBatchRun)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FolderBatchRun(benchmark::State& state) {
  if (skipped(state))
    return;
  const fs::path folder = Images::get().folder(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (batch_run(folder) != 0)
      state.SkipWithError("the run on the folder did not end with status 0");
  }
  state.SetLabel(state.range(0) == 1 ? "large" : "demo");
}
BENCHMARK(BM_FolderBatchRun)
    ->DenseRange(0, 1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ImagesAtOnce(benchmark::State& state) {
  if (skipped(state))
    return;
  const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  std::vector<fs::path> copies;
  for (unsigned i = 0; i < count; ++i) {
    copies.push_back(Images::get().root() / ("copy" + std::to_string(i) + ".img"));
    fs::copy_file(Images::get().image(0, kFormats[0]), copies.back(),
                  fs::copy_options::overwrite_existing);
  }
  for (auto _ : state) {
    std::vector<pid_t> runs;
    for (const fs::path& copy : copies)
      runs.push_back(start({kBuild + "/ombrelix", "--batch"}, copy.string()));
    for (const pid_t run : runs) {
      if (wait_for(run) > 1)
        state.SkipWithError("a run on one of the images failed");
    }
  }
  state.counters["runs"] = count;
  state.counters["per_run_ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  for (const fs::path& copy : copies)
    fs::remove(copy);
}
BENCHMARK(BM_ImagesAtOnce)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ombrelix::bench
