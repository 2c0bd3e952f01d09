// Damaged copies of a real slot file: a load refuses each before anything of
// the running game is reset, the log names the file, and the slot menus show
// the slot as damaged rather than empty or loadable.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/window/main_window.h"
#include "platform/base/local_heap.h"
#include "platform/base/text_codec.h"
#include "plib/compress.h"
#include "save_fixture.h"
#include "script/host/script_vars.h"
#include "support/log_lines.h"
#include "system/save/save_game.h"
#include "system/save/slot_file.h"
#include "system/save/slot_menu.h"

namespace damaged_slot_test {

constexpr int32_t kSavedSlot = 7;
constexpr int32_t kDamagedSlot = 8;  // its file is save009.dat

uint32_t u32_at(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

std::string with_u32(std::string bytes, size_t at, uint32_t v) {
  std::memcpy(bytes.data() + at, &v, 4);
  return bytes;
}

// The slot file's contents, inflated; and contents compressed again into a
// well-formed file, so that only the damage done to them shows.
std::string unpack(const std::string& file) {
  uint32_t size = 0;
  local_block_t<uint8_t> contents(static_cast<uint8_t*>(DecompressBuffer(file.data(), file.size(), &size)));
  return contents ? std::string(reinterpret_cast<const char*>(contents.get()), size) : std::string();
}
std::string pack(const std::string& contents) {
  uint32_t total = 0;
  local_block_t<uint8_t> file(static_cast<uint8_t*>(
      CompressBuffer(-1, contents.data(), static_cast<uint32_t>(contents.size()), &total)));
  return file ? std::string(reinterpret_cast<const char*>(file.get()), total) : std::string();
}

class DamagedSlot : public SaveFixture {
 protected:
  void SetUp() override {
    SaveFixture::SetUp();
    LocalScriptVars().clear();
    SaveSystemHooks().load_script_data = [](const uint8_t* data, size_t size, bool) -> size_t {
      return ReadScriptVarBlock(LocalScriptVars(), data, size) ? size : 0;
    };
    RegisterMainWindowResources();
    menu_ = platform::win32::LoadMenuById(kMainMenuResource);
    ASSERT_NE(menu_, nullptr);
  }
  void TearDown() override {
    DestroyMenu(menu_);
    LocalScriptVars().clear();
    SaveFixture::TearDown();
  }
  std::string menu_label(UINT id) {
    char text[1100] = {};
    GetMenuStringA(menu_, id, text, sizeof text, MF_BYCOMMAND);
    return platform::cp932_to_utf8(text);
  }
  // A save point's record with a few kilobytes of game data, written by
  // SaveGameData into the saved slot.
  void save() {
    game_data.assign({'G', 'A', 'M', 'E'});
    for (uint32_t i = 0; i < 4000; ++i) game_data.push_back(static_cast<uint8_t>((i * 2654435761u) >> 27));
    SetScriptVar("Gold", 120);
    ASSERT_EQ(SaveScriptData("saved", "scene2", false, false, false, 0), kSaveDone);
    SetField(PendingSaveRecord().header.script, "trial");  // no script runs here
    ASSERT_EQ(SaveGameData(static_cast<uint32_t>(kSaveCommandBase + kSavedSlot), false, true), kSaveDone);
  }
  HMENU menu_ = nullptr;
};

TEST_F(DamagedSlot, ALoadRefusesItAndLeavesTheGameAlone) {
  save();
  const std::string good = read("save008.dat");
  const std::string contents = unpack(good);
  ASSERT_GT(contents.size(), 4000u);
  const uint32_t packed = u32_at(good, 8);
  const uint32_t unpacked = u32_at(good, 4);
  ASSERT_EQ(unpacked, contents.size());
  const uint32_t data_size = u32_at(contents, 208);
  const size_t resume_at = 212 + data_size;
  const uint32_t resume_size = u32_at(contents, resume_at);
  ASSERT_GT(resume_size, 0u) << "the replay record is part of the save";
  std::string flipped = good;
  for (size_t i = 12 + packed / 2; i < 12 + packed / 2 + 6; ++i) flipped[i] = static_cast<char>(flipped[i] ^ 0xFF);

  struct case_t {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const case_t cases[] = {
      {"packed size halved", with_u32(good, 8, packed / 2), "compressed data damaged"},
      {"packed size doubled", with_u32(good, 8, packed * 2), "cut short"},
      {"stream truncated", good.substr(0, good.size() * 2 / 3), "cut short"},
      {"stream truncated, packed size to match", with_u32(good.substr(0, good.size() - 40), 8, packed - 40),
       "compressed data damaged"},
      {"stream bytes flipped", flipped, "compressed data damaged"},
      {"unpacked size larger than the stream", with_u32(good, 4, unpacked + 100), "recorded"},
      {"unpacked size smaller than the stream", with_u32(good, 4, unpacked - 1), "compressed data damaged"},
      {"unpacked size out of range", with_u32(good, 4, 0xFFFFFFFFu), "compressed data damaged"},
      {"unpacked size below a header", with_u32(good, 4, 100), "less than a header"},
      {"data array one byte short", pack(with_u32(contents, 208, data_size + 4 + resume_size + 1)), "data array of"},
      {"data array length out of range", pack(with_u32(contents, 208, 0xFFFFFF00u)), "data array of"},
      {"resume block short", pack(with_u32(contents, resume_at, resume_size + 1)), "resume block of"},
      {"total length out of range", pack(with_u32(contents, 0, 0xFFFFFFFFu)), "gives a length of"},
      {"contents cut inside the data array", pack(with_u32(contents.substr(0, 1000), 0, 1000)), "data array of"},
      {"contents shorter than a header", pack(contents.substr(0, 150)), "less than a header"},
  };

  SetScriptVar("Gold", 777);  // the running game differs from the save
  ScanSaveSlots(true);
  const std::vector<uint8_t> record_before = AssembleSlotFile(PendingSaveRecord());
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    scoped_home_t::write_file(file("save009.dat"), c.bytes);
    ScanSaveSlots(true);
    EXPECT_TRUE(IsDamagedSlot(save_slot_table()[kDamagedSlot])) << "the scan";
    // The table says the slot is fine (as when the file was damaged after the
    // scan): the load finds out and the table follows.
    save_slot_table()[kDamagedSlot] = save_slot_table()[kSavedSlot];
    boxes.clear();
    test_support::log_lines_t log;

    EXPECT_EQ(LoadGameData(kLoadCommandBase + kDamagedSlot, true), kSaveUnreadable);
    EXPECT_EQ(log.count("saveload:LoadGameData: error. "), 1u);
    EXPECT_EQ(log.count("save009.dat: "), 1u);
    EXPECT_EQ(log.count(c.reason), 1u) << c.reason;
    ASSERT_EQ(boxes.size(), 1u) << "the warning of an unreadable slot";
    EXPECT_EQ(boxes[0].text, "");
    EXPECT_EQ(platform::cp932_to_utf8(boxes[0].caption), "警告！");

    EXPECT_EQ(resets, 0);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(loaded_game_data.empty());
    EXPECT_EQ(GetScriptVar("Gold"), 777);
    EXPECT_EQ(AssembleSlotFile(PendingSaveRecord()), record_before);
    EXPECT_EQ(AutoSlotState().last_loaded, -2) << "no load happened";

    EXPECT_TRUE(IsDamagedSlot(save_slot_table()[kDamagedSlot])) << "after the refused load";
    UpdateSlotMenu(GetSubMenu(menu_, 0));
    EXPECT_EQ(menu_label(UINT{kLoadCommandBase + kDamagedSlot}), "データ破損");
    EXPECT_TRUE(GetMenuState(menu_, UINT{kLoadCommandBase + kDamagedSlot}, MF_BYCOMMAND) & MF_GRAYED);
  }

  // The undamaged file loads, so the damage above is what was refused.
  scoped_home_t::write_file(file("save009.dat"), good);
  ScanSaveSlots(true);
  EXPECT_TRUE(save_slot_table()[kDamagedSlot].used);
  EXPECT_EQ(LoadGameData(kLoadCommandBase + kDamagedSlot, false), kSaveDone);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(GetScriptVar("Gold"), 120);
  EXPECT_EQ(loaded_game_data, game_data);
}

// A slot whose file went away is empty after a failed load, not damaged.
TEST_F(DamagedSlot, AMissingFileLeavesTheSlotEmpty) {
  save();
  ScanSaveSlots(true);
  ASSERT_TRUE(save_slot_table()[kSavedSlot].used);
  std::filesystem::remove(file("save008.dat"));
  test_support::log_lines_t log;
  EXPECT_EQ(LoadGameData(kLoadCommandBase + kSavedSlot, false), kSaveUnreadable);
  EXPECT_EQ(log.count("save008.dat: cannot be read"), 1u);
  EXPECT_FALSE(save_slot_table()[kSavedSlot].used);
  EXPECT_FALSE(IsDamagedSlot(save_slot_table()[kSavedSlot]));
  EXPECT_EQ(resets, 0);
}

}  // namespace damaged_slot_test
