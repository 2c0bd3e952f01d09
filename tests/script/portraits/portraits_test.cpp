// Standing portraits found by key, moved or replaced; the face image's slide
// and alpha against the window's fade.
#include "../scene/scene_fixture.h"
#include "framework/graphics/d3d_plane.h"
#include "script/message/message_window.h"
#include "script/portraits/portraits_behaviour.h"
#include "script/portraits/portraits_face.h"
#include "script/portraits/portraits_lip_sync.h"
#include "script/portraits/portraits_stand.h"

namespace scene_test {
namespace portraits_test {

// The search separates two results: an entry that the key itself names, and an entry showing the
// same character in another picture, which is to be replaced.
TEST(StandingSearch, SameCharacterByKeyPrefix) {
  struct case_t {
    const char* note;
    std::vector<standing_candidate_t> candidates;
    const char* key;
    int32_t position;
    // Both are indexes into candidates, with -1 for none.
    int32_t match, old;
  };
  // Position 1 is special: "s_ann_02" finds "s_ann_01" as the old picture at position 1 but finds
  // nothing at 5. A match by key does not depend on the position, as the second row asks for 6
  // while the portrait stands at 4.
  const case_t cases[] = {
      {"the same object", {{"s_ann_01", 4}}, "s_ann_01", 4, 0, -1},
      {"a key that begins the name", {{"s_ann_01", 4}}, "s_ann", 6, 0, -1},
      {"another picture of the character at position 1", {{"s_ann_01", 4}}, "s_ann_02", 1, -1, 0},
      {"another picture elsewhere is no match", {{"s_ann_01", 4}}, "s_ann_02", 5, -1, -1},
      {"another character", {{"s_ann_01", 4}}, "s_bob_01", 1, -1, -1},
      {"a letter after a digit still counts", {{"s_ann2a", 4}}, "s_ann2b", 1, -1, 0},
      {"only standing names", {{"bg", 0}, {"S_ann_01", 3}}, "bg", 3, -1, -1},
      {"the first in list order", {{"s_ann_01", 4}, {"s_ann_02", 5}}, "s_ann_03", 1, -1, 0},
      {"an empty key finds nothing", {{"s_ann_01", 4}}, "", 1, -1, -1},
  };
  for (const case_t& c : cases) {
    const standing_match_t found = FindStandingPortrait(c.candidates, c.key, c.position);
    EXPECT_EQ(found.match, c.match) << c.note;
    EXPECT_EQ(found.old, c.old) << c.note;
  }
}

class Portraits : public SceneFixture {
 protected:
  void SetUp() override { open_scene(); }
  // Puts a plain layer in the scene as if it already stood at the position. The index is set
  // directly, so no movement steps are queued.
  CLayer* standing(const char* name, int32_t position) {
    CLayer* layer = colour_layer(name, 0xFFFFFFFFu, 100, 200, 400);
    layer->layoutIndex = position;
    return layer;
  }
  // Returns -1 when no entry has the name.
  int32_t priority_of(const char* name) {
    for (const auto& entry : SceneList())
      if (entry->name == name) return entry->priority;
    return -1;
  }
};

TEST_F(Portraits, ShowingTheSameImageAgainAtItsPositionChangesNothing) {
  CLayer* ann = standing("s_ann_01", 4);
  EXPECT_EQ(ShowStandingPortrait("s_ann_01", 4, 0.5, 0, "s_ann_01"), ann);
  // Position 1 asks for no place of its own: a portrait already shown stays at 4 and gets no
  // steps.
  EXPECT_EQ(ShowStandingPortrait("s_ann_01", 1, 0.5, 0, "s_ann_01"), ann);
  EXPECT_TRUE(ann->steps.empty());
}

TEST_F(Portraits, AnotherPositionGlidesThereWithAScaleStep) {
  CLayer* ann = standing("s_ann_01", 4);
  EXPECT_EQ(ShowStandingPortrait("s_ann_01", 5, 0.5, 3, "s_ann_01"), ann);
  // The move comes first without the wait flag, so the scale step can run alongside it. Waiting on
  // the scale step alone then covers both.
  ASSERT_EQ(ann->steps.size(), 2u);
  EXPECT_EQ(ann->steps[0].kind, 2u);
  EXPECT_FLOAT_EQ(ann->steps[0].first, 960.0f);
  EXPECT_FLOAT_EQ(ann->steps[0].second, 324.0f);
  EXPECT_FALSE(ann->steps[0].state & kStepWait) << "the move is not waited for";
  EXPECT_EQ(ann->steps[1].kind, 5u);
  EXPECT_FLOAT_EQ(ann->steps[1].first, 0.8f);
  EXPECT_TRUE(ann->steps[1].state & kStepWait);
  EXPECT_EQ(ann->steps[1].curve, 3);
  // The index changes at once, before the glide has run, so a following call already sees the
  // portrait at 5.
  EXPECT_EQ(ann->layoutIndex, 5);
  EXPECT_EQ(priority_of("s_ann_01"), 109);
}

TEST_F(Portraits, AFadeInProgressStillReachesItsEndAfterAMove) {
  CLayer* ann = standing("s_ann_01", 4);
  std::vector<SceneStep> fading{int_step(4, 2.0, 200)};
  SetLayerSteps(ann, fading, 0);
  ShowStandingPortrait("s_ann_01", 3, 0.5, 0, "s_ann_01");
  // The move would otherwise drop the running fade. It is added again behind the two new steps
  // with its end value of 200 kept, but over 0.3 instead of its former 2.0.
  ASSERT_EQ(ann->steps.size(), 3u);
  EXPECT_EQ(ann->steps[2].kind, 4u);
  EXPECT_EQ(ann->steps[2].FirstInt(), 200);
  EXPECT_DOUBLE_EQ(ann->steps[2].duration, 0.3);
}

TEST_F(Portraits, ANewPictureOfTheCharacterReplacesTheOldOne) {
  standing("s_ann_01", 4);
  standing("s_bob_01", 5);
  // Position 1 replaces by character, so Ann's old picture goes while Bob at 5 is left alone.
  ShowStandingPortrait("s_ann_02", 1, 0.5, 0, "s_ann_02");
  EXPECT_EQ(FindLayer("s_ann_01"), nullptr) << "the old picture goes under a cross-fade";
  EXPECT_NE(FindLayer("s_bob_01"), nullptr);
}

TEST_F(Portraits, AnEmptyKeyFadesOutOrRemovesWhatStandsThere) {
  CLayer* ann = standing("s_ann_01", 3);
  EXPECT_EQ(ShowStandingPortrait("", 3, 0.5, 0, ""), nullptr);
  // With a time of 0.5 the layer stays for now and gets a fade to 0 followed by a step of kind 10.
  // With 0.0, as for the second portrait below, it is gone when the call returns.
  ASSERT_EQ(ann->steps.size(), 2u);
  EXPECT_EQ(ann->steps[0].kind, 4u);
  EXPECT_EQ(ann->steps[0].FirstInt(), 0);
  EXPECT_EQ(ann->steps[1].kind, 10u);
  standing("s_bob_01", 4);
  EXPECT_EQ(ShowStandingPortrait("", 4, 0.0, 0, ""), nullptr);
  EXPECT_EQ(FindLayer("s_bob_01"), nullptr);
}

// Portrait models that draw nothing; the kit records the paths it loads.
struct fake_model_t final : scene_model_t {
  void Draw() override {}
  void StartMotion(const char*, int32_t, bool) override {}
  std::unique_ptr<scene_model_t> Clone() const override { return std::make_unique<fake_model_t>(); }
};
struct fake_kit_t final : scene_model_kit_t {
  std::unique_ptr<scene_model_t> Load(const char* path, int32_t) override {
    loaded.emplace_back(path);
    return std::make_unique<fake_model_t>();
  }
  void Advance(double, double) override {}
  std::vector<std::string> loaded;
};

TEST_F(Portraits, ModelsShareTheAlgorithmWithoutTheSceneScale) {
  fake_kit_t kit;
  SetSceneModelKit(&kit);
  // Not 1, so that a scale wrongly multiplied by it would show as 0.8 * 1.5 = 1.2.
  SceneScale = 1.5;
  CL2DModel* mio = ShowStandingModel("s_mio_01", 4, 0.0, 0, "s_mio_01");
  ASSERT_NE(mio, nullptr);
  ASSERT_EQ(kit.loaded.size(), 1u);
  EXPECT_NE(kit.loaded[0].find("s_mio_01\\s_mio_01"), std::string::npos) << kit.loaded[0];
  EXPECT_FLOAT_EQ(mio->model->scale_x, 0.8f) << "a model takes the position's scale unchanged";
  EXPECT_FLOAT_EQ(mio->model->posX, 320.0f);
  EXPECT_EQ(mio->position, 4);
  // The same pointer comes back: the model is moved with steps, as a picture is, and not built
  // again.
  EXPECT_EQ(ShowStandingModel("s_mio_01", 5, 0.4, 0, "s_mio_01"), mio);
  ASSERT_EQ(mio->steps.size(), 2u);
  EXPECT_FLOAT_EQ(mio->steps[0].first, 960.0f);
  EXPECT_EQ(mio->position, 5);
  CL2DModel* next = ShowStandingModel("s_mio_02", 1, 0.0, 0, "s_mio_02");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(FindModel("s_mio_01"), nullptr) << "replaced in place";
  // The call asked for position 1, and the new model takes over position 5 from the one it
  // replaces.
  EXPECT_EQ(next->position, 5);
  // The kit is local to this test and the scale is global, so both are put back before the next
  // test.
  SetSceneModelKit(nullptr);
  SceneScale = 1.0;
}

TEST_F(Portraits, TheFaceSlidesAndFadesWithTheWindow) {
  MessageWindow& window = MessageWindows()[0];
  // The window is shared between tests, so it is reset here and again at the end.
  window = MessageWindow{};
  window.visibility = 2;
  D3DPlane plane;
  plane.width = 100;
  struct case_t {
    int32_t face_mode;
    int32_t visibility;
    float fade_time;
    uint32_t alpha;
    float x;
  };
  // The rows fit a fade over 0.2. With visibility 0 the shown part is time / 0.2, with 2 it is one
  // minus that. For 0.05 and visibility 0 it is 0.25: alpha 255 * 0.25 rounds to 64, and x is -100
  // * 0.75 = -75. Face mode 0 slides in from the left edge, mode 1 from the right, where half
  // shown gives 1280 + 50 = 1330.
  for (const case_t c :
       {case_t{1, 2, 0.1f, 128, 1330}, case_t{0, 2, 0.1f, 128, -50}, case_t{0, 0, 0.05f, 64, -75},
        case_t{1, 0, 0.2f, 255, 1280}, case_t{1, 2, 0.0f, 255, 1280}}) {
    window.face_mode = c.face_mode;
    window.visibility = c.visibility;
    Scenario().window_fade_time = c.fade_time;
    ASSERT_TRUE(FacePlaneUpdate(&plane, 0.016, &window));
    EXPECT_EQ(plane.color >> 24, c.alpha) << c.face_mode << " " << c.visibility << " " << c.fade_time;
    EXPECT_FLOAT_EQ(plane.x, c.x);
    EXPECT_FLOAT_EQ(plane.y, 720.0f);
  }
  window = MessageWindow{};
}

}  // namespace
}  // namespace scene_test

namespace scene_test {
namespace portraits_test {

TEST(LipSync, TheVoicesCharacterOrAnyFreeModelSpeaks) {
  struct case_t {
    const char* name;
    int32_t kind;
    int row;
    bool speaks;
  };
  // A standing model speaks when its name fits the character of the voice's row, without regard to
  // case. A placed model speaks for any row, but not if its name begins like a standing one, as
  // "s_free" does. The kind counts too: "free" as a standing model stays silent.
  const case_t cases[] = {
      {"s_shione_01", kSceneStandingModel, 0, true},  {"S_SHIONE", kSceneStandingModel, 0, true},
      {"s_honori_01", kSceneStandingModel, 0, false}, {"s_honori_01", kSceneStandingModel, 1, true},
      {"free", kScenePlacedModel, 0, true},           {"free", kSceneStandingModel, 1, false},
      {"s_free", kScenePlacedModel, 0, false},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(LipSyncQualifies(c.name, c.kind, kLipSyncRows[c.row]), c.speaks) << c.name << " row " << c.row;
  EXPECT_FLOAT_EQ(MouthOpening(0), 0.0f);
  // A plain share of 32768 would give 0.25 here. The expected 0.5 means that quiet sound opens the
  // mouth further than in proportion.
  EXPECT_NEAR(MouthOpening(8192), 0.5f, 1e-4);
  EXPECT_FLOAT_EQ(MouthOpening(32768), 1.0f);
}

}  // namespace
}  // namespace scene_test

namespace scene_test {
namespace portraits_test {

// Records motions as name and mode, such as "nod/1", and lets a test decide whether it is busy.
// Clone gives nothing, as no behaviour test copies a model.
struct acting_model_t final : scene_model_t {
  void Draw() override {}
  void StartMotion(const char* name, int32_t mode, bool) override {
    motions.push_back(std::string(name) + "/" + std::to_string(mode));
  }
  std::unique_ptr<scene_model_t> Clone() const override { return nullptr; }
  bool Busy() const override { return busy; }
  void SetLookTarget(float x, float y) override { look = {x, y}; }
  bool HitArea(const char* area, float x, float) const override {
    // The area covers x below 100 at any height, so a test can step in or out of it by changing x
    // alone.
    return std::string(area) == "head" && x < 100;
  }
  bool busy = false;
  // Starts at a value no test expects, so a target that was never set cannot pass for one.
  std::pair<float, float> look{-1, -1};
  std::vector<std::string> motions;
};

// Static, because the input functions in SetUp capture nothing. SetUp does not reset x and y, so a
// test that depends on the pointer sets it itself.
struct frame_input_t {
  static inline float x = 0, y = 0;
  static inline bool clicked = false, active = false;
  static inline std::vector<std::string> voices;
};

class Behaviours : public SceneFixture {
 protected:
  void SetUp() override {
    open_scene();
    BehaviourRequests().clear();
    frame_input_t::clicked = frame_input_t::active = false;
    frame_input_t::voices.clear();
    // The functions are given by position, so their order here must follow the order of the
    // members in the structure.
    BehaviourInput() = {[](float, float) { return false; },
                        [](float& x, float& y) {
                          x = frame_input_t::x;
                          y = frame_input_t::y;
                        },
                        [] { return frame_input_t::clicked; },
                        [] { return frame_input_t::active; },
                        [](float&, float&) {},
                        [](const char* name) {
                          frame_input_t::voices.emplace_back(name);
                          return true;
                        }};
    auto made = std::make_unique<acting_model_t>();
    // The plain pointer is taken before ownership moves into the scene entry. It is valid while
    // that entry stays in SceneList.
    model = made.get();
    SceneList().push_back(
        std::make_unique<SceneEntry>(kSceneStandingModel, "s_mio", new CL2DModel(std::move(made)), 100));
  }
  void TearDown() override {
    BehaviourRequests().clear();
    // Puts the default input back so that later tests do not read the values of frame_input_t.
    BehaviourInput() = DefaultBehaviourInput();
    SceneFixture::TearDown();
  }
  acting_model_t* model = nullptr;
};

TEST_F(Behaviours, TheEyesFollowThePointerForThreeSecondsAfterTheLastInput) {
  BehaviourRequests().push_back(LookRequest("s_mio"));
  frame_input_t::x = 2000;  // clamped into the scene
  frame_input_t::y = 300;
  frame_input_t::active = true;
  RunPortraitBehaviours(0.1);
  EXPECT_EQ(model->look, (std::pair<float, float>{1280, 300}));
  frame_input_t::active = false;
  frame_input_t::x = 500;
  // The time without input is now 2.9, still under three seconds. The next run brings it to 3.1,
  // and the target returns to zero although the pointer has not moved.
  RunPortraitBehaviours(2.9);
  EXPECT_EQ(model->look, (std::pair<float, float>{500, 300})) << "still following";
  RunPortraitBehaviours(0.2);
  EXPECT_EQ(model->look, (std::pair<float, float>{0, 0})) << "ahead again";
}

TEST_F(Behaviours, ATapOnTheAreaPlaysAMotionAndOneOfItsVoices) {
  BehaviourRequests().push_back(TapAreaRequest("s_mio", "head", "nod", "v1, v2/v3"));
  frame_input_t::x = 150;
  // The click stays on for all three runs, so the area and the busy state alone decide whether the
  // motion starts.
  frame_input_t::clicked = true;
  RunPortraitBehaviours(0.1);
  EXPECT_TRUE(model->motions.empty()) << "outside the area";
  frame_input_t::x = 50;
  model->busy = true;
  RunPortraitBehaviours(0.1);
  EXPECT_TRUE(model->motions.empty()) << "busy";
  model->busy = false;
  RunPortraitBehaviours(0.1);
  EXPECT_EQ(model->motions, (std::vector<std::string>{"nod/1"}));
  ASSERT_EQ(frame_input_t::voices.size(), 1u);
  // The voice list is split at commas, spaces and slashes. Which of the three is played is left
  // open, so any of them passes.
  EXPECT_NE(std::string("v1 v2 v3").find(frame_input_t::voices[0]), std::string::npos);
}

TEST_F(Behaviours, AnIdleMotionWaitsForAQuietIntervalAndRequestsOfGoneModelsGo) {
  BehaviourRequests().push_back(IdleMotionRequest("s_mio", 1.0, "stretch", ""));
  BehaviourRequests().push_back(LookRequest("nobody"));
  RunPortraitBehaviours(0.6);
  // The look request names a model that is not in the scene and is dropped during the run; the
  // idle request stays.
  EXPECT_EQ(BehaviourRequests().size(), 1u);
  frame_input_t::active = true;
  RunPortraitBehaviours(0.1);  // input puts the timer back
  frame_input_t::active = false;
  RunPortraitBehaviours(0.6);
  // Without the reset the two runs of 0.6 would already have passed the interval of 1.0. Counted
  // from the input, 0.6 is too short, and the next 0.4 completes it.
  EXPECT_TRUE(model->motions.empty());
  RunPortraitBehaviours(0.4);
  EXPECT_EQ(model->motions, (std::vector<std::string>{"stretch/1"}));
  // An empty voice list still plays the motion, but no voice with it.
  EXPECT_TRUE(frame_input_t::voices.empty());
}

}  // namespace
}  // namespace scene_test
