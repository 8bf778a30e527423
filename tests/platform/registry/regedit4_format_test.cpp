#include "platform/registry/regedit4_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace ombrelix::platform::registry {
namespace {

std::string value_line(std::string_view name, std::uint32_t type, std::string_view data) {
  std::string out;
  append_value_line(out, name, type, data);
  return out;
}

std::string bytes_0_to(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) {
    bytes.push_back(static_cast<char>(i));
  }
  return bytes;
}

TEST(Regedit4FormatTest, WritesEachValueForm) {
  using namespace std::string_literals;
  const struct {
    std::string name;
    std::uint32_t type;
    std::string data;
    std::string line;
  } cases[] = {
      {"ProductName", 1, "Microsoft Windows 98", "\"ProductName\"=\"Microsoft Windows 98\"\r\n"},
      {"", 1, "default text", "@=\"default text\"\r\n"},
      {"", 1, "", "@=\"\"\r\n"},
      {"Quote\"And\\Backslash", 1, "C:\\WINDOWS \"x\"",
       "\"Quote\\\"And\\\\Backslash\"=\"C:\\\\WINDOWS \\\"x\\\"\"\r\n"},
      // A string ends at its first NUL, as a C string would for the registry editor.
      {"Stored", 1, "ab\0cd"s, "\"Stored\"=\"ab\"\r\n"},
      {"Terminated", 1, "ab\0"s, "\"Terminated\"=\"ab\"\r\n"},
      {"Ansi", 1, "caf\xE9", "\"Ansi\"=\"caf\xE9\"\r\n"},
      {"SetupFlags", 4, "\x04\x01\0\0"s, "\"SetupFlags\"=dword:00000104\r\n"},
      {"All", 4, "\xff\xff\xff\xff", "\"All\"=dword:ffffffff\r\n"},
      {"Short", 4, "\x01\x02", "\"Short\"=hex(4):01,02\r\n"},
      {"Empty", 4, "", "\"Empty\"=hex(4):\r\n"},
      {"B", 3, "\x01\x02", "\"B\"=hex:01,02\r\n"},
      {"NoBytes", 3, "", "\"NoBytes\"=hex:\r\n"},
      {"Path", 2, "%windir%\0"s, "\"Path\"=hex(2):25,77,69,6e,64,69,72,25,00\r\n"},
      {"Multi", 7, "a\0\0"s, "\"Multi\"=hex(7):61,00,00\r\n"},
      {"None", 0, "\xAB", "\"None\"=hex(0):ab\r\n"},
      {"Big", 500, "\x01", "\"Big\"=hex(1f4):01\r\n"},
      {"BigEndian", 5, "\x00\x00\x00\x01"s, "\"BigEndian\"=hex(5):00,00,00,01\r\n"},
      // A byte below 32 before the end of a string would break its line or end the text:
      // the stored bytes go out as hex(1), NUL and all.
      {"Note", 1,
       "a\x1a"
       "b\0"s,
       "\"Note\"=hex(1):61,1a,62,00\r\n"},
      {"Split", 1, "a\r\nb", "\"Split\"=hex(1):61,0d,0a,62\r\n"},
      {"Tab", 1, "\t", "\"Tab\"=hex(1):09\r\n"},
      {"", 1, "\n", "@=hex(1):0a\r\n"},
      // After the NUL nothing is shown, so nothing there needs the hex form.
      {"Tail", 1, "ab\0\r\n"s, "\"Tail\"=\"ab\"\r\n"},
      {"Space", 1, " ~\x7f", "\"Space\"=\" ~\x7f\"\r\n"},
      // Names have no hex form: their bytes below 32 show as "?".
      {"Cut\r\n\"Forged\"=\x1a", 4, "\x01\0\0\0"s, "\"Cut??\\\"Forged\\\"=?\"=dword:00000001\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value_line(c.name, c.type, c.data), c.line) << c.name;
  }
}

// Splits at CR LF; the last (empty) piece after the final line end is dropped.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size());
  return lines;
}

TEST(Regedit4FormatTest, WrapsHexOnceTheLineReaches77) {
  const struct {
    std::string name;
    std::size_t bytes;
    std::vector<std::size_t> bytes_per_line;
  } cases[] = {
      // "Security"=hex: is 15 characters: 21 bytes make 78, then the "\" (79 columns).
      {"Security", 30, {21, 9}},
      {"Security", 21, {21}},
      {"Security", 22, {21, 1}},
      // "B"=hex: is 8 characters: 23 bytes reach 77; continuation lines hold 25 bytes.
      {"B", 100, {23, 25, 25, 25, 2}},
      {"B", 23, {23}},
      {"", 80, {24, 25, 25, 6}},  // @=hex: is 6 characters
      {"LicensingInfo", 40, {19, 21}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = lines_of(value_line(c.name, 3, bytes_0_to(c.bytes)));
    ASSERT_EQ(lines.size(), c.bytes_per_line.size()) << c.name << " " << c.bytes;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const bool last = i + 1 == lines.size();
      const std::string& line = lines[i];
      const std::size_t hex_start = i == 0 ? line.find(':') + 1 : 2;
      if (i > 0) {
        EXPECT_EQ(line.substr(0, 2), "  ");
      }
      const std::size_t count = (line.size() - hex_start + (last ? 1 : 0)) / 3;
      EXPECT_EQ(count, c.bytes_per_line[i]) << c.name << " line " << i << ": " << line;
      EXPECT_EQ(line.back(),
                last ? static_cast<char>("0123456789abcdef"[(c.bytes - 1) % 16]) : '\\');
      EXPECT_LE(line.size(), 80u);
      byte += count;
    }
    EXPECT_EQ(byte, c.bytes);
  }
  EXPECT_EQ(value_line("LicensingInfo", 3, bytes_0_to(40)),
            "\"LicensingInfo\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,\\\r\n"
            "  13,14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27\r\n");
}

// The value line written the plain way, one byte and one test at a time: the reference the
// formatter, which writes whole runs into room made beforehand, is held to.
namespace reference {

bool is_control(char c) {
  return static_cast<unsigned char>(c) < 0x20;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"')
      out.push_back('\\');
    out.push_back(is_control(c) ? '?' : c);
  }
  return out + "\"";
}

std::string hex_number(std::uint32_t number, int min_digits) {
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789abcdef"[number & 0xF]);
    number >>= 4;
  } while (number != 0 || digits.size() < static_cast<std::size_t>(min_digits));
  return digits;
}

std::string value_line(std::string_view name, std::uint32_t type, std::string_view data) {
  std::string line = name.empty() ? "@" : quoted(name);
  line += "=";
  const std::string_view text = data.substr(0, data.find('\0'));
  if (type == 1 && std::none_of(text.begin(), text.end(), is_control)) {
    line += quoted(text);
  } else if (type == 4 && data.size() == 4) {
    std::uint32_t number = 0;
    for (int i = 3; i >= 0; --i)
      number = (number << 8) | static_cast<unsigned char>(data[i]);
    line += "dword:" + hex_number(number, 8);
  } else {
    line += type == 3 ? "hex:" : "hex(" + hex_number(type, 1) + "):";
    std::size_t length = line.size();
    for (std::size_t i = 0; i < data.size(); ++i) {
      line += hex_number(static_cast<unsigned char>(data[i]), 2);
      if (i + 1 == data.size())
        break;
      line += ",";
      length += 3;
      if (length >= 77) {
        line += "\\\r\n  ";
        length = 2;
      }
    }
  }
  return line + "\r\n";
}

}  // namespace reference

// Names and data drawn from the bytes that matter: plain text, the two escaped ones, control
// bytes, NULs and bytes above 127; names long enough to pass the wrap column on their own.
TEST(Regedit4FormatTest, WritesWhatThePlainWayWrites) {
  std::mt19937 random(1998);
  const std::string bytes_that_matter =
      std::string("aZ09 ~\\\"\r\n\t\x1a\x01\x1f\x7f\xe9\xff") + '\0';
  const auto text_of = [&](std::size_t most) {
    std::string text(random() % (most + 1), ' ');
    for (char& c : text)
      c = random() % 4 == 0 ? static_cast<char>(random())
                            : bytes_that_matter[random() % bytes_that_matter.size()];
    return text;
  };
  const std::uint32_t types[] = {0, 1, 1, 1, 2, 3, 3, 4, 4, 7, 0x1f4};
  for (int i = 0; i < 20000; ++i) {
    const std::string name = text_of(i % 3 == 0 ? 90 : 12);
    const std::uint32_t type = types[random() % std::size(types)];
    const std::string data = text_of(i % 5 == 0 ? 200 : 8);
    ASSERT_EQ(value_line(name, type, data), reference::value_line(name, type, data))
        << "case " << i;
    std::string key;
    append_key_lines(key, name);
    std::string shown = name;
    std::replace_if(shown.begin(), shown.end(), reference::is_control, '?');
    ASSERT_EQ(key, "\r\n[" + shown + "]\r\n") << "case " << i;
  }
}

TEST(Regedit4FormatTest, KeyLinesStartWithAnEmptyLine) {
  std::string out;
  append_key_lines(out, "HKEY_LOCAL_MACHINE\\SOFTWARE");
  EXPECT_EQ(out, "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n");
  out.clear();
  append_key_lines(out, "HKEY_LOCAL_MACHINE\\Hid\x1a\r\n[Den]");
  EXPECT_EQ(out, "\r\n[HKEY_LOCAL_MACHINE\\Hid???[Den]]\r\n");
}

}  // namespace
}  // namespace ombrelix::platform::registry
