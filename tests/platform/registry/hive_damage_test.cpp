// Damaged hives are refused with a message that names the file and the fault; none crashes,
// hangs or exports a partial registry.

#include "creg/hive_damage.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "creg/hive_key.h"
#include "creg/hive_writer.h"
#include "platform/registry/hive_image.h"
#include "platform/registry/hive_lines.h"
#include "platform/registry/hive_walk.h"
#include "platform/registry/registry_export.h"

namespace ombrelix::platform::registry {
namespace {

using namespace tools::creg;

constexpr const char* kShownAs = "C:\\WINDOWS\\SYSTEM.DAT";

// Keys in depth-first order: 0 root, 1 SOFTWARE, 2 Microsoft, 3 Windows, 4 CurrentVersion,
// 5 Setup, 6 Enum, 7 Root, 8 System.
HiveKey fixture_tree() {
  // The tests address records and entries by position and count bytes of names and values, so a
  // change to this tree shifts the numbers in the damage table.
  HiveKey root;
  root.key("SOFTWARE\\Microsoft\\Windows\\CurrentVersion")
      .set_string("Version", "Windows 98")
      .set_dword("SetupFlags", 0x104);
  root.key("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup");
  root.key("Enum\\Root").set_binary("Data", std::string(40, '\x11'));
  root.key("System");
  return root;
}

// Reads a little-endian number by starting at its highest byte: 20 01 00 00 gives 0x120. The cast
// keeps bytes from 0x80 up from being sign-extended into the result. Nothing checks bounds, so
// four bytes must exist at the offset.
std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
  std::uint32_t n = 0;
  for (int i = 3; i >= 0; --i) {
    n = (n << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return n;
}

// The file header holds the offset of the first data block at byte 8.
std::size_t first_block(const std::string& hive) {
  return u32_at(hive, 8);
}

// File offset of the n-th key entry of the first data block.
std::size_t entry_at(const std::string& hive, std::size_t n) {
  // Entries follow the block's 32-byte header back to back, and each begins with its own size.
  // Entry 2 is therefore found by adding the sizes of entries 0 and 1. The walk trusts those
  // sizes, so offsets must be taken before an entry's size is damaged.
  std::size_t at = first_block(hive) + 32;
  for (; n > 0; --n) {
    at += u32_at(hive, at);
  }
  return at;
}

std::string hex(std::size_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%zX", n);
  return text;
}

std::string record(std::size_t key) {
  return "key record at " + hex(key_record_offset(key));
}

// A fault can surface while the image is loaded or while its lines are written out, so both steps
// run here.
std::string export_lines(std::string bytes) {
  const HiveImage hive = HiveImage::from_bytes(std::move(bytes), kShownAs);
  std::string out;
  append_hive_lines(out, hive, "HKEY_LOCAL_MACHINE");
  return out;
}

// Turns the outcome into text that can be compared. Only HiveError counts as a refusal; another
// exception passes through and fails the test.
std::string refusal(std::string bytes) {
  try {
    export_lines(std::move(bytes));
  } catch (const HiveError& e) {
    return e.what();
  }
  return "(accepted)";
}

// A record reached twice is reported as a loop, even when two parents merely share it, as records
// 7 and 4 share record 5.
TEST(HiveDamageTest, RefusesEachFaultWithItsOwnMessage) {
  const std::string good = build_hive(fixture_tree());
  ASSERT_EQ(refusal(good), "(accepted)");
  // Links count from the key tree's start at 0x20, not from the start of the file, so the area's
  // size is measured from there to the first data block.
  const std::size_t key_area = first_block(good) - 0x20;
  // link_key takes the number of the target record, while set_key_link stores a raw offset and so
  // can point anywhere. For the value offsets, entry 3 is CurrentVersion: 20 header bytes and a
  // 14-letter name put its first value at 34. Version takes 12 + 7 + 10 bytes and SetupFlags 12 +
  // 10 + 4, so a claimed third value would begin at 34 + 29 + 26 = 89.
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
    std::string fault;
  } cases[] = {
      {"sibling to itself", [](std::string& h) { link_key(h, 8, KeyLink::next_sibling, 8); },
       record(8) + " closes a loop"},
      {"ring through the top level",
       [](std::string& h) { link_key(h, 8, KeyLink::next_sibling, 1); },
       record(8) + " closes a loop"},
      {"child to itself", [](std::string& h) { link_key(h, 5, KeyLink::first_child, 5); },
       record(5) + " closes a loop"},
      {"child to an ancestor", [](std::string& h) { link_key(h, 5, KeyLink::first_child, 1); },
       record(5) + " closes a loop"},
      {"two keys share a record", [](std::string& h) { link_key(h, 7, KeyLink::first_child, 5); },
       record(7) + " closes a loop"},
      {"sibling beyond the key area",
       [](std::string& h) { set_key_link(h, 3, KeyLink::next_sibling, 0x100000); },
       record(3) + " links outside the key area"},
      {"child into the key tree's header",
       [](std::string& h) { set_key_link(h, 3, KeyLink::first_child, 0x10); },
       record(3) + " links outside the key area"},
      {"child to the last 27 bytes",
       [&](std::string& h) {
         // Only 24 bytes remain from this offset, and a record needs 28, so a check of the start
         // alone would let the read run four bytes too far.
         set_key_link(h, 3, KeyLink::first_child, static_cast<std::uint32_t>(key_area - 24));
       },
       record(3) + " links outside the key area"},
      {"misaligned sibling",
       [](std::string& h) {
         // Two bytes past the start of record 6: still inside the key area, so that the alignment
         // is the only fault.
         set_key_link(h, 1, KeyLink::next_sibling,
                      static_cast<std::uint32_t>(key_record_offset(6) - 0x20 + 2));
       },
       record(1) + " has a misaligned link"},
      {"key id with no entry", [](std::string& h) { put_u16_at(h, key_record_offset(6) + 24, 77); },
       record(6) + " has no key entry"},
      {"block number with no block",
       [](std::string& h) { put_u16_at(h, key_record_offset(6) + 26, 3); },
       record(6) + " has no key entry"},
      {"root link outside", [](std::string& h) { put_u32_at(h, 0x28, 0x7FFFFFF0); },
       "the key tree's root lies outside it"},
      {"no key tree", [](std::string& h) { h[0x23] = 'X'; }, "no key tree at 0x20"},
      {"first block beyond the file", [](std::string& h) { put_u32_at(h, 8, 0x7FFFFFFF); },
       "the file ends inside its key tree"},
      {"block count too high", [](std::string& h) { put_u16_at(h, 16, 5); },
       "header says 5 data blocks, file has 1"},
      {"bytes after the last block", [](std::string& h) { h.append(64, 'x'); },
       "no data block at " + hex(good.size())},
      {"block signature", [](std::string& h) { h[first_block(h)] = 'X'; },
       "no data block at " + hex(first_block(good))},
      {"block size 0", [](std::string& h) { put_u32_at(h, first_block(h) + 4, 0); },
       "data block at " + hex(first_block(good)) + " has a bad size"},
      {"entry size 0", [](std::string& h) { put_u32_at(h, entry_at(h, 1), 0); },
       "key entry at " + hex(entry_at(good, 1)) + " has a bad size"},
      {"entry beyond its block", [](std::string& h) { put_u32_at(h, entry_at(h, 1), 0x10000); },
       "key entry at " + hex(entry_at(good, 1)) + " runs past its data block"},
      {"name longer than its entry", [](std::string& h) { put_u16_at(h, entry_at(h, 1) + 12, 60); },
       "key entry at " + hex(entry_at(good, 1)) + " is too short for its name"},
      {"value data longer than its entry",
       [](std::string& h) { put_u16_at(h, entry_at(h, 3) + 20 + 14 + 10, 5000); },
       "value at " + hex(entry_at(good, 3) + 20 + 14) + " runs past its key entry"},
      {"more values than the entry holds",
       [](std::string& h) { put_u16_at(h, entry_at(h, 3) + 14, 3); },
       "value at " + hex(entry_at(good, 3) + 20 + 14 + 12 + 7 + 10 + 12 + 10 + 4) +
           " runs past its key entry"},
  };
  for (const auto& c : cases) {
    std::string hive = good;
    c.damage(hive);
    // The whole message is compared, so a fault caught by a different check than the intended one
    // also fails.
    EXPECT_EQ(refusal(hive), std::string(kShownAs) + " is damaged: " + c.fault) << c.what;
  }
}

TEST(HiveDamageTest, RefusesFilesThatAreNoHive) {
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {"", " is not a registry file"},
      {"CREH" + std::string(60, '\0'), " is not a registry file"},
      {"CREG", " is damaged: the file ends inside its header"},
      {"CREG" + std::string(28, '\0'), " is damaged: the file ends before its key tree"},
  };
  // The last two cases differ by length: 4 bytes stop inside the header, while 4 + 28 = 32 bytes
  // complete it and end at 0x20, where the key tree should begin.
  for (const auto& c : cases) {
    EXPECT_EQ(refusal(c.bytes), kShownAs + c.message) << c.bytes.size();
  }
}

TEST(HiveDamageTest, RefusesEveryCutShortCopy) {
  // Both layouts are cut, since spare key space and block padding change what lies at a given cut.
  for (const bool windows_layout : {true, false}) {
    HiveLayout layout;
    layout.spare_key_area = windows_layout;
    layout.pad_blocks = windows_layout;
    layout.keys_per_block = 3;  // several blocks, so cuts fall between blocks too
    const std::string good = build_hive(fixture_tree(), layout);
    ASSERT_EQ(refusal(good), "(accepted)");
    // Runs through each length from 0 to one byte short of the whole; a copy that was accepted
    // would give "(accepted)" and fail the prefix check.
    for (std::size_t size = 0; size < good.size(); ++size) {
      const std::string message = refusal(truncated(good, size));
      ASSERT_TRUE(message.starts_with(kShownAs)) << size << ": " << message;
    }
  }
}

TEST(HiveDamageTest, SurvivesRandomCorruption) {
  const std::string good = build_hive(fixture_tree());
  // The fixed seed makes each run damage the same bytes, so a failure can be repeated.
  std::mt19937 random(20261222);
  for (int run = 0; run < 3000; ++run) {
    std::string hive = good;
    const int bytes = 1 + static_cast<int>(random() % 16);
    // Half the runs aim at the headers and key records, where damage matters most.
    const std::size_t span = run % 2 == 0 ? 0x40 + 28 * 9 : hive.size();
    // The even runs draw from the first 64 + 28 * 9 = 316 bytes, where 9 is the fixture's key
    // count. Positions may repeat, so fewer bytes than drawn may change.
    for (int i = 0; i < bytes; ++i) {
      hive[random() % span] = static_cast<char>(random());
    }
    // Damage may go unnoticed, for instance inside value data, so acceptance passes as well; a
    // refusal must still name the file.
    try {
      export_lines(hive);
    } catch (const HiveError& e) {
      ASSERT_TRUE(std::string(e.what()).starts_with(kShownAs)) << e.what();
    }
  }
}

TEST(HiveDamageTest, WalksVeryDeepTreesWithoutRecursion) {
  // A chain 200,000 keys deep, made by relinking a flat hive: key i's only child is key i+1.
  constexpr std::size_t kDepth = 200000;
  HiveKey root;
  for (std::size_t i = 0; i < kDepth; ++i) {
    root.add_key("k");
  }
  std::string bytes = build_hive(root);
  // Record 0 already has key 1 as its first child, so the relinking starts at 1 and ends with key
  // 199,999 pointing to key 200,000.
  for (std::size_t i = 1; i < kDepth; ++i) {
    link_key(bytes, i, KeyLink::first_child, i + 1);
    // The flat hive made key i+1 a sibling of key i. Left in place, that link would reach the same
    // record a second time and the hive would be refused as a loop.
    set_key_link(bytes, i, KeyLink::next_sibling, kNoLink);
  }
  const HiveImage hive = HiveImage::from_bytes(bytes, kShownAs);
  std::size_t keys = 0;
  std::size_t deepest = 0;
  walk_keys(hive, [&](std::size_t depth, const KeyRecord&) {
    ++keys;
    deepest = std::max(deepest, depth);
  });
  // The root is visited too, at depth 0, which gives 200,001 keys but a greatest depth of 200,000.
  EXPECT_EQ(keys, kDepth + 1);
  EXPECT_EQ(deepest, kDepth);
}

}  // namespace
}  // namespace ombrelix::platform::registry
