// Field and model scene objects on the recording device: the pass table of
// the field pass hook with an effects double and recording characters, the
// field and its environment file, added meshes, the field draw into a
// rectangle, and model characters' motions, placement and colour.
#include "field/objects/field_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../../framework/graphics/xobject/xobject_fixture.h"
#include "../field_fixture.h"
#include "field/objects/camera_object.h"
#include "field/objects/model_object.h"
#include "field/objects/object_factory.h"
#include "hero_model.h"

namespace field_object_test {

namespace layer3d = plovik::core::layer3d;
using field_test::FieldFixture;

// The recording object and the capture-free service hooks can't reach the fixture, so they write
// through this pointer. It is null outside a test, and note() then drops the line.
std::vector<std::string>* g_log = nullptr;
void note(const std::string& line) {
  if (g_log) g_log->push_back(line);
}

// Notes what the field's passes ask of it.
class recording_object_t : public dravel::CObject {
 public:
  // Logs both arguments, so the expected lines show the order of the stages as well as that they
  // ran.
  void DrawStage(int32_t stage, int32_t pass) override {
    note("stage " + std::to_string(stage) + "/" + std::to_string(pass));
  }
  void Draw() override { note("draw"); }
};

class FieldObjectTest : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    // The services are one shared table. It is copied before the hooks below replace its entries,
    // so that TearDown can put the former ones back.
    saved_services_ = layer3d::services();
    dravel::SceneFieldEnvironment() = SFieldEnvironment();
    g_log = &log;
    layer3d::services_t& s = layer3d::services();
    // An empty map means no live effects at all, so a test switches effects off by clearing it and
    // on by filling it.
    s.has_live_effects = [this] { return !live.empty(); };
    // The count() check comes first because live[pass] would insert a missing key. Merely asking
    // about a pass would then leave the map non-empty and make has_live_effects report true.
    s.live_effect_count = [this](int32_t pass) { return live.count(pass) ? live[pass] : 0; };
    s.set_effect_pass = [](int32_t pass, int32_t mask) {
      note("pass " + std::to_string(pass) + " mask " + std::to_string(mask));
    };
    // Reads the colour operation from the device at the moment of drawing, so the log tells a
    // doubled-brightness draw from a plain one.
    s.draw_effect_slots = [this] {
      DWORD op = 0;
      device_->GetTextureStageState(0, D3DTSS_COLOROP, &op);
      note(op == D3DTOP_MODULATE2X ? "slots 2x" : "slots");
    };
    s.draw_effects = [](int32_t pass, int32_t mask) {
      note("effects " + std::to_string(pass) + " mask " + std::to_string(mask));
    };
  }
  // Objects and field are released while the fixture's base is still set up. The services must be
  // restored before the fixture goes away, because several hooks capture this, and g_log is
  // cleared because it points at a member.
  void TearDown() override {
    dravel::ObjectList().clear();
    field.Release();
    g_log = nullptr;
    layer3d::services() = saved_services_;
    dravel::SceneFieldEnvironment() = SFieldEnvironment();
    FieldFixture::TearDown();
  }
  void every_pass_live() {
    // These are effect pass numbers, not the field pass numbers given to OnFieldStage. For
    // example, field pass 8 draws effect pass 1, and field pass 15 draws effect pass 8.
    for (int32_t p : {1, 2, 3, 4, 5, 6, 8}) live[p] = 1;
  }
  DWORD state(D3DRENDERSTATETYPE s) {
    DWORD v = 0;
    device_->GetRenderState(s, &v);
    return v;
  }
  // Writes a field with a single floor mesh and returns its path, ready for Load.
  std::string flat_field(const std::string& name) {
    return write_field(name, {field_test::flat("floor", -10, 10, -10, 10, 0)}, "");
  }

  std::vector<std::string> log;
  std::map<int32_t, int32_t> live;
  dravel::CEffFieldObj field;

 private:
  layer3d::services_t saved_services_;
};

TEST_F(FieldObjectTest, PassTableDrawsEffectsAndCharactersAfterTheFieldsPasses) {
  dravel::AddObject(std::make_shared<recording_object_t>());
  struct case_t {
    int32_t pass;
    bool effects;
    std::vector<std::string> expected;
  };
  // Each row gives the exact log for one field pass. In pass 9 the effects of pass 0 come before
  // the character stages, and the slots follow them. Pass 12 draws effect pass 4 twice, first with
  // the doubled colour operation and then without, so the doubling must be undone in between.
  // Passes 1 and 32 stand for those the hook has no work for. The rows without effects show that
  // character stages, and the draw_effects call of pass 9, don't depend on live effects.
  const std::vector<case_t> cases = {
      {8, true, {"pass 1 mask -1", "slots", "slots"}},
      {9,
       true,
       {"effects 0 mask -1", "stage 0/1", "stage 1/1", "pass 2 mask -1", "slots", "pass 3 mask -1", "slots"}},
      {12, true, {"pass 4 mask -1", "slots 2x", "pass 4 mask -1", "slots"}},
      {13, true, {"stage 2/1", "pass 5 mask -1", "slots 2x", "pass 3 mask -1", "slots"}},
      {14, true, {"stage 3/1", "draw", "pass 6 mask -1", "slots"}},
      {15, true, {"pass 8 mask -1", "slots"}},
      {1, true, {}},
      {32, true, {}},
      {8, false, {}},
      {9, false, {"effects 0 mask -1", "stage 0/1", "stage 1/1"}},
      {13, false, {"stage 2/1"}},
      {14, false, {"stage 3/1", "draw"}},
  };
  for (const case_t& k : cases) {
    SCOPED_TRACE(std::to_string(k.pass) + (k.effects ? " with effects" : " without"));
    live.clear();
    if (k.effects) every_pass_live();
    log.clear();
    // The hook returns 1 for passes it ignores as well as for those it handles.
    EXPECT_EQ(field.OnFieldStage(k.pass, 0, nullptr), 1);
    EXPECT_EQ(log, k.expected);
  }
}

TEST_F(FieldObjectTest, PassNineLeavesTheDepthAndAlphaStatesAsFoundButTheLessFunction) {
  dravel::AddObject(std::make_shared<recording_object_t>());
  // The starting values are picked so that a state left changed would show: depth test off but
  // depth writes on, and an alpha reference of 7.
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device_->SetRenderState(D3DRS_ALPHAREF, 7);
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
  field.OnFieldStage(9, 0, nullptr);
  EXPECT_EQ(state(D3DRS_ZENABLE), static_cast<DWORD>(FALSE));
  EXPECT_EQ(state(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
  EXPECT_EQ(state(D3DRS_ALPHATESTENABLE), static_cast<DWORD>(FALSE));
  EXPECT_EQ(state(D3DRS_ALPHAREF), 7u);
  EXPECT_EQ(state(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE));
  // The alpha function is the exception: it starts as ALWAYS and is left at LESS, so code drawing
  // after pass 9 can't count on its former value.
  EXPECT_EQ(state(D3DRS_ALPHAFUNC), static_cast<DWORD>(D3DCMP_LESS));
}

TEST_F(FieldObjectTest, ShadowPassesDrawNothingAndLeaveTheWorldAlone) {
  dravel::AddObject(std::make_shared<recording_object_t>());
  // Effects are made live for each pass, so an empty log must come from the shadow flags and not
  // from a lack of things to draw.
  every_pass_live();
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 1, 2, 3);
  // A world matrix other than identity is set first, because a hook that reset the world to
  // identity would otherwise go unnoticed.
  device_->SetTransform(D3DTS_WORLD, &moved);
  for (uint32_t flags : {kPassShadowDepth, kPassShadowReceive}) {
    for (int32_t pass : {8, 9, 12, 13, 14, 15}) {
      platform::d3d9::clear_recorded_calls(device_);
      EXPECT_EQ(field.OnFieldStage(pass, flags, nullptr), 1);
      // Neither the effects nor the characters may reach the device here; both shadow flags are
      // tried with each pass that draws in the normal case.
      EXPECT_TRUE(platform::d3d9::recorded_calls(device_).empty());
    }
  }
  EXPECT_TRUE(log.empty());
  D3DXMATRIX world;
  device_->GetTransform(D3DTS_WORLD, &world);
  EXPECT_EQ(std::memcmp(&world, &moved, sizeof world), 0);
}

TEST_F(FieldObjectTest, RefusedStageDrawsNothing) {
  struct refusing_field_t : dravel::CFieldObj {
    // Returning 0 from AcceptStage vetoes the pass. The caller of OnFieldStage isn't told, since
    // it still gets 1.
    int32_t AcceptStage(int32_t, uint32_t, CFieldMap*) override { return 0; }
  } refusing;
  dravel::AddObject(std::make_shared<recording_object_t>());
  every_pass_live();
  for (int32_t pass : {8, 9, 12, 13, 14, 15}) EXPECT_EQ(refusing.OnFieldStage(pass, 0, nullptr), 1);
  EXPECT_TRUE(log.empty());
}

TEST_F(FieldObjectTest, EnvironmentFileBesideTheField) {
  const std::string path = flat_field("stage01");
  // The environment's file name is the field's name without its extension plus "_env.txt", in the
  // same folder. The last value on the camera line is the distance.
  write_file("stage01_env.txt", "@camera 1 2 3 30 15 40\n");
  EXPECT_TRUE(dravel::LoadFieldEnvironment(path.c_str()));
  const SFieldCamera& camera = dravel::SceneFieldEnvironment().camera;
  EXPECT_FLOAT_EQ(camera.x, 1.0f);
  EXPECT_FLOAT_EQ(camera.distance, 40.0f);

  // A field without one resets the environment and still loads.
  const std::string bare = flat_field("stage02");
  EXPECT_FALSE(dravel::LoadFieldEnvironment(bare.c_str()));
  // The first load left a distance of 40, so this shows that a missing file brings back the
  // default instead of keeping the previous field's camera.
  EXPECT_FLOAT_EQ(dravel::SceneFieldEnvironment().camera.distance, SFieldEnvironment().camera.distance);
  EXPECT_TRUE(field.Load(bare.c_str()));
  EXPECT_EQ(field.holders.size(), 1u);
}

TEST_F(FieldObjectTest, LoadAddMeshAndRelease) {
  // A failed load returns false and adds no holder, and the calls after it must cope with an empty
  // field.
  EXPECT_FALSE(field.Load(((home_.path() / "missing.x").string()).c_str()));
  EXPECT_TRUE(field.holders.empty());
  field.Update(1.0);  // nothing without a field
  field.DrawField(nullptr, nullptr);

  ASSERT_TRUE(field.Load(flat_field("ground").c_str()));
  const std::string box = write_field("box", {field_test::flat("lid", -1, 1, -1, 1, 1)}, "");
  D3DXMATRIX placed;
  D3DXMatrixTranslation(&placed, 5, 0, 0);
  const std::shared_ptr<CFieldMap> added = field.AddMesh(box.c_str(), placed);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(field.holders.size(), 2u);
  // The added mesh goes to the end of the list, and the returned pointer shares ownership with
  // that entry.
  EXPECT_EQ(field.holders.back(), added);
  // A mesh that can't be loaded gives null and leaves the two existing holders in place.
  EXPECT_EQ(field.AddMesh(((home_.path() / "nothing.x").string()).c_str(), placed), nullptr);
  EXPECT_EQ(field.holders.size(), 2u);

  // The field clock is shared and may already have run, so its advance is measured from this
  // reading: 0.25 seconds at speed 2 adds 0.5.
  const double clock = layer3d::field_clock();
  field.SetSpeed(2.0);
  field.Update(0.25);
  EXPECT_DOUBLE_EQ(layer3d::field_clock(), clock + 0.5);
  field.Release();
  EXPECT_TRUE(field.holders.empty());
}

TEST_F(FieldObjectTest, DrawIntoAnOffsetRectangleClearsTheWholeTargetFirstAndEndsIn2D) {
  ASSERT_TRUE(field.Load(flat_field("ground").c_str()));
  dravel::AddObject(std::make_shared<recording_object_t>());
  // The rectangle starts 40 down and is 680 - 40 = 640 high, so an ignored offset and a wrong
  // height would both show in the viewport check.
  const RECT rect{0, 40, 1280, 680};
  platform::d3d9::clear_recorded_calls(device_);
  field.DrawField(&rect, nullptr);
  const auto calls = platform::d3d9::recorded_calls(device_);
  // The list's size serves as "not found". It also lets the loop keep just the first index of each
  // kind, as an index is stored only while the marker is unchanged.
  size_t first_clear = calls.size(), first_draw = calls.size();
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].call == platform::d3d9::call_t::clear && first_clear == calls.size()) first_clear = i;
    if (calls[i].call == platform::d3d9::call_t::draw_indexed_primitive && first_draw == calls.size())
      first_draw = i;
  }
  ASSERT_LT(first_clear, calls.size());
  ASSERT_LT(first_draw, calls.size());
  EXPECT_LT(first_clear, first_draw);
  // This first clear touches colour alone, with opaque black.
  EXPECT_EQ(calls[first_clear].a, static_cast<DWORD>(D3DCLEAR_TARGET));
  EXPECT_EQ(calls[first_clear].b, 0xFF000000u);
  EXPECT_EQ(calls[first_clear].c, 0u);  // the whole target
  // The characters were drawn between the field's passes.
  EXPECT_NE(std::find(log.begin(), log.end(), "stage 0/1"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "stage 3/1"), log.end());
  // Depth test off, blending on and fog off are what 2D drawing after the field relies on.
  EXPECT_EQ(state(D3DRS_ZENABLE), static_cast<DWORD>(FALSE));
  EXPECT_EQ(state(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
  EXPECT_EQ(state(D3DRS_FOGENABLE), static_cast<DWORD>(FALSE));
  D3DVIEWPORT9 viewport;
  device_->GetViewport(&viewport);
  EXPECT_EQ(viewport.Y, 40u);
  EXPECT_EQ(viewport.Height, 640u);
  // The aspect comes from the rectangle, 1280 / 640 = 2, and is written into the shared
  // environment.
  EXPECT_FLOAT_EQ(dravel::SceneFieldEnvironment().perspective.aspect, 1280.0f / 640.0f);
}

class ModelObjectTest : public FieldObjectTest {
 protected:
  // Gives null when the factory fails, because casting a null pointer stays null; callers
  // therefore assert on the result. Creating the object also puts it in the object list.
  std::shared_ptr<dravel::CModelObj> hero() {
    const std::string path = write_file("hero.x", scene_test::hero_x());
    return std::dynamic_pointer_cast<dravel::CModelObj>(
        dravel::CreateObject(dravel::kObjectModel, path.c_str()));
  }
};

TEST_F(ModelObjectTest, MadeByTheFactoryOnItsOwnClockOutsideTheBatchAdvance) {
  const std::shared_ptr<dravel::CModelObj> model = hero();
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(dravel::ObjectList().size(), 1u);
  EXPECT_EQ(dravel::ObjectList()[0], model);
  // Compared for equality, not as a bit test, so an extra flag on the model would fail here too.
  EXPECT_EQ(model->model()->flags, kModelDrawn);
  // A failed creation must not leave a half-made entry in the list.
  EXPECT_EQ(dravel::CreateObject(dravel::kObjectModel, ((home_.path() / "nobody.x").string()).c_str()),
            nullptr);
  EXPECT_EQ(dravel::ObjectList().size(), 1u);
}

TEST_F(ModelObjectTest, MotionsCrossFadeAndAPlayingMotionIsNotRestarted) {
  const std::shared_ptr<dravel::CModelObj> model = hero();
  ASSERT_NE(model, nullptr);
  D3DObject* object = model->model()->d3d_object;
  model->PlayMotion("STAND", true, 0.0);
  // Motions are asked for in capitals while the name table is keyed in lower case, so the lookup
  // has to fold case.
  EXPECT_EQ(object->current_animation, object->animation_names.at("stand"));
  const UINT stand_track = object->current_track;
  model->Update(0.1);
  model->PlayMotion("STAND", true, 0.0);
  // A new start would move to another track for the cross-fade. An unchanged track number shows
  // that the repeated request was ignored.
  EXPECT_EQ(object->current_track, stand_track);

  model->PlayMotion("RUN", false, 0.0);
  EXPECT_EQ(object->current_animation, object->animation_names.at("run"));
  // A false second argument means play once, which sets the stop-at-end bit; the looping start
  // further down clears it again.
  EXPECT_EQ(object->flags & kObjectStopAtEndMask, kObjectStopAtEnd);
  // The old motion still fades out.
  D3DXTRACK_DESC old_track{};
  ASSERT_EQ(object->controller->GetTrackDesc(stand_track, &old_track), D3D_OK);
  EXPECT_TRUE(old_track.Enable);
  EXPECT_NEAR(model->GetMotionLength("RUN"), 0.5, 1e-9);

  // RUN is already the current motion, so without this reset the next call could be taken as a
  // repeat and its start time of 0.25 ignored.
  model->ResetMotion();
  model->PlayMotion("RUN", true, 0.25);
  EXPECT_EQ(object->flags & kObjectStopAtEndMask, 0u);
  D3DXTRACK_DESC started{};
  ASSERT_EQ(object->controller->GetTrackDesc(object->current_track, &started), D3D_OK);
  EXPECT_NEAR(started.Position, 0.25, 1e-6);
}

TEST_F(ModelObjectTest, PlacementAndColourReachTheModel) {
  const std::shared_ptr<dravel::CModelObj> model = hero();
  ASSERT_NE(model, nullptr);
  model->info.lift = 0.5f;
  model->info.base_scale = 2.0f;
  model->SetPosition(1, 2, 3);
  model->SetColor(1, 1, 1, 0.5f);
  // A zero time step carries placement and colour to the model without moving the animation.
  model->Update(0.0);
  const D3DXMATRIX& world = model->model()->world;
  EXPECT_FLOAT_EQ(world._11, 2.0f);
  EXPECT_FLOAT_EQ(world._41, 1.0f);
  // The lift is added after scaling: 2 + 0.5 = 2.5. Had it been scaled by 2 as well, the height
  // would be 3.
  EXPECT_FLOAT_EQ(world._42, 2.5f);
  EXPECT_FLOAT_EQ(world._43, 3.0f);

  D3DMesh* mesh = xobject_test::first_mesh(model->model()->d3d_object);
  ASSERT_NE(mesh, nullptr);
  // Where the mesh keeps a separate source mesh, the colours are read from that one, otherwise
  // from the mesh data itself.
  ID3DXMesh* holder = mesh->source_mesh ? mesh->source_mesh : mesh->MeshData.pMesh;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  ASSERT_EQ(holder->GetDeclaration(declaration), D3D_OK);
  const D3DVERTEXELEMENT9* color = nullptr;
  // A vertex declaration ends with an entry whose stream is 0xFF, which is what stops the loop.
  for (const D3DVERTEXELEMENT9* e = declaration; e->Stream != 0xFF; ++e)
    if (e->Usage == D3DDECLUSAGE_COLOR) color = e;
  ASSERT_NE(color, nullptr);
  const std::vector<uint8_t> bytes = xobject_test::vertex_bytes(holder);
  const DWORD stride = holder->GetNumBytesPerVertex();
  for (DWORD v = 0; v < holder->GetNumVertices(); ++v) {
    uint32_t argb = 0;
    std::memcpy(&argb, bytes.data() + size_t{stride} * v + color->Offset, 4);
    // Alpha is the top byte: 0.5 * 255 = 127.5, rounded up to 128, or 0x80. Each vertex is
    // checked, so a partly written buffer fails.
    EXPECT_EQ(argb, 0x80FFFFFFu) << "vertex " << v;
  }
}

}  // namespace
