#pragma once

// A second reading of a hive through libcreg, written as the same REGEDIT4 key and value
// lines as the export, for oracle tests and the benchmark. Header-only so that only the
// programs that link libcreg (tests, bench) compile it.

#include <libcreg.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/registry/regedit4_format.h"

namespace ombrelix::tools::creg {

class LibcregFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace libcreg_detail {

inline void check(int result, libcreg_error_t*& error, const char* call) {
  if (result == 1) {
    return;
  }
  std::string text = call;
  if (error != nullptr) {
    char buffer[512] = {};
    libcreg_error_backtrace_sprint(error, buffer, sizeof buffer);
    text += ": ";
    text += buffer;
    libcreg_error_free(&error);
  } else {
    text += ": nothing found";
  }
  throw LibcregFailure(text);
}

inline std::string key_name(libcreg_key_t* key, libcreg_error_t*& error) {
  std::size_t size = 0;
  check(libcreg_key_get_name_size(key, &size, &error), error, "key_get_name_size");
  if (size == 0) {
    return {};
  }
  std::string name(size, '\0');
  check(libcreg_key_get_name(key, reinterpret_cast<std::uint8_t*>(name.data()), size, &error),
        error, "key_get_name");
  return name;
}

inline void append_values(std::string& out, libcreg_key_t* key, libcreg_error_t*& error) {
  int count = 0;
  check(libcreg_key_get_number_of_values(key, &count, &error), error, "get_number_of_values");
  std::string name;
  std::string data;
  for (int i = 0; i < count; ++i) {
    libcreg_value_t* value = nullptr;
    check(libcreg_key_get_value_by_index(key, i, &value, &error), error, "get_value_by_index");
    std::size_t size = 0;
    std::uint32_t type = 0;
    check(libcreg_value_get_name_size(value, &size, &error), error, "value_get_name_size");
    name.assign(size, '\0');
    if (size > 0) {
      check(
          libcreg_value_get_name(value, reinterpret_cast<std::uint8_t*>(name.data()), size, &error),
          error, "value_get_name");
    }
    check(libcreg_value_get_value_type(value, &type, &error), error, "get_value_type");
    check(libcreg_value_get_value_data_size(value, &size, &error), error, "get_value_data_size");
    data.assign(size, '\0');
    if (size > 0) {
      check(libcreg_value_get_value_data(value, reinterpret_cast<std::uint8_t*>(data.data()), size,
                                         &error),
            error, "get_value_data");
    }
    libcreg_value_free(&value, &error);
    platform::registry::append_value_line(out, name, type, data);
  }
}

}  // namespace libcreg_detail

// The key and value lines of one hive, root named root_name. Throws LibcregFailure with
// libcreg's backtrace when it refuses the file, when it finds no root key, or when a key
// comes round twice (libcreg itself does not notice child loops). Do not give it hives with
// sibling loops: libcreg then eats memory for many seconds before it fails.
inline std::string libcreg_export_lines(const std::filesystem::path& hive,
                                        std::string_view root_name) {
  using namespace libcreg_detail;
  libcreg_error_t* error = nullptr;
  libcreg_file_t* file = nullptr;
  check(libcreg_file_initialize(&file, &error), error, "file_initialize");
  struct Pending {
    libcreg_key_t* key;
    std::string path;
  };
  std::vector<Pending> pending;
  auto release = [&] {
    for (Pending& p : pending) {
      libcreg_key_free(&p.key, nullptr);
    }
    libcreg_file_close(file, nullptr);
    libcreg_file_free(&file, nullptr);
  };
  std::string out;
  try {
    check(libcreg_file_open(file, hive.c_str(), libcreg_get_access_flags_read(), &error), error,
          "file_open");
    libcreg_key_t* root = nullptr;
    check(libcreg_file_get_root_key(file, &root, &error), error, "get_root_key");
    pending.push_back({root, std::string(root_name)});
    std::unordered_set<off64_t> seen;
    while (!pending.empty()) {
      Pending current = std::move(pending.back());
      pending.pop_back();
      off64_t offset = 0;
      libcreg_key_get_offset(current.key, &offset, nullptr);
      if (!seen.insert(offset).second) {
        libcreg_key_free(&current.key, nullptr);
        throw LibcregFailure("key reached twice: " + current.path);
      }
      platform::registry::append_key_lines(out, current.path);
      int subkeys = 0;
      try {
        append_values(out, current.key, error);
        check(libcreg_key_get_number_of_sub_keys(current.key, &subkeys, &error), error,
              "get_number_of_sub_keys");
        const std::size_t first = pending.size();
        for (int i = 0; i < subkeys; ++i) {
          libcreg_key_t* sub = nullptr;
          check(libcreg_key_get_sub_key_by_index(current.key, i, &sub, &error), error,
                "get_sub_key_by_index");
          pending.push_back({sub, current.path + "\\" + key_name(sub, error)});
        }
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
      } catch (...) {
        libcreg_key_free(&current.key, nullptr);
        throw;
      }
      libcreg_key_free(&current.key, nullptr);
    }
  } catch (...) {
    release();
    throw;
  }
  release();
  return out;
}

}  // namespace ombrelix::tools::creg
