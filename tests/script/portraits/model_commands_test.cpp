/*
 * Checks the script commands that place, copy, animate and query models in the scene. A recording
 * kit takes the place of the real loader and returns recording models, so the tests can read back
 * which paths were loaded and which calls a model received. Names marked as seen arrive through a
 * hook in one shared list. Commands given an empty object name use the scene's current object,
 * which the placing commands set, so the order of calls matters. The behaviour commands instead
 * append requests to a queue, which is cleared around the tests.
 */
#include "script/portraits/model_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../scene/scene_fixture.h"
#include "platform/base/text_codec.h"
#include "script/l2d/live2d_manager.h"
#include "script/portraits/portraits_behaviour.h"

namespace model_commands_test {

// A model that records what the commands ask of it.
struct recording_model_t final : scene_model_t {
  void Draw() override {}
  void StartMotion(const char* name, int32_t mode, bool begun) override {
    calls.push_back("motion " + std::string(name) + " " + std::to_string(mode) + (begun ? " begun" : ""));
  }
  // The copy starts with no recorded calls and remembers its source by address alone, without
  // owning it.
  std::unique_ptr<scene_model_t> Clone() const override {
    auto copy = std::make_unique<recording_model_t>();
    copy->cloned_from = this;
    return copy;
  }
  std::string MotionMemo(const char* group) const override { return std::string("memo of ") + group; }
  void SetExpression(const char* name) override { calls.push_back("expression " + std::string(name)); }
  void ClearJustChanged() override { calls.emplace_back("cleared"); }
  std::vector<std::string> calls;
  const recording_model_t* cloned_from = nullptr;
};

// Load notes the path and mode before it looks at fail, so a failed load is recorded too.
struct recording_kit_t final : scene_model_kit_t {
  std::unique_ptr<scene_model_t> Load(const char* path, int32_t mode) override {
    loaded.push_back(std::string(path) + " " + std::to_string(mode));
    if (fail) return nullptr;
    return std::make_unique<recording_model_t>();
  }
  void Advance(double, double) override {}
  std::vector<std::string> loaded;
  bool fail = false;
};

// Global because the hook set in SetUp captures nothing and can reach no fixture member. It
// outlives a test and is therefore cleared in SetUp.
std::vector<std::string> seen;

class ModelCommands : public scene_test::SceneFixture {
 protected:
  void SetUp() override {
    open_scene();
    SetSceneModelKit(&kit_);
    seen.clear();
    SceneCommandHooks().set_me_flag = [](const char* name, int32_t value) {
      seen.push_back(std::string(name) + "=" + std::to_string(value));
    };
    BehaviourRequests().clear();
  }
  // The kit is a member of the fixture and dies with it, so the global pointer to it has to be
  // taken back here.
  void TearDown() override {
    BehaviourRequests().clear();
    SetSceneModelKit(nullptr);
    SceneFixture::TearDown();
  }
  // The object must exist, as EXPECT_NE does not stop the function before the pointer is used. The
  // cast holds because the models here come from recording_kit_t or from Clone.
  static recording_model_t& model_of(const char* name) {
    CL2DModel* found = FindModel(name);
    EXPECT_NE(found, nullptr) << name;
    return static_cast<recording_model_t&>(*found->model);
  }
  // The entry belongs to SceneList, so the pointer is good only until that object is replaced or
  // removed; the tests look it up anew after a command.
  static const SceneEntry* entry_of(const char* name) {
    for (const auto& entry : SceneList())
      if (entry->name == name) return entry.get();
    return nullptr;
  }
  recording_kit_t kit_;
};

TEST_F(ModelCommands, LayerLoadsTheModelsSettingsFromItsOwnFolderAtTheTopLeft) {
  // The left and top edges are not zero, so a model left at the origin would fail the position
  // checks.
  SceneRect = {40, 30, 1240, 705};
  Script_l2d_layer("hana", "", -1);
  ASSERT_EQ(kit_.loaded.size(), 1u);
  EXPECT_EQ(kit_.loaded[0], "hana\\hana 1") << "the model's folder and name, placed (mode 1)";
  EXPECT_EQ(seen, std::vector<std::string>{"hana=1"});
  const SceneEntry* bg = entry_of("BG");
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->kind, kScenePlacedModel);
  EXPECT_EQ(bg->priority, 0) << "an unnamed object is BG at priority 0";
  EXPECT_FLOAT_EQ(bg->model->model->posX, 40.0f);
  EXPECT_FLOAT_EQ(bg->model->model->posY, 30.0f);
  EXPECT_EQ(SceneCommands().current_object, "BG");

  struct row_t {
    const char* object;
    int32_t priority, expected;
  };
  // A priority of -1 means none was given: a named object then gets 1, where the unnamed BG above
  // got 0. Zero is a real priority and is kept.
  for (const row_t& row : {row_t{"a", -1, 1}, row_t{"b", 0, 0}, row_t{"c", 7, 7}}) {
    Script_l2d_layer("hana", row.object, row.priority);
    ASSERT_NE(entry_of(row.object), nullptr) << row.object;
    EXPECT_EQ(entry_of(row.object)->priority, row.expected) << row.object;
  }
}

TEST_F(ModelCommands, LayerCopiesAModelByObjectNameAndReplacesTheObject) {
  Script_l2d_layer("hana", "src", 3);
  // A leading "#" names an object in the scene to copy, not a model to load.
  Script_l2d_layer("#src", "copy", 4);
  EXPECT_EQ(kit_.loaded.size(), 1u) << "a copy loads nothing";
  EXPECT_EQ(model_of("copy").cloned_from, &model_of("src"));
  EXPECT_EQ(seen, std::vector<std::string>{"hana=1"}) << "a copy is not marked as seen";
  Script_l2d_layer("hana", "copy", 4);
  EXPECT_EQ(SceneList().size(), 2u) << "the object of that name is replaced";

  // "#" alone copies BG, which the call has removed first: nothing is added.
  Script_l2d_layer("hana", "", -1);
  ASSERT_NE(entry_of("BG"), nullptr);
  Script_l2d_layer("#", "", -1);
  EXPECT_EQ(entry_of("BG"), nullptr);
  EXPECT_EQ(SceneCommands().current_object, "BG");
}

TEST_F(ModelCommands, AFailedLoadAddsNothingButStillNamesTheCurrentObject) {
  kit_.fail = true;
  Script_l2d_layer("none", "ghost", 2);
  EXPECT_TRUE(SceneList().empty());
  // The name is set whatever the load did, so later commands without an object name are aimed at
  // "ghost".
  EXPECT_EQ(SceneCommands().current_object, "ghost");
}

TEST_F(ModelCommands, MotionAndExpressionMarkTheirNamesAndClearTheDrawnFlag) {
  Script_l2d_layer("hana", "girl", 1);
  CL2DModel* girl = FindModel("girl");
  // Set by hand, since no frame is drawn here, to make the reset by the command visible.
  girl->drawn = true;
  seen.clear();
  Script_l2d_motion("wave", "", 3);  // the current object
  // The seen name joins the object's name and the motion, "girl" and "wave"; the model's own name
  // "hana" has no part in it.
  EXPECT_EQ(seen, std::vector<std::string>{"girl_wave=1"});
  EXPECT_EQ(model_of("girl").calls, (std::vector<std::string>{"motion wave 3 begun", "cleared"}));
  EXPECT_FALSE(girl->drawn);

  girl->drawn = true;
  Script_l2d_express("smile", "girl");
  EXPECT_EQ(seen.back(), "girl_smile=1");
  EXPECT_EQ(model_of("girl").calls.back(), "cleared");
  // The calls so far are motion, cleared, expression, cleared, so the expression is at index 2.
  EXPECT_EQ(model_of("girl").calls.at(2), "expression smile");
  EXPECT_FALSE(girl->drawn);

  EXPECT_EQ(Script_l2d_motion_memo("wave", "girl"), "memo of wave");
  EXPECT_EQ(Script_l2d_motion_memo("", ""), "memo of ") << "the model picks its running group";
}

TEST_F(ModelCommands, CommandsOnAnObjectThatIsNoModelDoNothing) {
  // This object is in the scene but is no model, while "nobody" is not there at all. Both must be
  // passed over without marking a name as seen.
  colour_layer("sky", 0xFF0000FFu, 0);
  Script_l2d_motion("wave", "sky", 2);
  Script_l2d_express("smile", "sky");
  Script_l2d_motion("wave", "nobody", 2);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(Script_l2d_motion_memo("wave", "sky"), "");
  EXPECT_EQ(Script_l2d_motion_memo("wave", "nobody"), "");
}

TEST_F(ModelCommands, StandPlacesAStandingModelAndAnEmptyOneAtPositionOneRemovesThemAll) {
  Script_l2d_stand("s_hana", 3, 0.0, 0);
  Script_l2d_stand("s_mio", 4, 0.0, 0);
  Script_l2d_layer("hana", "free", 2);
  EXPECT_EQ(SceneCommands().current_object, "free");
  // The repeated call loads nothing, yet it makes s_hana the current object again.
  Script_l2d_stand("s_hana", 3, 0.0, 0);
  EXPECT_EQ(SceneCommands().current_object, "s_hana");
  ASSERT_NE(entry_of("s_hana"), nullptr);
  EXPECT_EQ(entry_of("s_hana")->kind, kSceneStandingModel);
  EXPECT_EQ(kit_.loaded.size(), 3u) << "a model standing where asked is not loaded again";
  // Finding the text at position 0 tests how the path begins; what follows the name is left open.
  EXPECT_EQ(kit_.loaded[0].rfind("s_hana\\s_hana", 0), 0u) << kit_.loaded[0];
  EXPECT_EQ(kit_.loaded[0].back(), '3') << "standing (mode 3)";

  Script_l2d_stand("", 1, -1, 0);
  // The standing models are gone when the call returns, with no frame run in between.
  EXPECT_EQ(FindModel("s_hana"), nullptr);
  EXPECT_EQ(FindModel("s_mio"), nullptr);
  EXPECT_NE(FindModel("free"), nullptr) << "a free model stays";
}

TEST_F(ModelCommands, BehaviourRequestsAreAppendedForTheObjectWithTheirFieldsCut) {
  // The test puts no object of this name in the scene: requests are queued by name without one.
  SceneCommands().current_object = "girl";
  Script_l2d_eyes("");
  Script_l2d_touch("head", "nod", "v1 v2", "");
  Script_l2d_touch("head", "nod", "v1", "other");
  Script_l2d_free(4.5, "idle", "v3,v4", "girl");
  const std::vector<behaviour_request_t> got(BehaviourRequests().begin(), BehaviourRequests().end());
  ASSERT_EQ(got.size(), 4u) << "a second tap area for an object adds one";
  EXPECT_EQ(got[0].kind, kBehaviourLook);
  EXPECT_EQ(got[0].object, "girl");
  EXPECT_EQ(got[0].timer, 0.0);
  EXPECT_EQ(got[1].kind, kBehaviourTap);
  EXPECT_EQ(got[1].area, "head");
  EXPECT_EQ(got[1].motion, "nod");
  EXPECT_EQ(got[1].voices, "v1 v2");
  EXPECT_EQ(got[2].object, "other");
  EXPECT_EQ(got[3].kind, kBehaviourIdle);
  EXPECT_EQ(got[3].timer, 4.5);
  // Timer and interval start equal. The timer runs down, and the interval keeps the value to put
  // it back to.
  EXPECT_EQ(got[3].interval, 4.5);
  EXPECT_EQ(got[3].voices, "v3,v4");

  BehaviourRequests().clear();
  const std::string long_text(100, 'x');
  Script_l2d_touch(long_text.c_str(), long_text.c_str(), long_text.c_str(), "girl");
  Script_l2d_free(1.0, long_text.c_str(), long_text.c_str(), "girl");
  EXPECT_EQ(BehaviourRequests().front().area.size(), 31u);
  EXPECT_EQ(BehaviourRequests().front().motion.size(), 31u);
  // The voice list of a tap is cut at 63 bytes and that of an idle motion at 79, so the two limits
  // must not be merged.
  EXPECT_EQ(BehaviourRequests().front().voices.size(), 63u);
  EXPECT_EQ(BehaviourRequests().back().motion.size(), 31u);
  EXPECT_EQ(BehaviourRequests().back().voices.size(), 79u);
}

TEST(FitRequestField, CutsBeforeADoubleByteCharacterThatWouldNotFit) {
  const std::string kana = platform::utf8_to_cp932("あいう");  // two bytes each
  struct row_t {
    std::string text;
    size_t bytes;
    std::string expected;
  };
  // The limit counts bytes, and a two-byte character is kept whole or dropped. With "a" and a
  // limit of 4, one kana brings the length to 3 and the next would need 5, so 3 bytes remain.
  const row_t rows[] = {
      {"abc", 31, "abc"},
      {"abcdef", 3, "abc"},
      {kana, 6, kana},
      {kana, 5, kana.substr(0, 4)},
      {"a" + kana, 4, "a" + kana.substr(0, 2)},
      {"a" + kana, 2, "a"},
      {"", 31, ""},
  };
  for (const row_t& row : rows) EXPECT_EQ(FitRequestField(row.text, row.bytes), row.expected) << row.bytes;
}

TEST(ModelSpeed, SetsTheManagersFactorWhenThereIsOne) {
  Script_l2d_speed(2.0);  // no manager: nothing
  Live2DManager manager;
  g_Live2DManager = &manager;
  Script_l2d_speed(0.5);
  EXPECT_EQ(manager.speed, 0.5);
  // The manager is a local object, so the global pointer must be cleared before it goes out of
  // scope.
  g_Live2DManager = nullptr;
}

}  // namespace model_commands_test
