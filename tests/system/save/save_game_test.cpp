/*
 * Drives saving and loading from the in-memory record through the slot files and back into the
 * running game. SaveScriptData or PushCampScriptData fills a pending record from the script
 * variables and game data, SaveGameData writes that record to the slot behind a command id, and
 * LoadGameData checks a slot's file before it resets the game and restores it. The tests compare
 * return codes, files on disk, the slot table and the traces left by the fixture's hooks.
 * Variables, pending records and slot table are global state, so the order of calls within a test
 * matters.
 */
#include "system/save/save_game.h"

#include <gtest/gtest.h>

#include "platform/base/text_codec.h"
#include "save_fixture.h"
#include "script/host/script_vars.h"
#include "support/file_size_limit.h"
#include "system/save/save_wiring.h"
#include "system/save/slot_file.h"

namespace save_game_test {

// Script variables are global and outlive a test, so they are cleared on both sides of it. Each
// test starts with Gold at 120, the value that later shows whether a number came from a save or
// from the running game.
class SaveGame : public SaveFixture {
 protected:
  void SetUp() override {
    SaveFixture::SetUp();
    LocalScriptVars().clear();
    SetScriptVar("Gold", 120);
  }
  void TearDown() override {
    LocalScriptVars().clear();
    SaveFixture::TearDown();
  }
  // A save point's record, written into a slot without questions.
  void save_at(int32_t slot, const char* title) {
    // A failed ASSERT returns from this helper and not from the test that called it, so the test
    // goes on with the failure recorded.
    ASSERT_EQ(SaveScriptData(title, "scene2", false, false, false, 0), kSaveDone);
    SetField(PendingSaveRecord().header.script, "trial");  // no script runs here
    // The two flags are "may show boxes" and "overwrite without asking": false and true write even
    // into a used slot and stay silent.
    ASSERT_EQ(SaveGameData(static_cast<uint32_t>(kSaveCommandBase + slot), false, true), kSaveDone);
  }
  std::string utf8(const std::string& cp932) { return platform::cp932_to_utf8(cp932); }
};

TEST_F(SaveGame, TheSavePointRecordHoldsVariablesThenGameData) {
  ASSERT_EQ(SaveScriptData("first", "scene2", false, false, false, 0), kSaveDone);
  // A reference to the live pending record, so the later calls in this test show through it
  // without fetching it again.
  const SaveRecord& record = PendingSaveRecord();
  EXPECT_EQ(record.header.marker, kSlotMarker);
  EXPECT_EQ(FieldText(record.header.label), "scene2");
  ASSERT_EQ(record.chunks.size(), 2u);
  EXPECT_EQ(std::string(record.data.begin(), record.data.begin() + 4), "SCR ");
  // The first chunk starts at offset 0, so its length is also where the variables end; the game
  // data runs from the second chunk's offset to the end of data.
  EXPECT_EQ(std::vector<uint8_t>(record.data.begin() + record.chunks[1].first, record.data.end()), game_data);

  // A title beginning with "*" keeps the old one; without a title only the
  // game data is refreshed and the variables of the save point stay.
  SetScriptVar("Gold", 999);
  ASSERT_EQ(SaveScriptData("*auto", nullptr, false, false, false, 0), kSaveDone);
  EXPECT_EQ(FieldText(record.header.title), "first");
  // This has to be a copy, because the next call rewrites the record that the reference shows.
  const std::vector<uint8_t> variables(record.data.begin(), record.data.begin() + record.chunks[0].second);
  // Five bytes instead of seven: the comparison up to data.end() would fail if the tail of the
  // older, longer block stayed behind.
  game_data = {'G', 'A', 'M', 'E', 9};
  ASSERT_EQ(SaveScriptData(nullptr, nullptr, false, false, false, 0), kSaveDone);
  EXPECT_EQ(std::vector<uint8_t>(record.data.begin(), record.data.begin() + record.chunks[0].second),
            variables);
  EXPECT_EQ(std::vector<uint8_t>(record.data.begin() + record.chunks[1].first, record.data.end()), game_data);
}

TEST_F(SaveGame, TheCampsPushKeepsTheTitleAndWritesNoSlot) {
  ASSERT_EQ(SaveScriptData("first", "scene2", false, false, false, 0), kSaveDone);
  const SaveRecord& record = PendingSaveRecord();
  game_data = {'B', 'T', 'L'};
  ASSERT_EQ(PushCampScriptData("*", "Floor B3"), kSaveDone);
  EXPECT_EQ(FieldText(record.header.title), "first");
  EXPECT_EQ(FieldText(record.header.label), "Floor B3");
  EXPECT_EQ(std::vector<uint8_t>(record.data.begin() + record.chunks[1].first, record.data.end()), game_data);

  game_data = {'C', 'A', 'M', 'P'};
  // With a null title the label argument is dropped as well, while the game data is still
  // replaced.
  ASSERT_EQ(PushCampScriptData(nullptr, "ignored"), kSaveDone);
  EXPECT_EQ(FieldText(record.header.label), "Floor B3");
  EXPECT_EQ(std::vector<uint8_t>(record.data.begin() + record.chunks[1].first, record.data.end()), game_data);
  for (const SaveSlotHeader& entry : save_slot_table()) EXPECT_FALSE(entry.used);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SaveGame, OverwritingAUsedNormalSlotAsksOrDeclines) {
  save_at(3, "old");
  ASSERT_TRUE(save_slot_table()[3].used);
  // File names count from 1 and slots from 0, so slot 3 is save004.dat.
  const std::string before = read("save004.dat");
  ASSERT_EQ(SaveScriptData("new", "scene3", false, false, false, 0), kSaveDone);

  EXPECT_EQ(SaveGameData(kSaveCommandBase + 3, false, false), kSaveDeclined) << "may not ask";
  EXPECT_TRUE(boxes.empty());
  answer = 2;  // IDCANCEL
  EXPECT_EQ(SaveGameData(kSaveCommandBase + 3, true, false), kSaveDeclined);
  ASSERT_EQ(boxes.size(), 1u);
  // The question names the pending title first, then the three-digit file number and the title now
  // in the slot.
  EXPECT_EQ(utf8(boxes[0].text), "   『new』を\r\n004『old』に\r\n上書き保存します。よろしいですか？");
  EXPECT_EQ(utf8(boxes[0].caption), "確認");
  // 0x101 is MB_OKCANCEL with MB_DEFBUTTON2, so Cancel is the preselected button and a hasty Enter
  // overwrites nothing.
  EXPECT_EQ(boxes[0].type, 0x101u);
  EXPECT_EQ(read("save004.dat"), before) << "nothing written";

  answer = 1;
  EXPECT_EQ(SaveGameData(kSaveCommandBase + 3, true, false), kSaveDone);
  // The accepted question is followed by a notice, hence the look at the last box.
  EXPECT_EQ(utf8(boxes.back().text), "ゲームデータを保存しました。");
  EXPECT_EQ(FieldText(save_slot_table()[3].header.title), "new");
  // Automatic slots are never asked about.
  boxes.clear();
  // The entry is marked used by hand, which would bring up the question if this were a normal
  // slot.
  save_slot_table()[100].used = 1;
  EXPECT_EQ(SaveGameData(kSaveCommandBase + 100, true, false), kSaveDone);
  EXPECT_TRUE(boxes.empty());
  // The last slot is 110, so 111 is refused even with both flags set.
  EXPECT_EQ(SaveGameData(kSaveCommandBase + 111, true, true), kSaveNoSlot);
}

TEST_F(SaveGame, AnAutomaticSaveUpdatesTheGlobalFileAndQueuesItsThumbnail) {
  // The third argument makes this an automatic save: the slot is written within this call, with no
  // SaveGameData after it.
  ASSERT_EQ(SaveScriptData("auto", "scene2", true, false, false, 0), kSaveDone);
  EXPECT_TRUE(save_slot_table()[100].used);
  // The global file is byte for byte the automatic slot's file; RestoreMemoryVars later reads its
  // values from there.
  EXPECT_EQ(read("save980.dat"), read("save101.dat"));
  EXPECT_EQ(queued, (std::vector<int32_t>{100}));
  EXPECT_EQ(platform::filetime_value(save_slot_table()[100].time), file_time);
}

TEST_F(SaveGame, AFailedWriteLeavesEntryThumbnailAndGlobalFileAlone) {
  // One slot of each kind: normal, automatic and interrupt.
  for (int32_t slot : {5, 100, 110}) {
    // The slot's file name is taken by a folder: the write cannot succeed.
    std::filesystem::create_directories(file(slot == 5     ? "save006.dat"
                                             : slot == 100 ? "save101.dat"
                                                           : "save111.dat"));
    scoped_home_t::write_file(file("save980.dat"), "global");
    const SaveSlotHeader before = save_slot_table()[slot];
    // The last argument picks the record to fill. 1 fills the interrupt record, which is the one
    // slot 110 is written from; 0 fills the ordinary pending record.
    ASSERT_EQ(SaveScriptData("t", "scene2", false, false, false, slot == 110 ? 1 : 0), kSaveDone);
    EXPECT_EQ(SaveGameData(static_cast<uint32_t>(kSaveCommandBase + slot), true, true), kSaveUnwritable)
        << slot;
    EXPECT_EQ(save_slot_table()[slot].used, before.used) << slot;
    EXPECT_EQ(read("save980.dat"), "global") << slot;
    EXPECT_TRUE(queued.empty()) << slot;
  }
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(utf8(boxes.back().text), "ゲームデータの保存に失敗しました。") << "only the normal slot tells";
  // Boxes were allowed in all three rounds, so a count of one shows that the automatic and
  // interrupt slots fail silently.
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(SaveGame, AWriteTheDiskCannotHoldKeepsThePreviousSave) {
  save_at(7, "saved");
  const std::string previous = read("save008.dat");
  // Game data that does not compress, far larger than the disk can take now.
  uint32_t seed = 7;
  game_data.resize(64 * 1024);
  // The multiplication wraps at 32 bits by design, and the top byte is taken because the low bits
  // of such a generator repeat after short periods. The result hardly compresses, so the 64 KiB
  // stay far above the limit of the previous size plus 1024 bytes.
  for (uint8_t& byte : game_data) byte = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  ASSERT_EQ(SaveScriptData("lost", "scene2", false, false, false, 0), kSaveDone);
  {
    // The record is already filled in memory, so the limit meets nothing but the slot write, and
    // its block ends before the results are checked.
    test_support::file_size_limit_t limit(previous.size() + 1024);
    ASSERT_TRUE(limit.set());
    EXPECT_EQ(SaveGameData(kSaveCommandBase + 7, false, true), kSaveUnwritable);
  }
  EXPECT_EQ(read("save008.dat"), previous);
  SaveRecord record;
  ASSERT_TRUE(ReadSlotFile(SlotFilePath(7).c_str(), record));
  EXPECT_EQ(FieldText(record.header.title), "saved");
  // A replacement file that was begun and not removed would show up here by its extension.
  for (const auto& entry : std::filesystem::directory_iterator(save_folder()))
    EXPECT_EQ(entry.path().extension(), ".dat") << entry.path() << " left behind";
}

TEST_F(SaveGame, LoadingChecksTheSlotBeforeTheGameIsReset) {
  save_at(7, "saved");
  struct case_t {
    const char* name;
    // Each case breaks one thing. The game data is the last 7 bytes of data, so size - 7 is its
    // first byte: 'G' becomes 'X' and the "GAME" check refuses it.
    std::function<void(SaveRecord&)> damage;
  } cases[] = {
      {"script variables", [](SaveRecord& r) { r.data[0] = 'X'; }},
      {"game data", [](SaveRecord& r) { r.data[r.data.size() - 7] = 'X'; }},
      {"script file with a folder", [](SaveRecord& r) { SetField(r.header.script, "..\\..\\evil"); }},
      {"label with a separator", [](SaveRecord& r) { SetField(r.header.label, "a/b"); }},
  };
  for (const case_t& c : cases) {
    SaveRecord record;
    ASSERT_TRUE(ReadSlotFile(SlotFilePath(7).c_str(), record));
    c.damage(record);
    // Slot 7 stays whole and is read anew for each case, so the damages do not add up in slot 8.
    ASSERT_TRUE(WriteSlotFile(SlotFilePath(8).c_str(), record, false));
    resets = 0;
    EXPECT_EQ(LoadGameData(kLoadCommandBase + 8, false), kSaveDataError) << c.name;
    EXPECT_EQ(resets, 0) << c.name << ": the running game is untouched";
  }
  // Slot 12 has no file, which gives a different code from a file that can be read but holds bad
  // contents.
  EXPECT_EQ(LoadGameData(kLoadCommandBase + 12, true), kSaveUnreadable);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "");
  // Load ids start at 40200 for slot 0, so 40100 belongs to no slot.
  EXPECT_EQ(LoadGameData(40100, false), kSaveNoSlot);
}

TEST_F(SaveGame, ALoadRestoresVariablesGameDataAndStartsTheLabel) {
  save_at(7, "saved");
  // Changed after the save, so the 120 expected below can come from nowhere but the file.
  SetScriptVar("Gold", 1);
  SaveSystemHooks().load_script_data = [](const uint8_t* data, size_t size, bool) -> size_t {
    // The hook reports the bytes it consumed, and 0 stands for a block that could not be read.
    return ReadScriptVarBlock(LocalScriptVars(), data, size) ? size : 0;
  };
  now = 500;
  EXPECT_EQ(LoadGameData(kLoadCommandBase + 7, false), kSaveDone);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(GetScriptVar("Gold"), 120);
  EXPECT_EQ(loaded_game_data, game_data);
  // The script name "trial" from the header gains its extension on the way, and the fixture's hook
  // cuts off the folder.
  EXPECT_EQ(started, (std::vector<std::string>{"trial.scb:scene2"}))
      << "no script host: load_init is not called";
  EXPECT_EQ(AutoSlotState().last_loaded, 7);
  EXPECT_EQ(AutoSlotState().last_load_time, 500);

  // A label that does not start is an error, not a success on an empty stack.
  label_starts = false;
  EXPECT_EQ(LoadGameData(kLoadCommandBase + 7, false), kSaveDataError);
}

TEST_F(SaveGame, LoadingTheInterruptSlotConsumesItUntilTheNextStart) {
  ASSERT_EQ(SaveScriptData("break", "scene2", false, false, false, 1), kSaveDone);
  // The interrupt record is separate from the pending one, so its script name has to be set on its
  // own.
  SetField(InterruptSaveRecord().header.script, "trial");
  ASSERT_EQ(SaveGameData(kSaveCommandBase + kInterruptSlot, false, false), kSaveDone);
  ASSERT_TRUE(exists("save111.dat"));
  scoped_home_t::write_file(file("save111.bmp"), "picture");
  EXPECT_EQ(LoadGameData(kLoadCommandBase + 110, false), kSaveDone);
  EXPECT_FALSE(exists("save111.dat"));
  // A consumed save is renamed rather than deleted: save111.dat becomes save311.dat, and the table
  // entry is emptied.
  EXPECT_TRUE(exists("save311.dat"));
  EXPECT_FALSE(save_slot_table()[110].used);

  // Stands for the next program start, which moves the file back and fills the entry again.
  EXPECT_TRUE(InitSaveSystem());
  EXPECT_TRUE(exists("save111.dat"));
  EXPECT_FALSE(exists("save311.dat"));
  EXPECT_FALSE(exists("save111.bmp")) << "it comes back without a thumbnail";
  EXPECT_TRUE(save_slot_table()[110].used);
}

TEST_F(SaveGame, MemoryKeptVariablesTravelThroughTheGlobalFile) {
  AddMemoryVarName("Gold");
  // Seen has no value when the global file is written, so the restore below sets it to zero pairs
  // instead of leaving the 3.
  AddMemoryVarName("Seen");
  EXPECT_FALSE(RestoreMemoryVars()) << "no global file yet";
  ASSERT_EQ(SaveScriptData("auto", "scene2", true, false, false, 0), kSaveDone);

  SetScriptVar("Gold", 5);
  SetScriptVar("Seen", 3);
  ASSERT_TRUE(RestoreMemoryVars());
  EXPECT_EQ(GetScriptVar("Gold"), 120);
  EXPECT_EQ(GetScriptVarPair("Seen"), (std::pair<int32_t, int32_t>(0, 0))) << "missing from the file";

  SetScriptVar("Gold", 777);
  EXPECT_FALSE(Script_RedefinitionMemoryVar(""));
  // Stores the current 777 in the global file, so the later restore gives 777 and neither the
  // saved 120 nor the 1 set in between.
  EXPECT_TRUE(Script_RedefinitionMemoryVar("Gold"));
  const std::string rewritten = read("save980.dat");
  EXPECT_TRUE(Script_RedefinitionMemoryVar("NotInTheFile")) << "rewritten unchanged";
  SetScriptVar("Gold", 1);
  ASSERT_TRUE(RestoreMemoryVars());
  EXPECT_EQ(GetScriptVar("Gold"), 777);
}

}  // namespace
