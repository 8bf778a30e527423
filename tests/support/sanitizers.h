#pragma once

// What the build with AddressSanitizer and UndefinedBehaviorSanitizer (make test-sanitizers)
// takes away, for the few tests that cannot hold there: each skips with one of these reasons.
namespace ombrelix::testing {

#ifdef OMBRELIX_SANITIZE
inline constexpr bool kUnderSanitizers = true;
#else
inline constexpr bool kUnderSanitizers = false;
#endif

// AddressSanitizer reserves terabytes of address space for its shadow memory and keeps freed
// memory in quarantine: under a limit on the address space a program cannot start, and its
// peak memory says nothing of the program's own.
inline constexpr const char* kNoMemoryBoundsUnderSanitizers =
    "an address space limit or a peak memory bound means nothing under AddressSanitizer";

// UndefinedBehaviorSanitizer tests that an object's memory is readable through a pipe before it
// checks its type: with no file handle left it reports every object it checks as invalid.
inline constexpr const char* kNoHandleExhaustionUnderSanitizers =
    "UndefinedBehaviorSanitizer needs a free file handle for its type checks";

// A process of user-mode-linux has no room at the addresses AddressSanitizer's shadow memory
// must take, so the sanitized programs cannot run inside its kernel.
inline constexpr const char* kNoUserModeKernelUnderSanitizers =
    "AddressSanitizer's shadow memory does not fit in a process of user-mode-linux";

}  // namespace ombrelix::testing
