#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

// File permissions do not bind the superuser, and CI runs the tests as root. A test of what
// they refuse runs its steps in a child process as the user nobody, who is made the owner of
// the test's folder and everything in it first, so that owner permissions mean for nobody
// what they mean for an ordinary user. Failures are reported by the child as they happen.
namespace ombrelix::testing {

// Runs `steps` as they are when the test is not run by root; as root, in the child as nobody.
// Whether every check in them passed; nullopt where root cannot become nobody (no such user,
// or a container that does not map it), for the caller to skip.
inline std::optional<bool> passes_without_superuser_rights(const std::filesystem::path& folder,
                                                           const std::function<void()>& steps) {
  if (::geteuid() != 0) {
    steps();
    return !::testing::Test::HasFailure();
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr)
    return std::nullopt;
  constexpr int kCannotBecomeNobody = 3;
  const pid_t child = ::fork();
  if (child == 0) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
      (void)::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid);
    if (::lchown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0 ||
        ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
        ::setuid(nobody->pw_uid) != 0) {
      std::_Exit(kCannotBecomeNobody);
    }
    steps();
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child)
    return std::nullopt;
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotBecomeNobody)
    return std::nullopt;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace ombrelix::testing
