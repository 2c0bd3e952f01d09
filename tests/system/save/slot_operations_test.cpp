/*
 * Copies, swaps and deletes save slots and checks that a slot's data file, thumbnail and table
 * entry stay in step. The tests fill slots through make_slot, run an operation, then read the
 * files and the table back. The fault tests set file_steps to zero and fail_at_step to a step
 * number right before the operation. The last test replaces the copy_file hook, so CopyFileRetry
 * meets scripted error codes there.
 */
#include "system/save/slot_operations.h"

#include <gtest/gtest.h>

#include "save_fixture.h"
#include "system/save/slot_file.h"
#include "system/save/slot_thumbnail.h"

namespace slot_operations_test {

// A small bitmap file: headers of 54 bytes and four pixels.
std::vector<uint8_t> bitmap() {
  std::vector<uint8_t> b(54 + 16, 0);
  b[0] = 'B';
  b[1] = 'M';
  b[10] = 54;
  b[14] = 40;
  b[28] = 32;
  for (size_t i = 54; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i);
  return b;
}

class SlotOperations : public SaveFixture {
 protected:
  // Fills all three parts of a slot, because state() compares all three. The ASSERT leaves only
  // this function, so the calling test carries on after a failed write.
  void make_slot(int32_t slot, const char* title) {
    SaveRecord record;
    record.header.marker = kSlotMarker;
    SetField(record.header.title, title);
    ASSERT_TRUE(WriteSlotFile(SlotFilePath(slot).c_str(), record, false));
    const std::vector<uint8_t> picture = InsertThumbnailRecord(bitmap(), slot, false, title);
    scoped_home_t::write_file(file(name(slot, ".bmp")), std::string(picture.begin(), picture.end()));
    save_slot_table()[slot].used = 1;
    SetField(save_slot_table()[slot].header.title, title);
  }
  static std::string name(int32_t slot, const char* extension) {
    char text[32];
    // File numbers start at one: slot 4 is save005, slot 100 is save101.
    std::snprintf(text, sizeof text, "save%03d%s", slot + 1, extension);
    return text;
  }
  // The slot's file, thumbnail and entry title as one comparable value.
  std::string state(int32_t slot) {
    return read(name(slot, ".dat")) + "|" + read(name(slot, ".bmp")) + "|" +
           std::string(FieldText(save_slot_table()[slot].header.title)) + "|" +
           std::to_string(save_slot_table()[slot].used);
  }
  std::string thumbnail_text(int32_t slot) {
    const std::string bytes = read(name(slot, ".bmp"));
    thumbnail_contents_t contents;
    // Extraction checks the slot the record was stamped for, so a thumbnail belonging to another
    // slot reads as "rejected" instead of its text.
    if (!ExtractThumbnailRecord({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, slot,
                                contents))
      return "rejected";
    return contents.text;
  }
};

TEST_F(SlotOperations, CopyRestampsTheThumbnailAndRefusesWrongSlots) {
  make_slot(1, "one");
  EXPECT_TRUE(CopySaveSlot(4, 1));
  EXPECT_EQ(read(name(4, ".dat")), read(name(1, ".dat")));
  EXPECT_EQ(thumbnail_text(4), "one") << "restamped for its new slot";
  EXPECT_EQ(FieldText(save_slot_table()[4].header.title), "one");
  EXPECT_FALSE(exists("save112.body.bak") || exists("save112.snap.bak") || exists("save112.snap.wrk"));

  // A thumbnail copied without restamping is rejected.
  std::filesystem::copy_file(file(name(1, ".bmp")), file(name(6, ".bmp")));
  EXPECT_EQ(thumbnail_text(6), "rejected");

  EXPECT_FALSE(CopySaveSlot(5, 2)) << "from an empty slot";
  EXPECT_FALSE(CopySaveSlot(100, 1)) << "onto an automatic slot";
  save_slot_table()[110].used = 1;
  EXPECT_FALSE(CopySaveSlot(5, 110)) << "from the interrupt slot";
  file_steps = 0;
  EXPECT_TRUE(CopySaveSlot(1, 1));
  EXPECT_EQ(file_steps, 0) << "onto itself touches no file";
}

TEST_F(SlotOperations, AFailureAtAnyStepLeavesBothSlotsWhole) {
  // Each pass makes a later step fail, until the step number exceeds the steps taken. If a full
  // copy takes five steps, pass 6 runs without a fault and ends the loop. Both slots are rebuilt
  // every time, since an earlier pass may have overwritten slot 2.
  for (int step = 1;; ++step) {
    make_slot(1, "one");
    make_slot(2, "two");
    const std::string one = state(1), two = state(2);
    file_steps = 0;
    fail_at_step = step;
    const bool copied = CopySaveSlot(2, 1);
    fail_at_step = -1;
    // Read right after the call, so it counts the copy's own steps and not those of the next
    // make_slot.
    const int steps = file_steps;
    EXPECT_EQ(state(1), one) << "step " << step;
    // Success is accepted even when a step failed, provided the data files match; a reported
    // failure needs slot 2 unchanged in all its parts.
    if (copied) {
      EXPECT_EQ(read(name(2, ".dat")), read(name(1, ".dat"))) << "step " << step;
    } else {
      EXPECT_EQ(state(2), two) << "copy failing at step " << step;
    }
    if (step > steps) break;
  }
  for (int step = 1;; ++step) {
    make_slot(1, "one");
    make_slot(2, "two");
    const std::string one = state(1), two = state(2);
    file_steps = 0;
    fail_at_step = step;
    const bool swapped = SwapSaveSlots(1, 2);
    fail_at_step = -1;
    const int steps = file_steps;
    if (swapped) {
      // The texts prove the restamping too: a picture swapped without it would read "rejected".
      EXPECT_EQ(thumbnail_text(1), "two") << "step " << step;
      EXPECT_EQ(thumbnail_text(2), "one") << "step " << step;
    } else {
      EXPECT_EQ(state(1), one) << "swap failing at step " << step;
      EXPECT_EQ(state(2), two) << "swap failing at step " << step;
    }
    if (step > steps) break;
  }
}

TEST_F(SlotOperations, SwapWithAnEmptySlotMovesTheSave) {
  make_slot(3, "three");
  const std::string body = read(name(3, ".dat"));
  EXPECT_TRUE(SwapSaveSlots(3, 8));
  EXPECT_EQ(read(name(8, ".dat")), body);
  EXPECT_EQ(thumbnail_text(8), "three");
  EXPECT_FALSE(exists(name(3, ".dat")) || exists(name(3, ".bmp"))) << "the other slot is left empty";
  EXPECT_TRUE(save_slot_table()[8].used);
  EXPECT_FALSE(save_slot_table()[3].used);
  // The swap above emptied slot 3, so neither side holds a save.
  EXPECT_FALSE(SwapSaveSlots(3, 4)) << "both empty";
}

TEST_F(SlotOperations, DeleteTakesFileAndThumbnail) {
  make_slot(9, "nine");
  EXPECT_TRUE(DeleteSaveSlot(9));
  EXPECT_FALSE(exists(name(9, ".dat")) || exists(name(9, ".bmp")));
  EXPECT_FALSE(save_slot_table()[9].used);
  EXPECT_FALSE(DeleteSaveSlot(100));
  make_slot(9, "nine");
  file_steps = 0;
  fail_at_step = 1;
  EXPECT_FALSE(DeleteSaveSlot(9));
  EXPECT_TRUE(save_slot_table()[9].used);
}

TEST_F(SlotOperations, RetriesOnlySharingErrors) {
  int calls = 0;
  SaveSystemHooks().copy_file = [&](const wchar_t*, const wchar_t*) -> DWORD {
    ++calls;
    // Calls 1 and 2 return 32 and call 3 returns 0, hence the three calls expected below.
    return calls < 3 ? 32 /* sharing violation */ : 0;
  };
  EXPECT_EQ(CopyFileRetry(L"a", L"b"), 0u);
  EXPECT_EQ(calls, 3);
  calls = 0;
  SaveSystemHooks().copy_file = [&](const wchar_t*, const wchar_t*) -> DWORD { return ++calls, 32; };
  EXPECT_EQ(CopyFileRetry(L"a", L"b"), 32u);
  // A sharing error that does not clear is handed back after ten tries.
  EXPECT_EQ(calls, 10);
  // The hook still answers 32, so the 3 (path not found) comes from CopyFileRetry itself.
  EXPECT_EQ(CopyFileRetry(L"", L"b"), 3u);
}

}  // namespace
