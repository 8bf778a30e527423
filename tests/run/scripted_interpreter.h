#pragma once

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_runner.h"
#include "platform/drive.h"

// A small stand-in for the command interpreter, enough for whole runs in the screen tests:
// dir, copy, md, del, rename, ver and the registry export, each on drive C:. What the
// system prints for its version and exports for its registry are set by the test.
namespace ombrelix::testing {

class ScriptedInterpreter : public platform::CommandRunner {
 public:
  explicit ScriptedInterpreter(const platform::Drive& drive) : drive_(drive) {}

  void run(std::string_view command_line, const platform::LineSink& screen) override {
    lines.emplace_back(command_line);
    std::vector<std::string> words;
    std::istringstream split{std::string(command_line)};
    for (std::string word; split >> word;)
      words.push_back(word);
    const std::string& verb = words.at(0);
    if (verb == "md") {
      std::filesystem::create_directory(drive_.resolve(words.at(1)));
    } else if (verb == "dir") {
      write_file(words.at(3), listing(drive_.resolve(words.at(1))));
    } else if (verb == "copy") {
      std::error_code failed;
      std::filesystem::copy_file(drive_.resolve(words.at(1)), drive_.resolve(words.at(2)),
                                 std::filesystem::copy_options::overwrite_existing, failed);
    } else if (verb == "del") {
      if (!std::filesystem::remove(drive_.resolve(words.at(1))))
        screen("File not found");
    } else if (verb == "rename") {
      const auto from = drive_.resolve(words.at(1));
      std::error_code failed;
      std::filesystem::rename(from, from.parent_path() / words.at(2), failed);
    } else if (verb == "ver") {
      write_file(words.at(2), "\r\n" + version_line + "\r\n\r\n");
    } else if (verb == "start") {
      write_file(words.at(4), registry_export);
    }
  }

  std::vector<std::string> lines;
  std::string version_line = "Windows 98 [Version 4.10.2222]";
  std::string registry_export =
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\"Owner\"=\"Ombrelix\"\r\n\r\n";

 private:
  // Writes through redirection: a folder that does not exist leaves nothing written.
  void write_file(std::string_view dos_path, const std::string& text) const {
    const auto path = drive_.resolve(dos_path);
    if (!std::filesystem::is_directory(path.parent_path()))
      return;
    std::ofstream(path, std::ios::binary) << text;
  }

  // The columns the directory comparison reads: name in 1-8, extension in 10-12, size
  // within 14-27.
  static std::string listing(const std::filesystem::path& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (!entry.is_regular_file())
        continue;
      std::string stem = entry.path().stem().string();
      std::string extension = entry.path().extension().string();
      if (!extension.empty())
        extension.erase(0, 1);
      for (auto* part : {&stem, &extension}) {
        std::transform(part->begin(), part->end(), part->begin(),
                       [](unsigned char c) { return std::toupper(c); });
      }
      char line[64];
      std::snprintf(line, sizeof line, "%-8.8s %-3.3s %14ju  12-22-26  4:32p\r\n", stem.c_str(),
                    extension.c_str(), static_cast<std::uintmax_t>(entry.file_size()));
      entries.emplace_back(line);
    }
    std::sort(entries.begin(), entries.end());
    std::string text = "\r\n Volume in drive C has no label\r\n\r\n";
    for (const auto& entry : entries)
      text += entry;
    return text + "\r\n";
  }

  const platform::Drive& drive_;
};

}  // namespace ombrelix::testing
