/*
 * Calls the scene commands the way a script would and checks the scene list, the command queue and
 * the wait values they leave. Script_effect appends steps to a queue, and a call with kind 0 hands
 * that queue to an object, so most effect tests look at the queue first and at the layer's steps
 * later. Commands that make or rename an object also make it the current one, which a later call
 * with an empty name refers to. The patch tests add an archive with two small pictures and read
 * single pixels back. Settings, hooks and scene state are shared, so tests with several rows reset
 * what they depend on.
 */
#include "script/scene/scene_commands.h"

#include <gtest/gtest.h>

#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "scene_fixture.h"
#include "script/message/message_window_view.h"
#include "support/archive_writer.h"

namespace scene_commands_test {

using scene_test::step;

class SceneCommandsTest : public scene_test::SceneFixture {
 protected:
  void SetUp() override { open_scene(); }
  // Steps wait here until an effect of kind 0 takes them; tests that never send one see the queue
  // grow from row to row.
  const std::vector<SceneStep>& queue() { return SceneCommands().queue; }
};

TEST_F(SceneCommandsTest, LayerWithoutImageOrName) {
  // An empty name stands for "BG", a priority of -1 becomes 0 for it, and sizes of -1 give the
  // full 1280 by 720.
  Script_layer("", "", 255, 0, 0, 0, -1, -1, -1);
  ASSERT_EQ(names(), std::vector<std::string>{"BG"});
  EXPECT_EQ(SceneList()[0]->priority, 0);
  CLayer* layer = FindLayer("BG");
  EXPECT_EQ(layer->color, 0xFF000000u);
  EXPECT_EQ(layer->width, 1280);
  EXPECT_EQ(layer->height, 720);
  EXPECT_EQ(SceneCommands().current_object, "BG");
  // A named layer without a priority takes 1; the colour bytes keep their low 8 bits.
  Script_layer("", "top", 0x180, 0x1FF, 2, 3, -5, 100.7, 50);
  EXPECT_EQ(FindSceneObject("top")->priority, 1);
  // 0x180 keeps 0x80 as alpha and 0x1FF keeps 0xFF as red, so no byte spills into its neighbour.
  EXPECT_EQ(FindLayer("top")->color, 0x80FF0203u);
  // 100.7 is cut to 100, not rounded up.
  EXPECT_EQ(FindLayer("top")->width, 100);
  EXPECT_EQ(SceneCommands().current_object, "top");
}

TEST_F(SceneCommandsTest, EffectStoresValuesByKind) {
  SceneScale = 0.5;
  // A scene 640 wide and 360 high, set off by 100 and 20. Kind 1 turns 0.5, 0.5 into 320, 180;
  // kind 2 adds the offset and gives 420, 200. Kind 6 scales by the height, 0.25 * 360 = 90, and
  // kind 8 by SceneScale, 4 * 0.5 = 2.
  SceneRect = {100, 20, 740, 380};
  struct row_t {
    int32_t kind;
    double x, y;
    // No float row uses -1 as its first value, so it can mark the rows that hold whole numbers.
    float first, second;  // floats, or -1 for the int columns below
    int32_t int_first;
  };
  // In the whole-number rows fractions are cut towards zero: kind 4 makes 0.5 * 255 = 127.5 into
  // 127, and kind 9 makes -1.9 into -1. Kind 16 takes no x or y but packs the four colour bytes
  // into one value.
  const row_t rows[] = {
      {1, 0.5, 0.5, 320.0f, 180.0f, 0},
      {2, 0.5, 0.5, 420.0f, 200.0f, 0},
      {3, -0.25, 1, -160.0f, 360.0f, 0},
      {5, 2, 3, 2.0f, 3.0f, 0},
      {6, 0.25, 0, 90.0f, 0.0f, 0},
      {8, 4, 2, 2.0f, 1.0f, 0},
      {14, 0.1f, 0.2f, 0.1f, 0.2f, 0},
      {4, 0.5, 0, -1, -1, 127},
      {9, -1.9, 8.7, -1, -1, -1},
      {13, 42.9, 0, -1, -1, 42},
      {16, 0, 0, -1, -1, static_cast<int32_t>(0x11223344u)},
  };
  for (const row_t& row : rows) {
    Script_effect(row.kind, 0x11, 0x22, 0x33, 0x44, "", 0, row.x, row.y, 0);
    ASSERT_FALSE(queue().empty());
    const SceneStep& made = queue().back();
    EXPECT_EQ(made.kind, static_cast<uint32_t>(row.kind));
    if (row.first != -1) {
      EXPECT_FLOAT_EQ(made.first, row.first) << row.kind;
      EXPECT_FLOAT_EQ(made.second, row.second) << row.kind;
    } else {
      EXPECT_EQ(made.FirstInt(), row.int_first) << row.kind;
    }
  }
  // Index 8 is the ninth row, kind 9, whose y of 8.7 is stored as 8.
  EXPECT_EQ(queue()[8].SecondInt(), 8);
}

TEST_F(SceneCommandsTest, EffectTimesAndEasing) {
  struct row_t {
    double time;
    int32_t easing;
    int32_t state;
    double duration;
    int32_t stored_easing;
  };
  // The sign of the time chooses the state: positive also sets the wait bit, negative only plays,
  // and the duration is the absolute value. A time of 1000 gives a duration of 0, and an easing of
  // 1000 is stored as 0.
  const row_t rows[] = {{-0.5, 2, kStepActive, 0.5, 2},
                        {0.5, -1, kStepActive | kStepWait, 0.5, -1},
                        {1000, 1000, kStepActive, 0.0, 0},
                        {0, 0, kStepActive, 0.0, 0}};
  for (const row_t& row : rows) {
    Script_effect(2, 0, 0, 0, 0, "", row.easing, 0, 0, row.time);
    EXPECT_EQ(queue().back().state, row.state) << row.time;
    EXPECT_DOUBLE_EQ(queue().back().duration, row.duration) << row.time;
    EXPECT_EQ(queue().back().curve, row.stored_easing) << row.time;
  }
  // With effects switched off the step is still queued, but its 3 s become 0, so it takes hold
  // without playing.
  AppSettings.AdvEffectEnable = 0;
  Script_effect(2, 0, 0, 0, 0, "", 0, 0, 0, 3.0);
  EXPECT_DOUBLE_EQ(queue().back().duration, 0.0);
}

TEST_F(SceneCommandsTest, EffectWhileReplayingCountsSkippedTime) {
  SceneState().replaying = true;
  Script_effect(4, 0, 0, 0, 0, "", 0, 0, 0, 0.5);
  Script_effect(4, 0, 0, 0, 0, "", 0, 0, 0, -0.25);
  // Both signs add their absolute time: 0.5 + 0.25 = 0.75.
  EXPECT_DOUBLE_EQ(SceneState().skipped_time, 0.75);
  // With flag 20 answered as set, the next effect adds nothing and the sum stays at 0.75.
  SceneHooks().system_flag = [](int32_t flag) { return flag == 20; };
  Script_effect(4, 0, 0, 0, 0, "", 0, 0, 0, 1.0);
  EXPECT_DOUBLE_EQ(SceneState().skipped_time, 0.75);
}

TEST_F(SceneCommandsTest, KindZeroHandsTheQueueOver) {
  Script_layer("", "obj", 255, 0, 0, 0, 1, 64, 64);
  CLayer* layer = FindLayer("obj");
  std::vector<SceneStep> old{step(6, 5.0, 1)};
  SetLayerSteps(layer, old, 0);
  struct row_t {
    double mode;
    std::vector<uint32_t> kinds;
  };
  // 0.5 counts as mode 0; 3 drops the queue.
  const row_t rows[] = {{1, {2, 6}}, {2, {6, 2}}, {3, {6}}, {0.5, {2}}};
  for (const row_t& row : rows) {
    std::vector<SceneStep> reset{step(6, 5.0, 1)};
    // Starts each row from the same single step, as the row before has changed the layer's list.
    SetLayerSteps(layer, reset, 0);
    Script_effect(2, 0, 0, 0, 0, "", 0, 0.1, 0.1, 2.0);
    // The mode travels in the x argument, and the empty name picks the layer made above.
    Script_effect(0, 0, 0, 0, 0, "", 0, row.mode, 0, 0);  // the current object
    EXPECT_TRUE(queue().empty());
    std::vector<uint32_t> kinds;
    for (const SceneStep& s : layer->steps) kinds.push_back(s.kind);
    EXPECT_EQ(kinds, row.kinds) << row.mode;
  }
  // No such object: the queue is dropped all the same.
  Script_effect(4, 0, 0, 0, 0, "", 0, 0, 0, 1.0);
  // The queue is shared by all objects, so a step left over from a wrong name would reach the next
  // object handed a queue.
  Script_effect(0, 0, 0, 0, 0, "nobody", 0, 0, 0, 0);
  EXPECT_TRUE(queue().empty());
}

TEST_F(SceneCommandsTest, KindZeroRemovesAnObjectWhoseStepsEndIt) {
  Script_layer("", "gone", 255, 0, 0, 0, 1, 64, 64);
  Script_layer("", "after", 255, 0, 0, 0, 1, 64, 64);
  Script_layer("", "last", 255, 0, 0, 0, 1, 64, 64);
  // Queued without a time, so the object is already gone when the hand-over returns; the order of
  // the others must not change.
  Script_effect(10, 0, 0, 0, 0, "", 0, 0, 0, 0);
  Script_effect(0, 0, 0, 0, 0, "gone", 0, 0, 0, 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"after", "last"}));
}

TEST_F(SceneCommandsTest, WaitResults) {
  Script_layer("", "idle", 255, 0, 0, 0, 1, 64, 64);
  Script_layer("", "busy", 255, 0, 0, 0, 1, 64, 64);
  Script_effect(2, 0, 0, 0, 0, "", 0, 0.5, 0.5, 1.0);
  Script_effect(0, 0, 0, 0, 0, "busy", 0, 0, 0, 0);
  // 1 means the object is there with nothing running, 2 that it still has steps, and 0 that no
  // object has this name.
  EXPECT_EQ(Script_wait("idle", false, 1.0), 1);
  EXPECT_EQ(Script_wait("busy", false, 1.0), 2);
  EXPECT_EQ(Script_wait("bus", false, 1.0), 0);  // the exact name only
  EXPECT_EQ(Script_wait("nobody", false, 1.0), 0);
  // Waiting for an object reports its state and sets no timed wait, even with a time of 1 s given.
  EXPECT_EQ(Scenario().wait_ms, 0u);
}

TEST_F(SceneCommandsTest, TimedWait) {
  struct row_t {
    bool skipping;
    bool replaying;
    int32_t effects;
    uint32_t wait_ms;
    double skipped;
  };
  // Two seconds become 2000 ms, 1 ms while skipping, and nothing while replaying or with effects
  // off. In the last row the wait is cut to 1 ms first, and that 0.001 s is what counts as
  // skipped.
  const row_t rows[] = {{false, false, 1, 2000, 0},
                        {true, false, 1, 1, 0},
                        {false, true, 1, 0, 0},
                        {false, false, 0, 0, 0},
                        {true, true, 1, 1, 0.001}};
  for (const row_t& row : rows) {
    // Both states are made new for each row, since the wait and the skipped time would otherwise
    // carry over.
    Scenario() = ScenarioRunState{};
    SceneState() = scene_state_t{};
    Scenario().skip_mode = row.skipping;
    SceneState().replaying = row.replaying;
    AppSettings.AdvEffectEnable = row.effects;
    Scenario().mark_flags = 3;
    EXPECT_EQ(Script_wait("", false, 2.0), 0);
    EXPECT_EQ(Scenario().wait_ms, row.wait_ms) << row.skipping << row.replaying << row.effects;
    EXPECT_DOUBLE_EQ(SceneState().skipped_time, row.skipped);
    // 3 becomes 1: the wait clears bit 2 and leaves bit 1, in all rows, even where no time is
    // waited.
    EXPECT_EQ(Scenario().mark_flags, 1u);
  }
}

TEST_F(SceneCommandsTest, WaitWithClearLeavesASnapshotRequest) {
  Snapshot().page_text = "text";
  Snapshot().request = 0x00050007u;
  Script_wait("", true, 0);
  EXPECT_TRUE(Snapshot().page_text.empty());
  // From 0x00050007 only the bit 0x00040000 is cleared; the low word and the other high bit stay.
  EXPECT_EQ(Snapshot().request, 0x00010007u);
  Snapshot() = SaveSnapshot{};
}

TEST_F(SceneCommandsTest, StrictWaitStates) {
  // Static because the clock hook is a lambda without captures; the fixed 50.0 makes the end times
  // comparable.
  static double now = 50.0;
  SceneCommandHooks().clock = [] { return now; };
  struct row_t {
    bool skippable;
    double end;
    bool skipping;
    bool replaying;
    double until;
    int32_t state;
  };
  // The end is a clock time, not a length: 52 is 2 s ahead. State 1 is a wait that may be skipped,
  // 0 one that may not, and -1 appears where a skippable wait has nothing to wait for. Skipping
  // moves the end to just after now, 50.0001, and replaying sets it to 0.
  const row_t rows[] = {
      {false, 52.0, false, false, 52.0, 0},  {true, 52.0, false, false, 52.0, 1},
      {true, -3.0, false, false, 0.0, -1},   {true, 52.0, false, true, 0.0, -1},
      {true, 52.0, true, false, 50.0001, 1}, {false, 52.0, true, true, 0.0, 0},
  };
  for (const row_t& row : rows) {
    Scenario() = ScenarioRunState{};
    Scenario().skip_mode = row.skipping;
    SceneState().replaying = row.replaying;
    Script_strict_wait(row.skippable, row.end);
    EXPECT_NEAR(Scenario().strict_wait_until, row.until, 1e-9) << row.skippable << row.end << row.skipping;
    EXPECT_EQ(Scenario().strict_wait_state, row.state) << row.skippable << row.end << row.skipping;
  }
}

TEST_F(SceneCommandsTest, ClearRenameAndPriority) {
  for (const char* name : {"BG", "a", "b"}) Script_layer("", name, 255, 0, 0, 0, 1, 8, 8);
  Script_rename("a", "apple");
  // The current object was "b", the last layer made, so the rename itself makes "apple" the
  // current one.
  EXPECT_EQ(SceneCommands().current_object, "apple");
  EXPECT_NE(FindLayer("apple"), nullptr);
  // Part of the name is enough here, unlike in Script_wait, which wants the whole name.
  Script_priority("app", 50);
  EXPECT_EQ(FindSceneObject("apple")->priority, 50);
  Script_priority("", -1);  // the current object, priority kept
  EXPECT_EQ(FindSceneObject("apple")->priority, 50);
  // The star turns the meaning round: everything but "BG" is removed.
  Script_clear("*BG");
  EXPECT_EQ(names(), std::vector<std::string>{"BG"});
  Scenario().background_colour = 0xFF123456u;
  // An empty name clears the whole list, "BG" included, and sets the background back to opaque
  // black.
  Script_clear("");
  EXPECT_TRUE(SceneList().empty());
  EXPECT_EQ(Scenario().background_colour, 0xFF000000u);
}

TEST_F(SceneCommandsTest, SpritesWithoutANameAreNumbered) {
  // The picture doesn't exist, but the name is still given out and becomes the current object.
  Script_sprite("no_such", "", 0, 0, "", false);
  EXPECT_EQ(SceneCommands().current_object, "sp0000");
  Script_sprite("no_such", "", 0, 0, "", false);
  EXPECT_EQ(SceneCommands().current_object, "sp0001");
  // A sprite with its own name uses up no number, so the next unnamed one is 2 and not 3.
  Script_sprite("no_such", "named", 0, 0, "", false);
  Script_sprite("no_such", "", 0, 0, "", false);
  EXPECT_EQ(SceneCommands().current_object, "sp0002");
}

TEST_F(SceneCommandsTest, PatchHonoursTheDifferenceLimit) {
  Script_layer("", "base", 255, 0, 0, 0, 1, 64, 64);
  // Static so that the hook's lambda, which captures nothing, can reach it; emptied because it
  // would survive a repeated run.
  static std::vector<std::string> seen;
  seen.clear();
  SceneCommandHooks().set_me_flag = [](const char* image, int32_t) { seen.emplace_back(image); };
  AppSettings.LimitDifferenceCG = 1;
  Script_patch("diff", "base", 600, 0);
  EXPECT_EQ(seen, std::vector<std::string>{"diff"});
  // The check file must not be left behind when the limit is on, either.
  EXPECT_FALSE(std::filesystem::exists(home_.path() / "LimitDifferenceCGCheck.dat"));
  // A picture that cannot be read is logged, and the check file goes again.
  AppSettings.LimitDifferenceCG = 0;
  Script_patch("diff", "", 600, 0);
  EXPECT_EQ(log_.count("_patch: diff cannot be pasted."), 1u);
}

// Pictures of the picture folder, from an archive.
class ScenePatchTest : public SceneCommandsTest {
 protected:
  void SetUp() override {
    SceneCommandsTest::SetUp();
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    SetArchiveBaseFolder(nullptr);
    // The base picture is 64 by 64 in blue and the patch 32 by 32 in red, so one pixel tells which
    // of the two was written there.
    test_support::pak_writer_t pak;
    pak.add_file("bmp\\visual\\base.png",
                 d3dapp_test::bmp32(64, 64, d3dapp_test::solid(64, 64, 0xFF0000FFu)));
    pak.add_file("bmp\\visual\\diff.png",
                 d3dapp_test::bmp32(32, 32, d3dapp_test::solid(32, 32, 0xFFFF0000u)));
    const auto file = home_.path() / "pictures.pak";
    ASSERT_TRUE(test_support::write_bytes(file.string(), pak.build()));
    ASSERT_TRUE(OpenPakArchive(platform::game_path_from_os(file.string()).c_str(), nullptr));
  }
  // The scene is closed before the archives its pictures came from are unmounted.
  void TearDown() override {
    SceneCommandsTest::TearDown();
    UnmountPakArchives();
  }
  D3DCOLOR texel(CLayer* layer, int x, int y) {
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(layer->texture->texture2d()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The row is found in bytes first, because the pitch may be wider than the picture; the cast
    // to 32 bits comes after that.
    const D3DCOLOR value =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
    layer->texture->texture2d()->UnlockRect(0);
    return value;
  }
};

TEST_F(ScenePatchTest, PatchReachingPastTheEdgesIsClipped) {
  Script_layer("base", "bg", 255, 0, 0, 0, 0, -1, -1);
  CLayer* layer = FindLayer("bg");
  ASSERT_NE(layer, nullptr) << "the layer's picture";
  // Only the 16 by 16 corner from 48 to 63 lies inside the layer.
  Script_patch("diff", "", 48, 48);
  // Starting at -16, -20, the 32 by 32 patch covers x 0 to 15 and y 0 to 11. So 15, 11 is red,
  // while its neighbours 16, 11 and 15, 12 stay blue.
  Script_patch("diff", "", -16, -20);
  EXPECT_EQ(texel(layer, 60, 60) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(texel(layer, 47, 60) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(texel(layer, 15, 11) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(texel(layer, 16, 11) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(texel(layer, 15, 12) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(texel(layer, 30, 30) & 0xFFFFFF, 0x0000FFu);
  // Entirely outside: nothing is written and nothing fails.
  Script_patch("diff", "", 64, 0);
  EXPECT_EQ(log_.count("cannot be pasted"), 0u);
}

TEST_F(SceneCommandsTest, CaptureCommandStartsItsFade) {
  Script_layer("", "", 255, 10, 20, 30, -1, -1, -1);
  // Without a name the capture goes to "BG" and the list still holds one entry; its priority of -1
  // becomes 1. The last argument is the duration of the fade.
  Script_capture("", "", -1, 1.0, 0.5);
  EXPECT_EQ(names(), std::vector<std::string>{"BG"});
  EXPECT_EQ(SceneList()[0]->priority, 1);
  EXPECT_EQ(SceneState().capture_fade.name, "BG");
  EXPECT_DOUBLE_EQ(SceneState().capture_fade.duration, 0.5);
}

TEST_F(SceneCommandsTest, StandWithoutImageFadesTheStandingFiguresOut) {
  // A fixed layer stands in for a standing figure, next to an ordinary layer that the command has
  // to leave alone.
  SceneList().push_back(std::make_unique<SceneEntry>(kSceneFixedLayer, "fig", new CLayer, 10));
  Script_layer("", "keep", 255, 0, 0, 0, 1, 8, 8);
  static int shown = 0;
  shown = 0;
  SceneCommandHooks().show_standing_portrait = [](const char*, int32_t, double, int32_t, const char*) {
    ++shown;
  };
  // An empty image asks for no new portrait: the hook stays silent, "fig" goes, and a layer named
  // "FADE" takes over the picture's fading.
  Script_stand("", 1, 0.4, 0);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(FindSceneObject("fig"), nullptr);
  EXPECT_NE(FindSceneObject("keep"), nullptr);
  EXPECT_NE(FindLayer("FADE"), nullptr);
  // With an image the portrait hook is called once, and the image's name becomes the current
  // object.
  Script_stand("face", 2, -1, 0);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(SceneCommands().current_object, "face");
}

}  // namespace
