/*
 * Works out which Windows version a Wine prefix presents and words it the way ver does. Up to
 * three lookups run in turn, each reading values from one of the prefix's registry files and
 * giving either a set of version numbers or nothing. The first that gives one decides, and a fixed
 * default ends the chain. Small readers in between turn raw registry values into text or numbers,
 * and one formatter words the result, whichever source it came from.
 */
#include "platform/command/wine_version_text.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/command/version_text.h"
#include "platform/registry/creg_layout.h"
#include "platform/registry/wine_registry_file.h"
#include "platform/registry/wine_value_lookup.h"

namespace ombrelix::platform::command {
namespace {

using registry::WineValue;

struct Version {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned build = 0;
  // Picks the wording in ver_text. The numbers alone could not: Windows 95 and NT 4.0 are both
  // 4.0.
  bool windows9x = false;
};

// Wine 8's version names and the numbers it reports for each (build numbers of Windows 9x
// without the version in their upper word).
struct NamedVersion {
  std::u16string_view name;
  Version version;
};
constexpr NamedVersion kWineVersions[] = {
    {u"win20", {2, 0, 0}},         {u"win30", {3, 0, 0}},           {u"win31", {3, 10, 0}},
    {u"win95", {4, 0, 950, true}}, {u"win98", {4, 10, 2222, true}}, {u"winme", {4, 90, 3000, true}},
    {u"nt351", {3, 51, 1057}},     {u"nt40", {4, 0, 1381}},         {u"win2000", {5, 0, 2195}},
    {u"win2k", {5, 0, 2195}},      {u"nt2k", {5, 0, 2195}},         {u"nt2000", {5, 0, 2195}},
    {u"winxp", {5, 1, 2600}},      {u"winxp64", {5, 2, 3790}},      {u"win2003", {5, 2, 3790}},
    {u"win2k3", {5, 2, 3790}},     {u"vista", {6, 0, 6002}},        {u"winvista", {6, 0, 6002}},
    {u"win2008", {6, 0, 6002}},    {u"win2k8", {6, 0, 6002}},       {u"win2008r2", {6, 1, 7601}},
    {u"win2k8r2", {6, 1, 7601}},   {u"win7", {6, 1, 7601}},         {u"win8", {6, 2, 9200}},
    {u"win81", {6, 3, 9600}},      {u"win10", {10, 0, 18362}},
};
constexpr Version kWineDefault = {6, 1, 7601};

// A missing value reads as empty text, which matches no version name and holds no number, so
// callers need no check of their own.
std::u16string text_of(const std::optional<WineValue>& value) {
  if (!value)
    return {};
  if (value->is_text)
    return value->text;
  // A string value Wine could not write as text (no final NUL, say): its UTF-16 bytes.
  std::u16string text = registry::utf16_of_bytes(value->bytes);
  // Cuts at the first NUL. Without one, find gives npos, and min keeps the present length instead
  // of asking resize for a huge one.
  text.resize(std::min(text.find(u'\0'), text.size()));
  return text;
}

std::optional<std::uint32_t> dword_of(const std::optional<WineValue>& value) {
  if (!value || value->type != registry::creg::kTypeDword || value->bytes.size() != 4)
    return std::nullopt;
  std::uint32_t number = 0;
  // The bytes are little-endian, so the last goes in first: 0A 00 00 00 gives 10. The unsigned
  // cast keeps a byte of 80 or more from spreading its sign over the higher bits.
  for (int i = 3; i >= 0; --i)
    number = number << 8 | static_cast<unsigned char>(value->bytes[static_cast<std::size_t>(i)]);
  return number;
}

// The number at the start of the text, as Wine reads it: leading digits, 0 for none.
unsigned leading_number(std::u16string_view& text) {
  unsigned number = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    number = number * 10 + static_cast<unsigned>(text[i] - u'0');
  // The caller's view moves past the digits, so dotted_version finds the period, if there is one,
  // at its front.
  text.remove_prefix(i);
  return number;
}

// "a.b.c": its numbers, one after each period.
std::optional<Version> dotted_version(std::u16string_view text) {
  Version version;
  version.major = leading_number(text);
  if (!text.empty() && text.front() == u'.') {
    text.remove_prefix(1);
    version.minor = leading_number(text);
    if (!text.empty() && text.front() == u'.') {
      text.remove_prefix(1);
      version.build = leading_number(text);
    }
  }
  // Empty text, or text that does not start with a digit, leaves major at 0 and counts as no
  // version. Missing later parts just stay 0: "5.1" gives 5, 1, 0.
  if (version.major == 0)
    return std::nullopt;
  return version;
}

std::optional<Version> named_version(const std::filesystem::path& prefix) {
  const auto values =
      registry::find_wine_values(prefix / "user.reg", u"Software\\Wine", {u"Version"});
  const std::u16string name = text_of(values[0]);
  for (const NamedVersion& known : kWineVersions) {
    if (known.name == name)
      return known.version;
  }
  return std::nullopt;
}

std::optional<Version> nt_registry_version(const std::filesystem::path& prefix) {
  const auto values = registry::find_wine_values(
      prefix / "system.reg", u"Software\\Microsoft\\Windows NT\\CurrentVersion",
      {u"CurrentMajorVersionNumber", u"CurrentMinorVersionNumber", u"CurrentVersion",
       u"CurrentBuildNumber"});
  Version version;
  // The indexes follow the order of the names asked for above; change both together.
  const auto major = dword_of(values[0]);
  const auto minor = dword_of(values[1]);
  // The two numbers count only as a pair. With either missing, or a major of 0, the text
  // CurrentVersion ("6.1") decides instead.
  if (major && minor && *major != 0) {
    version.major = *major;
    version.minor = *minor;
  } else if (const auto dotted = dotted_version(text_of(values[2]))) {
    version.major = dotted->major;
    version.minor = dotted->minor;
  } else {
    return std::nullopt;
  }
  const std::u16string build_text = text_of(values[3]);
  // The view needs the named string behind it, since text_of returns a temporary. A missing build
  // number gives 0 and does not reject the version.
  std::u16string_view build = build_text;
  version.build = leading_number(build);
  return version;
}

std::optional<Version> windows9x_registry_version(const std::filesystem::path& prefix) {
  const auto values = registry::find_wine_values(
      prefix / "system.reg", u"Software\\Microsoft\\Windows\\CurrentVersion", {u"VersionNumber"});
  auto version = dotted_version(text_of(values[0]));
  if (version)
    version->windows9x = true;
  return version;
}

std::string ver_text(const Version& version) {
  if (version.windows9x) {
    // Only the minor number decides here: 0 gives 95, 10 gives 98 and 90 gives Millennium.
    const std::string_view name = version.minor < 10   ? "Windows 95"
                                  : version.minor < 90 ? "Windows 98"
                                                       : "Windows Millennium";
    // Pads the minor number to two digits: 4, 0, 950 becomes "4.00.950", while 10 and 90 stay as
    // they are.
    const std::string minor = (version.minor < 10 ? "0" : "") + std::to_string(version.minor);
    return version_from_values(
        name, std::to_string(version.major) + "." + minor + "." + std::to_string(version.build));
  }
  return "Microsoft Windows [Version " + std::to_string(version.major) + "." +
         std::to_string(version.minor) + "." + std::to_string(version.build) + "]";
}

}  // namespace

std::string wine_version_text(const std::filesystem::path& prefix) {
  if (const auto version = named_version(prefix))
    return ver_text(*version);
  if (const auto version = nt_registry_version(prefix))
    return ver_text(*version);
  if (const auto version = windows9x_registry_version(prefix))
    return ver_text(*version);
  return ver_text(kWineDefault);
}

}  // namespace ombrelix::platform::command
