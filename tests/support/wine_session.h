#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ombrelix::testing {

// Wine, run on a prefix of its own: a fresh 64-bit prefix in a temporary folder, made once
// for the whole test program (making one takes seconds), with HOME, WINEPREFIX and the
// debug output kept private. The prefix is set to Windows 98, as its users set theirs.
// Every Wine process has ended and the folder is gone when the program ends.
class WineSession {
 public:
  // The session of this test program; nullptr when Wine is not installed or could not
  // make a prefix, with the reason in `why_not`.
  static WineSession* shared(std::string& why_not);

  const std::filesystem::path& prefix() const { return prefix_; }
  std::filesystem::path drive_c() const { return prefix_ / "drive_c"; }

  // Runs a program (found on PATH) with Wine's environment and waits for it; its standard
  // output is kept in `output` when one is given, its standard error is dropped. Gives the
  // exit status, or -1 when the program could not be run.
  int run(const std::vector<std::string>& arguments, std::string* output = nullptr) const;
  // wine ARGUMENTS...
  int wine(std::vector<std::string> arguments, std::string* output = nullptr) const;
  // Waits until the wineserver has ended, which is when Wine writes its registry files.
  void wait_for_registry_files() const;
  void end() const;

  WineSession(const WineSession&) = delete;
  WineSession& operator=(const WineSession&) = delete;
  ~WineSession();

 private:
  WineSession() = default;
  bool start(std::string& why_not);

  std::filesystem::path folder_;
  std::filesystem::path prefix_;
};

}  // namespace ombrelix::testing

// Declares `session`, the shared WineSession, or skips the test saying why there is none.
#define OMBRELIX_WINE_OR_SKIP(session)                           \
  ::ombrelix::testing::WineSession* session = nullptr;           \
  do {                                                           \
    std::string why_not;                                         \
    session = ::ombrelix::testing::WineSession::shared(why_not); \
    if (session == nullptr)                                      \
      GTEST_SKIP() << "Skipped, no Wine here: " << why_not;      \
  } while (false)
