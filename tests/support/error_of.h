#pragma once

#include <functional>

#include "platform/error.h"

namespace ombrelix::platform {

// The error number `action` raises, or 0 when it raises none.
inline int error_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.number();
  }
  return 0;
}

}  // namespace ombrelix::platform
