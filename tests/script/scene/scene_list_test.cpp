/*
 * Checks how the scene list finds, replaces, copies, captures, sorts and removes its entries, and
 * what remains when a load fails. The fixture gives each test an empty 1280 x 720 scene without
 * the GL window. Models come from a fake kit registered in SetUp, so a test can read back what the
 * scene asked of them. An entry does not free its object when destroyed, so lifetimes are followed
 * through a live count for models and the plane list for layers.
 */
#include <gtest/gtest.h>

#include "scene_fixture.h"

namespace scene_list_test {

using scene_test::int_step;
using scene_test::step;

// Raised by the model constructor and lowered by the destructor, so it must be back at 0 once a
// test's scene is emptied.
int live_models = 0;

// Records the calls the scene makes. A motion is kept as name:value, with a plus sign when begun
// is true, so "wave:2+" is motion wave, value 2, begun.
class fake_model_t final : public scene_model_t {
 public:
  fake_model_t() { ++live_models; }
  ~fake_model_t() override { --live_models; }
  void Draw() override { ++draws; }
  void StartMotion(const char* name, int32_t value, bool begun) override {
    motions.push_back(std::string(name) + ":" + std::to_string(value) + (begun ? "+" : ""));
  }
  // Builds the copy through the default constructor so that it is counted in live_models. Only the
  // position carries over; draws and motions start empty.
  std::unique_ptr<scene_model_t> Clone() const override {
    auto copy = std::make_unique<fake_model_t>();
    copy->posX = posX;
    copy->posY = posY;
    return copy;
  }
  int draws = 0;
  std::vector<std::string> motions;
};

// Knows the single path "m1" and returns null for others, which drives the failure cases. The mode
// is recorded before the path is checked, so failed loads appear in modes too.
class fake_kit_t final : public scene_model_kit_t {
 public:
  std::unique_ptr<scene_model_t> Load(const char* path, int32_t mode) override {
    modes.push_back(mode);
    if (std::string(path) != "m1") return nullptr;
    auto model = std::make_unique<fake_model_t>();
    // A position away from the scene's corner shows whether the scene keeps the model's own place
    // or overrides it.
    model->posX = 300;
    model->posY = 200;
    return model;
  }
  void Advance(double seconds, double) override { advanced += seconds; }
  std::vector<int32_t> modes;
  double advanced = 0;
};

class SceneListTest : public scene_test::SceneFixture {
 protected:
  void SetUp() override {
    open_scene();
    SetSceneModelKit(&kit_);
  }
  void TearDown() override {
    // The order matters: the base class empties the scene first, which destroys the models. Then
    // the pointer to kit_ is dropped before that member dies, and only then can the live count be
    // expected to be 0.
    SceneFixture::TearDown();
    SetSceneModelKit(nullptr);
    EXPECT_EQ(live_models, 0);
  }
  fake_kit_t kit_;
};

// Object lookup ignores case and accepts a prefix, so "FADE" finds "FADEOUT" even though "fade"
// matches in full further down the list. Layer lookup ignores case as well but compares whole
// names.
TEST_F(SceneListTest, FindByPrefixOrExactName) {
  colour_layer("FADEOUT", 0xFF000000u, 1);
  colour_layer("fade", 0xFF000000u, 2);
  colour_layer("bg", 0xFF000000u, 0);
  EXPECT_EQ(FindSceneObject("FADE")->name, "FADEOUT");  // the first in list order
  EXPECT_EQ(FindSceneObject("Bg")->name, "bg");
  EXPECT_EQ(FindSceneObject("nothing"), nullptr);
  EXPECT_EQ(FindLayer("Fade"), SceneList()[1]->layer);
  EXPECT_EQ(FindLayer("FAD"), nullptr);  // layers need the whole name
  EXPECT_EQ(FindSprite("bg"), nullptr);  // of their own kind
  EXPECT_EQ(FindSceneEntryOfLayer(FindLayer("bg"))->name, "bg");
}

// A null name clears the list, a plain name removes its whole-name matches, and a leading star
// turns the choice round: "*BG" keeps both BG entries and removes the rest. Case is ignored, and
// "a" leaves "ab" alone.
TEST_F(SceneListTest, RemovalByName) {
  struct row_t {
    const char* name;
    std::vector<std::string> left;
  };
  const row_t rows[] = {
      {nullptr, {}},
      {"*BG", {"BG", "BG"}},
      {"*bg", {"BG", "BG"}},
      {"a", {"BG", "ab", "BG"}},
      {"A", {"BG", "ab", "BG"}},
      {"*", {}},
  };
  for (const row_t& row : rows) {
    RemoveSceneObjects(nullptr);
    for (const char* name : {"BG", "a", "ab", "BG"}) {
      // Entries are pushed by hand because the creating functions replace an entry of the same
      // name, and this list needs two called BG.
      auto* layer = new CLayer;
      SceneList().push_back(std::make_unique<SceneEntry>(0, name, layer, 0));
    }
    RemoveSceneObjects(row.name);
    EXPECT_EQ(names(), row.left) << (row.name ? row.name : "(null)");
  }
}

// Names that differ only in case count as the same, so the second call leaves one entry, with
// priority 2.
TEST_F(SceneListTest, CreatingReplacesTheEntriesOfTheName) {
  colour_layer("x", 0xFF000000u, 1);
  colour_layer("X", 0xFFFFFFFFu, 2);
  ASSERT_EQ(SceneList().size(), 1u);
  EXPECT_EQ(SceneList()[0]->priority, 2);
}

// The size is scaled, 200 x 100 at 0.5 giving 100 x 50, while the position is the scene's top left
// corner as it stands.
TEST_F(SceneListTest, ColourLayerCoversItsSizeTimesTheSceneScale) {
  SceneRect = {40, 10, 40 + 640, 10 + 360};
  SceneScale = 0.5;
  CLayer* layer = colour_layer("c", 0x80FF0000u, 3, 200, 100);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->width, 100);
  EXPECT_EQ(layer->height, 50);
  EXPECT_EQ(layer->x, 40);
  EXPECT_EQ(layer->y, 10);
  const void* vertices = nullptr;
  UINT count = 0;
  ASSERT_EQ(layer->GetVertices(&vertices, &count), 0);
  const auto* quad = static_cast<const plane_vertex1_t*>(vertices);
  // Vertices are relative to the layer and shifted by half a pixel: the right edge is 100 - 0.5 =
  // 99.5, without the layer's x of 40.
  EXPECT_FLOAT_EQ(quad[3].x, 99.5f);
  EXPECT_FLOAT_EQ(quad[3].y, 49.5f);
  EXPECT_FLOAT_EQ(quad[0].z, 0.1f);
  EXPECT_EQ(quad[0].color, 0x80FF0000u);
}

// The picture is 64 wide and repeated twice, so 128 across. Kind 0 also takes the scene scale, 128
// x 1.5 = 192, while kind 1 stays at 128.
TEST_F(SceneListTest, ImageLayerRepeatsRatherThanStretches) {
  const std::string path =
      write_file("pic.bmp", d3dapp_test::bmp32(64, 32, d3dapp_test::solid(64, 32, 0xFF00FF00u)));
  struct row_t {
    int32_t kind;
    float scale;
    float right;
  };
  for (const row_t row : {row_t{0, 1.0f, 128.0f}, row_t{0, 1.5f, 192.0f}, row_t{1, 1.5f, 128.0f}}) {
    SceneScale = row.scale;
    ASSERT_EQ(LoadLayerImage(path.c_str(), 5, 2.0f, 1.0f, row.kind, "img"), S_OK);
    CLayer* layer = FindLayer("img");
    ASSERT_NE(layer, nullptr);
    const void* vertices = nullptr;
    UINT count = 0;
    ASSERT_EQ(layer->GetVertices(&vertices, &count), 0);
    const auto* quad = static_cast<const plane_vertex1_t*>(vertices);
    EXPECT_FLOAT_EQ(quad[3].x + 0.5f, row.right) << row.kind << " " << row.scale;
    // The texture may be wider than the picture, so one repeat spans 64 / texture_width in u
    // rather than a fixed 1.
    EXPECT_FLOAT_EQ(quad[3].u, 64.0f / static_cast<float>(layer->texture->texture_width) * 2.0f);
    // The origin is the middle of the unscaled 64 x 32 picture, and the layer is placed by that
    // point, so its top left lands on the scene's corner.
    EXPECT_EQ(layer->origin_x, 32.0f);
    EXPECT_EQ(layer->x, 32.0f);
    EXPECT_EQ(layer->y, 16.0f);
    EXPECT_EQ(SceneList().back()->kind, row.kind);
  }
}

// A leading # names an existing layer to copy, in any case. The copy takes over the texture
// pointer, position and colour, but not the queued steps.
TEST_F(SceneListTest, CopyOfALayerSharesItsPicture) {
  const std::string path =
      write_file("pic.bmp", d3dapp_test::bmp32(8, 8, d3dapp_test::solid(8, 8, 0xFF0000FFu)));
  ASSERT_EQ(LoadLayerImage(path.c_str(), 1, 1, 1, 0, "src"), S_OK);
  CLayer* source = FindLayer("src");
  source->x = 77;
  source->color = 0x80FFFFFFu;
  std::vector<SceneStep> steps{step(2, 1.0, 5, 5)};
  SetLayerSteps(source, steps, 0);
  ASSERT_EQ(LoadLayerImage("#SRC", 2, 1, 1, 0, "copy"), S_OK);
  CLayer* copy = FindLayer("copy");
  EXPECT_EQ(copy->texture, source->texture);
  EXPECT_EQ(copy->x, 77);
  EXPECT_EQ(copy->color, 0x80FFFFFFu);
  EXPECT_TRUE(copy->steps.empty());
}

TEST_F(SceneListTest, MissingPicturesAndSourcesFailWithoutAnEntry) {
  colour_layer("gone", 0xFF000000u, 1);
  EXPECT_EQ(LoadLayerImage((home_.path() / "none.png").string().c_str(), 1, 1, 1, 0, "gone"), E_FAIL);
  EXPECT_EQ(FindLayer("gone"), nullptr);  // removed before the load, and stays removed
  EXPECT_EQ(LoadLayerImage("#nobody", 1, 1, 1, 0, "copy"), E_FAIL);
  // Counted before the sprite and model lookups below, so the one message belongs to the layer
  // copy.
  EXPECT_EQ(log_.count("no layer \"nobody\" to copy"), 1u);
  EXPECT_EQ(CreateSceneSprite("s", "#nobody"), nullptr);
  EXPECT_EQ(CreateSceneSprite("s", "NO_SUCH_SPRITE"), nullptr);
  EXPECT_EQ(CreateSceneModel(3, "m", "missing", 1), nullptr);
  EXPECT_EQ(CreateSceneModel(3, "m", "#missing", 1), nullptr);
  EXPECT_TRUE(SceneList().empty());
}

// Destroying an entry must leave its object alive; FreeSceneEntryObjects is the call that deletes
// it and clears the pointer.
TEST_F(SceneListTest, EntryKeepsItsObjectUntilFreed) {
  auto* layer = new CLayer;
  { SceneEntry entry(0, "x", layer, 0); }
  // Destroying the entry left the layer alive.
  EXPECT_NE(std::find(D3DPlaneList().begin(), D3DPlaneList().end(), layer), D3DPlaneList().end());
  // A second entry takes the same layer over so that it can be freed; otherwise it would stay in
  // the plane list.
  SceneEntry entry(0, "x", layer, 0);
  FreeSceneEntryObjects(entry);
  EXPECT_EQ(entry.layer, nullptr);
  EXPECT_TRUE(D3DPlaneList().empty());
}

TEST_F(SceneListTest, SpriteEntriesAreKindTwoAtPriority110) {
  SceneEntry entry("s", new CSprite);
  EXPECT_EQ(entry.kind, kSceneSprite);
  EXPECT_EQ(entry.priority, kSceneSpritePriority);
  FreeSceneEntryObjects(entry);
}

// The kit places its model at 300, 200. A placed model is moved to the scene's corner, while a
// standing one keeps that position as its base.
TEST_F(SceneListTest, ModelsLoadCopyAndLeave) {
  CL2DModel* placed = CreateSceneModel(kScenePlacedModel, "p", "m1", 4);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->model->posX, 0.0f);  // the scene's top left
  EXPECT_EQ(placed->baseX, 0.0f);
  CL2DModel* standing = CreateSceneModel(kSceneStandingModel, "s", "m1", 3);
  ASSERT_NE(standing, nullptr);
  EXPECT_EQ(standing->baseX, 300.0f);
  EXPECT_EQ(kit_.modes, (std::vector<int32_t>{1, 3}));
  CL2DModel* copy = CreateSceneModel(kSceneStandingModel, "c", "#S", 3);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->model->posX, 300.0f);
  // The copy has a model of its own, so removing "s" takes the count from 3 to 2 and leaves "c"
  // intact.
  EXPECT_EQ(live_models, 3);
  RemoveSceneObjects("s");
  EXPECT_EQ(live_models, 2);
}

// A positive duration holds back later steps and a negative one does not. The motion therefore
// waits for the one-second fade, then runs in the frame that ends it, together with the start of
// the move.
TEST_F(SceneListTest, ModelSteps) {
  CL2DModel* model = CreateSceneModel(kSceneStandingModel, "m", "m1", 3);
  ASSERT_NE(model, nullptr);
  auto* fake = static_cast<fake_model_t*>(model->model.get());
  SceneStep motion = int_step(11, 0, 2);
  motion.name = "wave";
  std::vector<SceneStep> steps{int_step(4, 1.0, 0), motion, step(2, -1.0, 400, 100)};
  SetModelSteps(model, steps, 0);
  UpdateSceneObjects(0.0);
  UpdateSceneObjects(0.5);
  // Model opacity keeps its fraction: half of 255 is 127.5, not cut to 127 as a layer's alpha is.
  EXPECT_NEAR(fake->opacity, 127.5f / 255.0f, 1e-6f);
  EXPECT_TRUE(fake->motions.empty());  // held by the fade
  UpdateSceneObjects(0.5);
  EXPECT_EQ(fake->opacity, 0.0f);
  EXPECT_EQ(fake->motions, std::vector<std::string>{"wave:2+"});
  EXPECT_EQ(fake->posX, 300.0f);  // the move's first frame only starts it
  UpdateSceneObjects(1.0);
  EXPECT_EQ(fake->posX, 400.0f);
  // The kit receives each frame's time once: 0 + 0.5 + 0.5 + 1.0 = 2.0.
  EXPECT_EQ(kit_.advanced, 2.0);
}

// While skipping, a model not yet drawn is advanced by one second before its first draw; the drawn
// flag stops this from happening again.
TEST_F(SceneListTest, DrawingWhileSkippingSettlesNewModelsFirst) {
  CL2DModel* model = CreateSceneModel(kSceneStandingModel, "m", "m1", 3);
  ASSERT_NE(model, nullptr);
  auto* fake = static_cast<fake_model_t*>(model->model.get());
  Scenario().skip_mode = true;
  DrawScene(1.0f);
  EXPECT_EQ(kit_.advanced, 1.0);
  EXPECT_EQ(fake->draws, 1);
  EXPECT_TRUE(model->drawn);
  DrawScene(1.0f);  // drawn once already: no second advance
  EXPECT_EQ(kit_.advanced, 1.0);
}

TEST_F(SceneListTest, EffectsAndOverlaysComeAfterTheEntries) {
  // Static, so that the hooks can reach it without capturing; cleared because it outlives a single
  // run of the test.
  static std::vector<std::string> order;
  order.clear();
  SceneHooks().draw_effects = [] { order.push_back("effects"); };
  SceneHooks().draw_overlays = [] { order.push_back("overlays"); };
  static fake_model_t* fake = nullptr;
  fake = static_cast<fake_model_t*>(CreateSceneModel(kSceneStandingModel, "m", "m1", 3)->model.get());
  SceneHooks().lip_sync = [](double) { order.push_back("draws " + std::to_string(fake->draws)); };
  DrawScene(1.0f);
  UpdateSceneObjects(0.0);  // no lip-sync without time
  UpdateSceneObjects(0.1);
  // The zero-time update adds nothing. The last item shows the model had been drawn once by the
  // time lip-sync ran.
  EXPECT_EQ(order, (std::vector<std::string>{"effects", "overlays", "draws 1"}));
}

// Priority sorts upwards and equal priorities sort by x downwards, so 500 comes before 10 and the
// left layer is drawn over the right one.
TEST_F(SceneListTest, EqualPrioritiesDrawRightmostLayerFirst) {
  colour_layer("left", 0xFF000000u, 5)->x = 10;
  colour_layer("right", 0xFF000000u, 5)->x = 500;
  colour_layer("low", 0xFF000000u, 1);
  SortSceneList();
  EXPECT_EQ(names(), (std::vector<std::string>{"low", "right", "left"}));
}

// With no name given, the capture clears the list and enters as "BG". Its origin and position are
// both the centre, 1280 / 2 and 720 / 2, so it covers the scene.
TEST_F(SceneListTest, CaptureWithoutANameReplacesTheScene) {
  colour_layer("a", 0xFF000000u, 1);
  colour_layer("b", 0xFF000000u, 2);
  ASSERT_EQ(CaptureLayer(nullptr, nullptr, 1.0f, 0), S_OK);
  EXPECT_EQ(names(), std::vector<std::string>{"BG"});
  CLayer* layer = FindLayer("BG");
  EXPECT_EQ(layer->captured, 1);
  EXPECT_EQ(layer->width, 1280);
  EXPECT_EQ(layer->origin_x, 640.0f);
  EXPECT_EQ(layer->x, 640.0f);
  EXPECT_EQ(layer->y, 360.0f);
  EXPECT_STREQ(layer->texture->log_name(""), "BG");
}

TEST_F(SceneListTest, CaptureOfALayerAndOfNothing) {
  colour_layer("a", 0xFF000000u, 1);
  // An unknown source returns 1 rather than E_FAIL and leaves the list untouched.
  EXPECT_EQ(CaptureLayer("copy", "nobody", 1.0f, 3), 1);
  EXPECT_EQ(names(), std::vector<std::string>{"a"});
  ASSERT_EQ(CaptureLayer("half", nullptr, 0.5f, 3), S_OK);
  // The scale applies to the source layer's size, not the screen's: 640 x 360 at 0.5 gives 320 x
  // 180.
  ASSERT_EQ(CaptureLayer("quarter", "half", 0.5f, 4), S_OK);
  EXPECT_EQ(FindLayer("quarter")->width, 320);
  EXPECT_EQ(FindLayer("quarter")->height, 180);
  // A capture may replace its own source.
  ASSERT_EQ(CaptureLayer("half", "half", 1.0f, 3), S_OK);
  EXPECT_EQ(FindLayer("half")->width, 640);
}

TEST_F(SceneListTest, CrossFadeFadesTheOldPictureOut) {
  ASSERT_TRUE(StartCrossFade(0.5));
  CLayer* fade = FindLayer("FADE");
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(FindSceneObject("FADE")->priority, 199);
  ASSERT_EQ(fade->steps.size(), 2u);
  EXPECT_EQ(fade->steps[0].state, kStepActive | kStepWait);
  EXPECT_DOUBLE_EQ(SceneState().skipped_time, 0.5);
  // The zero-time frame starts the fade's clock. A quarter second of the half second then gives
  // 255 x 0.5 = 127.5, cut to 127.
  UpdateSceneObjects(0.0);
  UpdateSceneObjects(0.25);
  EXPECT_EQ(FindLayer("FADE")->color >> 24, 127u);
  UpdateSceneObjects(0.25);
  // Looked up by name again because the earlier pointer is no longer valid once the layer has left
  // the scene.
  EXPECT_EQ(FindLayer("FADE"), nullptr);
}

}  // namespace
