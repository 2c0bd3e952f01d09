// The save, load, command, restart and quit flows with the slot layer, the
// voices and the window behind doubles: the order of voices, sounds, slot
// calls, completions and boxes, the questions' texts and captions, and what
// each answer does. Boxes are shown in their native form so that the double
// sees text, caption and style.
#include "system/flows/system_flows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../toplevel/toplevel_fixture.h"
#include "app/hooks/save_game_hooks.h"
#include "app/window/main_window.h"
#include "platform/base/text_codec.h"
#include "plib/module_info.h"
#include "script/system_layer_services.h"
#include "system/save/save_game.h"
#include "system/save/save_slots.h"
#include "system/saveload/save_load_menu2.h"
#include "system/saveload/save_load_wiring.h"
#include "system/sysmenu/messagebox.h"
#include "system/sysmenu/sysmenu_hooks.h"

namespace system_flows_test {

using events_t = std::vector<std::string>;

// Puts all doubles on one log, so that comparing the whole list checks the order across voices,
// sounds, slot calls, completions and boxes. A test sets voiced and result before it acts: voiced
// names the events a script voice handles, result is what both the save and the load double
// return.
class SystemFlows : public toplevel_test::toplevel_fixture_t {
 protected:
  void SetUp() override {
    toplevel_fixture_t::SetUp();
    ResetSaveSlotState();
    for (auto& entry : save_slot_table()) ZeroSlotEntry(entry);
    ScanSaveSlots(false);  // the table counts as read
    // Zeroed a second time because the scan may have filled entries; each test starts from empty
    // slots and adds its own with use().
    for (auto& entry : save_slot_table()) ZeroSlotEntry(entry);
    SetField(PendingSaveRecord().header.title, "new");
    PendingSaveRecord().header.marker = kSlotMarker;  // a save point built it
    ResetSystemFlowHooks();
    system_flow_hooks_t& h = SystemFlowHooks();
    // An event that is not in voiced leaves two lines, the voice and then its fallback sound; one
    // that is in voiced leaves just the first.
    h.play_voice = [this](const char* event, const char* fallback) {
      log.push_back(std::string("voice ") + event);
      const bool handled = voiced.count(event) != 0;
      if (!handled && fallback) log.push_back(std::string("sound ") + fallback);
      return handled;
    };
    h.play_sound = [this](const char* name) { log.push_back(std::string("sound ") + name); };
    h.save_game = [this](uint32_t command) {
      log.push_back("save " + std::to_string(command));
      return result;
    };
    h.load_game = [this](uint32_t command) {
      log.push_back("load " + std::to_string(command));
      return result;
    };
    h.restart_game = [this] { log.push_back("restart"); };
    // In seconds; the farewell test finds it again as 2500 milliseconds.
    h.voice_time = [] { return 2.5; };
    h.hide_window = [this] { log.push_back("hide"); };
    h.post = [this](UINT message, WPARAM w, LPARAM l) {
      log.push_back("post " + std::to_string(message) + " " + std::to_string(w) + " " + std::to_string(l));
    };
    ResetSysmenuHooks();
    sysmenu_hooks_t& s = SysmenuHooks();
    s.system_flag = [](int32_t flag) { return flag == 7; };  // native boxes
    // The prefix tells sounds made by the box itself from those the flow plays, which are logged
    // as plain "sound".
    s.play_sound = [this](const char* name) { log.push_back(std::string("box sound ") + name); };
    s.read_mouse = [] {};
    // Returns 0 instead of a button, so the box stays open until a test calls answer(). The style
    // is logged in hexadecimal, where 4 is the Yes/No form, and the texts are converted to UTF-8
    // to match the literals in this file.
    s.native_box = [this](const char* text, const char* caption, UINT style) {
      char kind[16];
      std::snprintf(kind, sizeof kind, "%X", style);
      log.push_back("box " + platform::cp932_to_utf8(caption ? caption : "") + " " + kind + " " +
                    platform::cp932_to_utf8(text ? text : ""));
      return 0;
    };
    add_toplevel_listener(toplevel_test::record, toplevel_test::core(1));
  }
  // The hooks capture this fixture, so they must be reset before it is destroyed. Menus are closed
  // first, while the doubles are still in place.
  void TearDown() override {
    close_all_toplevel_menus();
    ResetSystemFlowHooks();
    ResetSysmenuHooks();
    ResetSaveSlotState();
    toplevel_fixture_t::TearDown();
  }

  // Makes a slot look used in the table alone; no file is written, and the doubles for saving and
  // loading don't need one.
  void use(int32_t slot, const char* title) {
    SaveSlotHeader& h = save_slot_table()[static_cast<size_t>(slot)];
    ResetSlotEntry(h);
    SetField(h.header.title, title);
    h.used = 1;
  }
  saveload_done_t completion() {
    return [this](SAVELOAD_RESULT r) { log.push_back("done " + std::to_string(static_cast<int>(r))); };
  }
  // Answers the front box.
  void answer(int result) {
    ASSERT_FALSE(toplevel_menus().empty());
    const auto box = std::dynamic_pointer_cast<messagebox_t>(toplevel_menus().front());
    ASSERT_TRUE(box);
    box->finish(result);
  }
  // The boxes still open, front first, by kind.
  size_t boxes_open() { return toplevel_menu_count(); }
  static std::string product() { return platform::cp932_to_utf8(GetProductDescription()); }

  events_t log;
  std::set<std::string> voiced;
  int32_t result = 0;
};

TEST_F(SystemFlows, SavingOverASaveAsksFirst) {
  use(9, "old");
  SaveAndNotify(9, 0, true, 0, 0, false, completion());
  // The text shows slot 9 as 010, counted from one with three digits; the first line starts with
  // three spaces so that both titles line up.
  EXPECT_EQ(log,
            (events_t{"voice pre_save", "sound se001",
                      "box " + product() +
                          " 10000004    『new』を\r\n010『old』に\r\n上書き保存します。よろしいですか？"}));
  log.clear();
  answer(kAnswerYes);
  // The command is 40400 plus the slot. The completion runs after the save but before the closing
  // voice and the notice, so the caller has its result while the notice is still open.
  EXPECT_EQ(log, (events_t{"save 40409", "done 0", "voice post_save", "sound se001",
                           "box お知らせ 0 ゲームデータを保存しました。"}));
}

TEST_F(SystemFlows, DecliningAQuestionCancelsWithoutTrying) {
  use(9, "old");
  SaveAndNotify(9, 0, true, 0, 0, false, completion());
  log.clear();
  answer(kAnswerNo);
  // -1 tells the caller that nothing was tried; no "save" line appears.
  EXPECT_EQ(log, (events_t{"done -1", "sound se002"})) << "the box itself stays quiet";

  LoadAndNotify(9, 0, true, 0, 0, false, completion());
  // The log was not cleared after the refusal, so its two lines hold places 0 and 1. The load adds
  // its voice, a sound and the box at 2, 3 and 4.
  EXPECT_EQ(log[2], "voice pre_load");
  EXPECT_EQ(log[4], "box " + product() + " 10000004 『old』を\r\nロードします。よろしいですか？");
  log.clear();
  answer(kAnswerCancel);
  EXPECT_EQ(log, (events_t{"done -1", "sound se002"}));
}

// Which saves and loads ask, and which success notices show.
TEST_F(SystemFlows, AskAndNoticeByCase) {
  struct case_t {
    const char* name;
    bool load;
    int32_t slot;
    int32_t ask, notice;
    bool asks;
    bool notices;
  };
  // An ask of -1 suppresses the question. With 0 a save asks just when the slot is in use, while a
  // load of a used slot asks. For the notice, 0 shows one after a save but not after a load, 1
  // shows it after a load too, and -1 shows none.
  const case_t cases[] = {
      {"save to an empty slot", false, 4, 0, 0, false, true},
      {"save with ask -1", false, 9, -1, -1, false, false},
      {"save over a save", false, 9, 0, 0, true, true},
      {"quick save", false, 0, -1, -1, false, false},
      {"load a normal slot", true, 9, 0, 0, true, false},
      {"load with notice 1", true, 9, 0, 1, true, true},
      {"load an automatic slot", true, 104, 1, 1, true, true},
      {"load the interrupt slot", true, 110, 0, 0, true, false},
      {"load an automatic slot with ask -1", true, 104, -1, 0, false, false},
      {"load with ask -1", true, 9, -1, 0, false, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // Set up again for each case, so that a load finds its slot in use whatever the case before
    // did. Slot 4 is left alone because the first case needs it empty.
    use(9, "old");
    use(104, "auto");
    use(110, "pause");
    use(0, "quick");
    log.clear();
    if (c.load)
      LoadAndNotify(c.slot, 0, false, c.ask, c.notice, false, completion());
    else
      SaveAndNotify(c.slot, 0, false, c.ask, c.notice, false, completion());
    const std::string kind = c.load ? "load" : "save";
    EXPECT_EQ(log[0], "voice pre_" + kind + (c.asks ? "" : "_no_ask"));
    // At most one box is open at this point: when there is a question, the notice can follow only
    // after it has been answered.
    EXPECT_EQ(boxes_open(), c.asks ? 1u : (c.notices ? 1u : 0u));
    if (c.asks) {
      EXPECT_EQ(log[1], "sound se001");
      log.clear();
      answer(kAnswerYes);
    }
    const std::string command = std::to_string((c.load ? kLoadCommandBase : kSaveCommandBase) + c.slot);
    EXPECT_NE(std::find(log.begin(), log.end(), kind + " " + command), log.end());
    // The success notice, when there is one, is the last thing logged, so looking at how the final
    // entry begins is enough.
    EXPECT_EQ(log.back().rfind("box ", 0) == 0, c.notices) << log.back();
    close_all_toplevel_menus();
  }
}

// The warning does not depend on the notice argument: the load passes 0, which shows nothing after
// a success, and still warns. The load command is 40200 + 104 = 40304.
TEST_F(SystemFlows, FailuresWarnAndHandTheirCode) {
  result = kSaveUnwritable;
  SaveAndNotify(3, 0, false, 0, 0, false, completion());
  EXPECT_EQ(log, (events_t{"voice pre_save_no_ask", "save 40403", "done 2", "sound se003",
                           "box 警告！ 0 ゲームデータの保存に失敗しました。"}));
  close_all_toplevel_menus();
  log.clear();
  result = kSaveUnreadable;
  LoadAndNotify(104, 0, false, -1, 0, false, completion());
  EXPECT_EQ(log, (events_t{"voice pre_load_no_ask", "load 40304", "done 1", "sound se003",
                           "box 警告！ 0 ゲームデータのロードに失敗しました。"}));
}

// On the title (before any save point, or after returning to it) there is
// no game: a save is refused before anything is written.
TEST_F(SystemFlows, NothingIsSavedWithoutAGame) {
  RestartAndNotify();
  answer(kAnswerYes);
  // SetUp marked the pending record as a game, so it is the confirmed restart that takes it away.
  EXPECT_FALSE(HasGameToSave(0)) << "returning to the title ends the game";
  log.clear();
  use(9, "old");
  // Slot 9 is in use and would normally bring up a question. The refusal comes earlier, so neither
  // a question nor a pre_save voice is logged.
  for (int32_t slot : {0, 9}) {
    SaveAndNotify(slot, 0, false, 0, 0, false, completion());
    EXPECT_EQ(log, (events_t{"done 2", "sound se003", "box 警告！ 0 ゲームデータの保存に失敗しました。"}))
        << "slot " << slot << ": no question, no write";
    close_all_toplevel_menus();
    log.clear();
  }
  // 40400 is the command for slot 0. No completion is passed on this path, so the sound is the
  // first entry instead of a "done" line.
  EXPECT_FALSE(SaveLoadByCommand(40400, -1, -1));
  EXPECT_EQ(log.front(), "sound se003") << "the quick save is refused alike";
}

// The interrupt slot, 110, is the last that gets a command number. For 111 the flows hand on 0
// instead of 40511 or 40311, and the code 4 returned by the double reaches both completions.
TEST_F(SystemFlows, ASlotAboveTheInterruptSlotNamesNoCommand) {
  result = kSaveNoSlot;
  SaveAndNotify(111, 0, false, 0, 0, false, completion());
  LoadAndNotify(111, 0, false, 0, 0, false, completion());
  EXPECT_NE(std::find(log.begin(), log.end(), "save 0"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "load 0"), log.end());
  EXPECT_EQ(std::count(log.begin(), log.end(), "done 4"), 2);
}

TEST_F(SystemFlows, ALoadThatReplacedTheGameMarksTheMenusInterrupted) {
  use(9, "old");
  LoadAndNotify(9, 0, false, 0, 0, false, completion());
  // Cleared after the question has opened, so that just the records caused by the answer remain.
  toplevel_test::heard().clear();
  answer(kAnswerYes);
  EXPECT_EQ(log.back(), "voice post_load");
  EXPECT_EQ(toplevel_test::heard(), (std::vector<toplevel_test::heard_t>{{false, true, 1}}));

  // A load that failed before touching the game does not.
  result = kSaveUnreadable;
  LoadAndNotify(9, 0, false, 0, 0, false, completion());
  toplevel_test::heard().clear();
  answer(kAnswerYes);
  answer(kAnswerOk);  // the warning
  // The second value is the one that differs from the successful load above. Two boxes were
  // answered, yet there is a single record.
  EXPECT_EQ(toplevel_test::heard(), (std::vector<toplevel_test::heard_t>{{false, false, 1}}));
}

TEST_F(SystemFlows, CommandsNameASaveOrALoad) {
  EXPECT_FALSE(SaveLoadByCommand(40400, -1, -1));
  EXPECT_EQ(log, (events_t{"voice pre_save_no_ask", "save 40400", "voice post_save", "sound se001"}));
  log.clear();
  use(12, "twelve");
  // 40212 is 40200 + 12, a load of slot 12, and the call returns with its question still open.
  EXPECT_TRUE(SaveLoadByCommand(40212, 1, -1));
  EXPECT_EQ(toplevel_menus().front()->system_menu(), false);
  answer(kAnswerYes);
  EXPECT_EQ(log.back(), "voice post_load");
  log.clear();
  // 40600 falls in neither the save nor the load range: no voice, no slot call, just the error
  // sound.
  EXPECT_FALSE(SaveLoadByCommand(40600, 0, 0));
  EXPECT_EQ(log, (events_t{"sound se003"}));
}

TEST_F(SystemFlows, RestartAsksAndRestartsOnYes) {
  EXPECT_TRUE(RestartAndNotify());
  EXPECT_EQ(log, (events_t{"voice pre_restart", "sound se001",
                           "box " + product() + " 4 タイトルに戻ってもよろしいですか？"}));
  log.clear();
  answer(kAnswerNo);
  // The restart question has the plain style 4, and its refusal is heard from the box itself. The
  // save and load questions carry the extra bit 10000000, and there the flow plays se002 while the
  // box is silent.
  EXPECT_EQ(log, (events_t{"box sound se002"})) << "no does nothing more";
  toplevel_test::heard().clear();
  RestartAndNotify();
  log.clear();
  answer(kAnswerYes);
  // The restart itself comes before its closing voice, the reverse of asking, where the voice
  // comes first.
  EXPECT_EQ(log, (events_t{"restart", "voice post_restart", "sound se001"}));
  EXPECT_TRUE(toplevel_test::heard().back().interrupted);
}

TEST_F(SystemFlows, QuitAsksOnceAndEndsOnYes) {
  EXPECT_TRUE(QuitAndNotify());
  EXPECT_EQ(log, (events_t{"voice pre_quit", "sound se001",
                           "box " + product() + " 4 本当に終了してもよろしいですか？"}));
  EXPECT_TRUE(is_end_messagebox_open());
  log.clear();
  // The open question blocks a second one. The refused request leaves no trace in the log, not
  // even a voice.
  EXPECT_FALSE(QuitAndNotify()) << "a second request while the question is open";
  EXPECT_TRUE(log.empty());
  answer(kAnswerNo);
  EXPECT_EQ(log, (events_t{"box sound se002"}));
  // The state has to fall back after a refusal, or the request that follows would be turned away
  // as a duplicate.
  EXPECT_FALSE(is_end_messagebox_open());

  QuitAndNotify();
  log.clear();
  answer(kAnswerYes);
  EXPECT_EQ(log,
            (events_t{"voice post_quit", "sound se001", "post " + std::to_string(kMsgCloseNow) + " 0 0"}))
      << "without a script voice the program ends at once";
}

TEST_F(SystemFlows, AFarewellVoiceDelaysTheEnd) {
  voiced = {"post_quit"};
  QuitAndNotify();
  log.clear();
  answer(kAnswerYes);
  // With the voice handled there is no fallback sound. The window is hidden first, then the wait
  // of 2.5 × 1000 milliseconds is posted ahead of the close message, so the voice can finish
  // before the program ends.
  EXPECT_EQ(log, (events_t{"voice post_quit", "hide", "post " + std::to_string(kMsgWait) + " 2500 0",
                           "post " + std::to_string(kMsgCloseNow) + " 0 0"}));
}

TEST_F(SystemFlows, QuestionsJoinTheSystemMenusChain) {
  open("system", true);
  RestartAndNotify();
  // The question takes its flag from the menu already in front: true above a system menu, false
  // above a script menu. Closing everything in between keeps the first chain from affecting the
  // second.
  EXPECT_TRUE(toplevel_menus().front()->system_menu());
  close_all_toplevel_menus();
  open("script", false);
  QuitAndNotify();
  EXPECT_FALSE(toplevel_menus().front()->system_menu());
}

// The window procedure's entries and the menus' cells reach the flows.
TEST_F(SystemFlows, TheWindowAndTheMenusReachTheFlows) {
  // Registering the menus overwrites tables that are shared by the whole program, so copies are
  // kept here and put back at the end for the tests that follow.
  const save_game_hooks_t kept = SaveGameHooks();
  const scenario_system_layer_t kept_layer = ScenarioSystemLayer();
  register_save_load_menus();
  ASSERT_NE(SaveGameHooks().quit_and_notify, nullptr);
  SaveGameHooks().quit_and_notify();  // what WM_CLOSE calls
  EXPECT_TRUE(is_end_messagebox_open());
  answer(kAnswerNo);
  // Taken: the flow plays its own sounds, so the window adds no "se003"
  // after a save that worked.
  EXPECT_TRUE(SaveGameHooks().save_load_by_command(40400, -1, -1));
  // A quick save logs four lines: voice, save, voice, sound. The third from the end is therefore
  // the slot call.
  EXPECT_EQ(log[log.size() - 3], "save 40400");
  // Still false after the save just made, because the double writes nothing and leaves the slot
  // table alone; use() below is what makes the quick save exist.
  EXPECT_FALSE(SaveGameHooks().quick_save_exists());
  EXPECT_FALSE(SaveGameHooks().nothing_to_save());
  // The message window's QSAVE and QLOAD: the quick save asks nothing, the
  // quick load asks first.
  log.clear();
  EXPECT_TRUE(SystemLayerServices().SaveCommand(40400));
  EXPECT_EQ(log, (events_t{"voice pre_save_no_ask", "save 40400", "voice post_save", "sound se001"}));
  use(0, "quick");
  EXPECT_TRUE(SaveGameHooks().quick_save_exists());
  EXPECT_TRUE(SystemLayerServices().SaveCommand(40200));
  EXPECT_EQ(log.back(), "box " + product() + " 10000004 『quick』を\r\nロードします。よろしいですか？");
  close_all_toplevel_menus();
  SaveGameHooks().restart_and_notify();
  EXPECT_EQ(log.back(), "box " + product() + " 4 タイトルに戻ってもよろしいですか？");
  close_all_toplevel_menus();

  // A menu's cell: the menu's own flag, no question for an empty slot, the
  // completion's code.
  int32_t got = 99;
  save_load_services().save_and_notify(4, true, [&got](int32_t r) { got = r; });
  // The start value 99 is no result code, so 0 shows that the completion ran, and that it did so
  // while the notice was still open.
  EXPECT_EQ(got, 0);
  EXPECT_TRUE(toplevel_menus().front()->system_menu()) << "the notice joins the menu's chain";
  SaveGameHooks() = kept;
  ScenarioSystemLayer() = kept_layer;
  reset_save_load_services();
}

}  // namespace system_flows_test
