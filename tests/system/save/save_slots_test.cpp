/*
 * Checks how slots are found: by command id, by scanning the save folder and by choosing the next
 * automatic slot. ScanSaveSlots fills the global table from the files, telling empty, damaged and
 * used slots apart, and NextAutoSlot moves through the ten automatic slots using the table's times
 * and the state in AutoSlotState. Some tests write real files and scan them, others set table and
 * state by hand. The table is held by reference, so a later scan shows through it.
 */
#include "system/save/save_slots.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>

#include "save_fixture.h"
#include "support/log_lines.h"
#include "system/save/slot_file.h"

namespace save_slots_test {

using SaveSlots = SaveFixture;

// Writes the file alone and leaves the slot table as it is, so an entry appears after a scan and
// not before. Unmarked files get marker 0, which keeps a well-formed file from counting as a save.
void write_slot(int32_t slot, const char* title, bool marked = true) {
  SaveRecord record;
  record.header.marker = marked ? kSlotMarker : 0;
  SetField(record.header.title, title);
  record.data = {1, 2, 3};
  ASSERT_TRUE(WriteSlotFile(SlotFilePath(slot).c_str(), record, false));
}

TEST_F(SaveSlots, CommandIdsMapToSlots) {
  // Both id ranges cover slots 0 to 110: saving takes 40400 to 40510 and loading 40200 to 40310.
  // Ids just outside give -1, and a save id is not accepted as a load id.
  EXPECT_EQ(SaveCommandToSlot(40400), 0);
  EXPECT_EQ(SaveCommandToSlot(40510), 110);
  EXPECT_EQ(SaveCommandToSlot(40511), -1);
  EXPECT_EQ(SaveCommandToSlot(40399), -1);
  EXPECT_EQ(LoadCommandToSlot(40310), 110);
  EXPECT_EQ(LoadCommandToSlot(40200), 0);
  EXPECT_EQ(LoadCommandToSlot(40400), -1);
}

TEST_F(SaveSlots, ScanTakesMarkedFilesAndLeavesDamagedOnesOnDisk) {
  write_slot(0, "first");
  write_slot(5, "unmarked", false);
  scoped_home_t::write_file(file("save003.dat"), "not a slot file");
  scoped_home_t::write_file(file("save004.dat"), "");
  write_slot(110, "interrupt");
  ScanSaveSlots(true);
  const save_slot_table_t& table = save_slot_table();
  EXPECT_TRUE(table[0].used);
  EXPECT_EQ(FieldText(table[0].header.title), "first");
  EXPECT_NE(platform::filetime_value(table[0].time), 0u) << "the file's time";
  EXPECT_TRUE(table[110].used);
  // Slot 1 has no file, 2 and 3 hold unreadable ones and 5 lacks the marker; all of them end up
  // unused.
  for (int32_t slot : {1, 2, 3, 5}) {
    EXPECT_FALSE(table[slot].used) << slot;
    EXPECT_EQ(table[slot].header.total_size, 0u) << "an empty slot is all zero";
  }
  EXPECT_TRUE(exists("save003.dat") && exists("save004.dat") && exists("save006.dat")) << "files are kept";

  // Without force the table is kept until the next forced scan.
  write_slot(1, "later");
  ScanSaveSlots(false);
  EXPECT_FALSE(table[1].used);
  ScanSaveSlots(true);
  EXPECT_TRUE(table[1].used);
}

// A file that is there but holds no readable save marks its slot damaged,
// and the log names the file and why; a missing file is simply empty.
TEST_F(SaveSlots, DamagedFilesAreMarkedAndLogged) {
  write_slot(7, "whole");
  const std::string whole = read("save008.dat");
  ASSERT_GT(whole.size(), 40u);
  // A long save, so that its stream outlasts the header by far.
  SaveRecord big;
  big.header.marker = kSlotMarker;
  // The product stays below 160 million for 20000 steps, so it fits an int before the shift and
  // the cast.
  for (int i = 0; i < 20000; ++i) big.data.push_back(static_cast<uint8_t>(i * 7919 >> 3));
  ASSERT_TRUE(WriteSlotFile(SlotFilePath(8).c_str(), big, false));
  std::string damaged_tail = read("save009.dat");
  ASSERT_GT(damaged_tail.size(), 400u);
  // Overwrites 100 bytes in the middle of the stream and keeps the file's length, so the length
  // checks pass and the damage shows up while unpacking.
  damaged_tail.replace(damaged_tail.size() - 200, 100, std::string(100, '\xFF'));
  std::string recorded_size = whole;
  // Byte 4 is the lowest byte of the size in the compressed header, so the stream itself is intact
  // and just the recorded figure disagrees.
  recorded_size[4] = static_cast<char>(recorded_size[4] + 1);  // the unpacked size, one more
  struct case_t {
    int32_t slot;
    std::string bytes;
    const char* reason;
  };
  // Each reason text is unique to one check, which is why the log must hold it exactly once.
  const case_t cases[] = {
      {1, whole.substr(0, whole.size() / 2), "cut short"},
      {2, "not a slot file", "no \"ZF\""},
      {3, "", "shorter than the compressed header"},
      {4, damaged_tail, "compressed data"},
      {5, recorded_size, "recorded"},
  };
  for (const case_t& c : cases) {
    char name[32];
    std::snprintf(name, sizeof name, "save%03d.dat", c.slot + 1);
    scoped_home_t::write_file(file(name), c.bytes);
  }
  write_slot(6, "unmarked", false);
  test_support::log_lines_t log;
  ScanSaveSlots(true);
  const save_slot_table_t& table = save_slot_table();
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_FALSE(table[c.slot].used);
    EXPECT_TRUE(IsDamagedSlot(table[c.slot]));
    char name[32];
    std::snprintf(name, sizeof name, "save%03d.dat: ", c.slot + 1);
    // Five damaged files plus the unmarked one in slot 6 make six error lines; the missing file of
    // slot 0 adds none.
    EXPECT_EQ(log.count(std::string("saveload:ScanSaveSlots: error. ")), std::size(cases) + 1);
    EXPECT_EQ(log.count(name), 1u);
    EXPECT_EQ(log.count(c.reason), 1u);
  }
  EXPECT_TRUE(IsDamagedSlot(table[6])) << "a file without the save marker";
  EXPECT_EQ(log.count("save007.dat: holds no save"), 1u);
  EXPECT_TRUE(table[7].used && table[8].used);
  EXPECT_FALSE(IsDamagedSlot(table[0])) << "no file: empty, not damaged";
  EXPECT_FALSE(IsDamagedSlot(table[7]));

  // A save written over a damaged slot mends it; deleting it leaves it empty.
  SetField(PendingSaveRecord().header.title, "mended");
  PendingSaveRecord().header.marker = kSlotMarker;
  // 40401 is slot 1, the file cut in half above, and the last flag overwrites it without a
  // question.
  EXPECT_EQ(SaveGameData(40401, false, true), kSaveDone);
  EXPECT_TRUE(table[1].used);
  EXPECT_FALSE(IsDamagedSlot(table[1]));
}

TEST_F(SaveSlots, TheNewestAutomaticSlotAndTheNextOne) {
  // No automatic save: the first goes to 100, the eleventh again to 100.
  ScanSaveSlots(true);
  std::vector<int32_t> order;
  // NextAutoSlot remembers its choice, so eleven calls in a row step through 100 to 109 and wrap
  // around, although nothing is saved in between.
  for (int i = 0; i < 11; ++i) order.push_back(NextAutoSlot());
  EXPECT_EQ(order.front(), 100);
  EXPECT_EQ(order[9], 109);
  EXPECT_EQ(order.back(), 100);

  // 100 and 102 with equal times, 101 older: the current slot is 100.
  save_slot_table_t& table = save_slot_table();
  AutoSlotState().scanned = true;
  const FILETIME newer = platform::make_filetime(2000), older = platform::make_filetime(1000);
  table[100].used = table[101].used = table[102].used = 1;
  table[100].time = table[102].time = newer;
  table[101].time = older;
  EXPECT_EQ(FindNewestAutoSlot(), 100);
  // The next slot is the one after the newest, used or not: 101 is taken although it holds a save.
  EXPECT_EQ(NextAutoSlot(), 101);

  // A later slot with the newest time alone wins.
  table[104].used = 1;
  table[104].time = platform::make_filetime(3000);
  EXPECT_EQ(FindNewestAutoSlot(), 104);
}

TEST_F(SaveSlots, AnAutomaticSaveWithinOneSecondOfLoadingReusesTheSlot) {
  AutoSlotState().scanned = true;
  AutoSlotState().current = 103;
  AutoSlotState().last_loaded = 103;
  AutoSlotState().last_load_time = now;
  now += 0.5;
  EXPECT_EQ(NextAutoSlot(), 103);
  // Now 1.1 seconds after the load. The time counts from the load and not from the previous call,
  // or these 0.6 seconds would still reuse slot 103.
  now += 0.6;
  EXPECT_EQ(NextAutoSlot(), 104);
  // The loaded slot is forgotten once the second has passed.
  EXPECT_EQ(AutoSlotState().last_loaded, -1);
}

}  // namespace save_slots_test
