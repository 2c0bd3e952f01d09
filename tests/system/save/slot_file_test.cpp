/*
 * Pins down the bytes of a slot file and how damage in them is refused. AssembleSlotFile lays a
 * record out as a fixed header, a data array and a resume block, each of the last two led by its
 * length, and ParseSlotFile reverses that; WriteSlotFile and ReadSlotFile add compression and the
 * disk. The tests patch single lengths in an assembled buffer and compare the reason given, so the
 * offsets here depend on the sizes in sample_record.
 */
#include "system/save/slot_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/base/local_heap.h"
#include "plib/compress.h"
#include "save_fixture.h"

namespace slot_file_test {

// The 7 data bytes and 12 resume bytes fix the offsets used below; changing either size moves the
// resume length or the total.
SaveRecord sample_record() {
  SaveRecord record;
  record.header.marker = kSlotMarker;
  record.header.product_version = 0x01020003;
  SetField(record.header.product, kSlotProductId);
  SetField(record.header.title, "title");
  SetField(record.header.script, "trial");
  SetField(record.header.label, "scene2");
  record.data = {'S', 'C', 'R', ' ', 9, 8, 7};
  record.resume = {1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
  return record;
}

// Lowest byte first, as the file stores its numbers: 235 becomes EB 00 00 00.
std::vector<uint8_t> u32(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

using SlotFile = SaveFixture;

TEST_F(SlotFile, WritesTheLayoutAndReadsItBackByteForByte) {
  const SaveRecord record = sample_record();
  const std::vector<uint8_t> contents = AssembleSlotFile(record);
  // 208 header bytes and two 4-byte lengths make 216. The data length sits at 208, data at 212,
  // the resume length at 219 and the resume block at 223, ending at 235.
  ASSERT_EQ(contents.size(), 216u + 7 + 12);
  EXPECT_EQ(std::vector<uint8_t>(contents.begin(), contents.begin() + 4), u32(235)) << "total length";
  EXPECT_EQ(std::vector<uint8_t>(contents.begin() + 4, contents.begin() + 12),
            (std::vector<uint8_t>{5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  // The string stops at the first zero byte, so this also needs the field to be terminated.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(contents.data()) + 16), "ostrawen_9");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(contents.data()) + 144), "trial");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(contents.data()) + 176), "scene2");
  EXPECT_EQ(std::vector<uint8_t>(contents.begin() + 208, contents.begin() + 212), u32(7));
  EXPECT_EQ(std::vector<uint8_t>(contents.begin() + 219, contents.begin() + 223), u32(12));

  const std::wstring path = SlotFilePath(4);
  ASSERT_TRUE(WriteSlotFile(path.c_str(), record, true));
  const std::string stored = read("save005.dat");
  ASSERT_GE(stored.size(), 12u);
  // The length is given because the literal holds a zero byte that would end it early.
  EXPECT_EQ(stored.substr(0, 4), std::string("ZF\x01\x00", 4));

  SaveRecord back;
  ASSERT_TRUE(ReadSlotFile(path.c_str(), back));
  EXPECT_EQ(back.header.title, record.header.title);
  EXPECT_EQ(back.data, record.data);
  EXPECT_EQ(back.resume, record.resume);
  EXPECT_EQ(back.header.total_size, 235u);
  // Written again, the contents are the same bytes.
  SaveRecord again = back;
  EXPECT_EQ(AssembleSlotFile(again), contents);
}

// The format has no checksum: its lengths are what shows damage, and a
// length that does not agree with the bytes refuses the whole file.
TEST_F(SlotFile, LengthsThatDoNotFitRefuseTheFile) {
  std::vector<uint8_t> contents = AssembleSlotFile(sample_record());
  struct case_t {
    const char* name;
    size_t offset;
    // From 212 on there are 235 - 212 = 23 bytes, so a data length of 24 is one too many; from 223
    // on there are 12, so 13 is. The resume length 0xFFFFFFFF added to 223 would wrap to 222 in 32
    // bits and seem to fit.
    uint32_t value;
    const char* reason;
  } cases[] = {
      {"data length past the end", 208, 0xFFFFFFF0u, "data array of 4294967280 bytes past the end"},
      {"data length one past the end", 208, 7 + 4 + 12 + 1, "data array of 24 bytes past the end (23 there)"},
      {"resume length past the end", 219, 13, "resume block of 13 bytes past the end (12 there)"},
      {"resume length that wraps in 32 bits", 219, 0xFFFFFFFFu, "resume block of 4294967295 bytes"},
      {"total length short", 0, 234, "its header gives a length of 234 bytes, 235 unpacked"},
      {"total length long", 0, 236, "its header gives a length of 236 bytes"},
  };
  for (const case_t& c : cases) {
    std::vector<uint8_t> damaged = contents;
    const std::vector<uint8_t> v = u32(c.value);
    std::copy(v.begin(), v.end(), damaged.begin() + static_cast<ptrdiff_t>(c.offset));
    SaveRecord record;
    // Filled beforehand, so the check below shows that a refused file also empties the caller's
    // record.
    record.data = {1};
    std::string reason;
    EXPECT_FALSE(ParseSlotFile(damaged, record, &reason)) << c.name;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    EXPECT_TRUE(record.data.empty() && record.resume.empty()) << c.name;
  }
  // Version 1 has no resume block: its length is not read.
  std::vector<uint8_t> old = contents;
  old[4] = 1;
  // With version 5 this length was refused above, so success here proves it is not looked at.
  std::copy_n(u32(0xFFFFFFFFu).begin(), 4, old.begin() + 219);
  SaveRecord record;
  ASSERT_TRUE(ParseSlotFile(old, record));
  EXPECT_EQ(record.data, sample_record().data);
  EXPECT_TRUE(record.resume.empty());
  // Contents that end right after the data array have an empty resume block.
  std::vector<uint8_t> no_resume(contents.begin(), contents.begin() + 219);
  // The total must be lowered along with the cut, or the length check would refuse the contents
  // first.
  std::copy_n(u32(219).begin(), 4, no_resume.begin());
  ASSERT_TRUE(ParseSlotFile(no_resume, record));
  EXPECT_EQ(record.data, sample_record().data);
  EXPECT_TRUE(record.resume.empty());
  // A header cut short is no slot file.
  std::string reason;
  // The header takes 208 bytes, so 207 is the longest input that must still fail as too short.
  EXPECT_FALSE(ParseSlotFile(std::span(contents).first(207), record, &reason));
  EXPECT_EQ(reason, "unpacks to 207 bytes, less than a header");
}

TEST_F(SlotFile, UnreadableFilesGiveFalse) {
  const std::wstring path = SlotFilePath(0);
  SaveRecord record;
  EXPECT_FALSE(ReadSlotFile(path.c_str(), record)) << "missing";
  scoped_home_t::write_file(file("save001.dat"), "ZF\x01");
  EXPECT_FALSE(ReadSlotFile(path.c_str(), record)) << "shorter than the compressed header";
  // The 12-byte header is consistent, with a packed size of 4 for the four letters of "junk", so
  // the failure comes from unpacking. The explicit 16 keeps the zero bytes in the string.
  scoped_home_t::write_file(file("save001.dat"),
                            std::string("ZF\x01\x00\x10\x00\x00\x00\x04\x00\x00\x00junk", 16));
  EXPECT_FALSE(ReadSlotFile(path.c_str(), record)) << "damaged deflate data";
}

}  // namespace
