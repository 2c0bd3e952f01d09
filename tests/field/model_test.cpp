// Placed models over hand-written .x files: sharing and duplication, the setup
// hook and the pass table, clocks and speed, the mirrored cull mode, the
// layer-major draw order and the depth-sorted draw.
#include "field/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../framework/graphics/xobject/xobject_fixture.h"
#include "core/layer3d/layer3d.h"
#include "core/layer3d/scene_services.h"
#include "field/xfile_extend.h"
#include "framework/graphics/graphics_settings.h"
#include "platform/d3d9/device_extras.h"

namespace model_test {

using platform::d3d9::call_t;

// Two quads (material Red at x 0..1, Blue at x 5..6) and a material without
// faces.
const char kQuads[] = R"(
Frame Root {
  Mesh Quads {
    8; 0;0;0;, 1;0;0;, 0;1;0;, 1;1;0;, 5;0;0;, 6;0;0;, 5;1;0;, 6;1;0;;
    4; 3;0,2,1;, 3;2,3,1;, 3;4,6,5;, 3;6,7,5;;
    MeshMaterialList { 3; 4; 0,0,1,1;;
      Material Red { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; }
      Material Blue { 0;0;1;1;; 0; 0;0;0;; 0;0;0;; }
      Material Unused { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; }
    }
  }
}
)";

// One quad with one material.
const char kPlate[] = R"(
Frame Root {
  Mesh Plate {
    4; 0;0;0;, 1;0;0;, 0;1;0;, 1;1;0;;
    2; 3;0,2,1;, 3;2,3,1;;
    MeshMaterialList { 1; 2; 0,0;; Material Grey { 0.5;0.5;0.5;1;; 0; 0;0;0;; 0;0;0;; } }
  }
}
)";

// Records each call, then applies the extension file given in the log.
struct counting_context_t {
  const CXFileExtend* extend = nullptr;
  std::vector<int> materials;
};

// Stands in for the usual setup hook and unpacks its own context, because ApplyMaterialExtend
// expects the extension itself as context. That parameter is not const, hence the cast. Its result
// is passed on, so a failure would still reach the loader.
HRESULT counting_setup(CModel* model, D3DXFRAME* frame, D3DMesh* mesh, ModelDrawEntry* entry, void* context) {
  auto* c = static_cast<counting_context_t*>(context);
  c->materials.push_back(entry->material);
  return ApplyMaterialExtend(model, frame, mesh, entry, const_cast<CXFileExtend*>(c->extend));
}

// A mesh whose subset draws fail; everything else goes to the real mesh.
class failing_mesh_t final : public ID3DXMesh {
 public:
  // The wrapper borrows the real mesh without taking a reference. AddRef and Release act on the
  // inner count, so the wrapper can live on the stack; it must not outlive the mesh it wraps.
  explicit failing_mesh_t(ID3DXMesh* inner) : inner_(inner) {}
  ULONG AddRef() override { return inner_->AddRef(); }
  ULONG Release() override { return inner_->Release(); }
  HRESULT DrawSubset(DWORD) override { return D3DERR_INVALIDCALL; }
  DWORD GetNumFaces() override { return inner_->GetNumFaces(); }
  DWORD GetNumVertices() override { return inner_->GetNumVertices(); }
  DWORD GetFVF() override { return inner_->GetFVF(); }
  HRESULT GetDeclaration(D3DVERTEXELEMENT9 d[MAX_FVF_DECL_SIZE]) override {
    return inner_->GetDeclaration(d);
  }
  DWORD GetNumBytesPerVertex() override { return inner_->GetNumBytesPerVertex(); }
  DWORD GetOptions() override { return inner_->GetOptions(); }
  HRESULT GetDevice(IDirect3DDevice9** d) override { return inner_->GetDevice(d); }
  HRESULT CloneMeshFVF(DWORD o, DWORD f, IDirect3DDevice9* d, ID3DXMesh** m) override {
    return inner_->CloneMeshFVF(o, f, d, m);
  }
  HRESULT CloneMesh(DWORD o, const D3DVERTEXELEMENT9* e, IDirect3DDevice9* d, ID3DXMesh** m) override {
    return inner_->CloneMesh(o, e, d, m);
  }
  HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** b) override { return inner_->GetVertexBuffer(b); }
  HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** b) override { return inner_->GetIndexBuffer(b); }
  HRESULT LockVertexBuffer(DWORD f, void** d) override { return inner_->LockVertexBuffer(f, d); }
  HRESULT UnlockVertexBuffer() override { return inner_->UnlockVertexBuffer(); }
  HRESULT LockIndexBuffer(DWORD f, void** d) override { return inner_->LockIndexBuffer(f, d); }
  HRESULT UnlockIndexBuffer() override { return inner_->UnlockIndexBuffer(); }
  HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* t, DWORD* c) override {
    return inner_->GetAttributeTable(t, c);
  }
  HRESULT GenerateAdjacency(float e, DWORD* a) override { return inner_->GenerateAdjacency(e, a); }
  HRESULT UpdateSemantics(D3DVERTEXELEMENT9 d[MAX_FVF_DECL_SIZE]) override {
    return inner_->UpdateSemantics(d);
  }
  HRESULT LockAttributeBuffer(DWORD f, DWORD** d) override { return inner_->LockAttributeBuffer(f, d); }
  HRESULT UnlockAttributeBuffer() override { return inner_->UnlockAttributeBuffer(); }
  HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* t, DWORD c) override {
    return inner_->SetAttributeTable(t, c);
  }

 private:
  ID3DXMesh* inner_;
};

// Opens a device with a fixed camera and puts back the process-wide state that the tests touch:
// the setup hook and the field clock. TearDown also checks that no model or object outlives its
// test.
class ModelTest : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override {
    open(1280, 720);
    // The camera stands at z −20 and looks along +z at x 3, the middle of the two quads that span
    // x 0 to 6. Larger world z is therefore farther away, which the depth order and the fog steps
    // rely on.
    D3D_SetLookAt(D3DXVECTOR3(3, 0.5f, -20), D3DXVECTOR3(3, 0.5f, 0), D3DXVECTOR3(0, 1, 0));
    D3D_SetPerspective(0.7853982f, 1280.0f / 720.0f, 1.0f, 1000.0f);
    D3D_SetViewport(D3DVIEWPORT9{0, 0, 1280, 720, 0.0f, 1.0f});
    D3D_UpdateViewMatrices();
    saved_hook_ = ModelSetupHook();
    // The clock is shared by the whole process. A value left by an earlier test would change the
    // first step of a model that follows it.
    plovik::core::layer3d::field_clock() = 0.0;
  }
  void TearDown() override {
    // Models go first: the list checks below would otherwise count those still held here, and the
    // base class must not close the device while models use its resources.
    models_.clear();
    ModelSetupHook() = saved_hook_;
    EXPECT_TRUE(ModelList().empty());
    EXPECT_TRUE(D3DObjectList().empty());
    app_fixture_t::TearDown();
  }

  std::string x_file(const std::string& name, const char* body) {
    // The bodies begin at their first Frame, without the header that the .x format requires, so
    // the shared prefix has to come before them.
    return write_file(name, std::string(xobject_test::kTemplates) + body);
  }
  model_ptr_t load(const std::string& path, void* context = nullptr, bool private_copy = false) {
    model_ptr_t model = MakeModel();
    EXPECT_EQ(model->Load(path.c_str(), context, nullptr, private_copy), S_OK) << path;
    // The fixture keeps a second reference. A test that wants a model to die must reset its own
    // pointer and also erase the one in models_.
    models_.push_back(model);
    return model;
  }
  // The DrawIndexedPrimitive calls `action` makes: (start index, faces).
  template <class F>
  std::vector<std::pair<DWORD, DWORD>> draws(F action) {
    // Clearing first keeps calls made while loading or by an earlier action out of the result. The
    // list preserves the order of the calls, so it can be used to check draw order as well as
    // count.
    platform::d3d9::clear_recorded_calls(device_);
    action();
    std::vector<std::pair<DWORD, DWORD>> out;
    for (const auto& call : platform::d3d9::recorded_calls(device_))
      if (call.call == call_t::draw_indexed_primitive) out.emplace_back(call.b, call.c);
    return out;
  }
  DWORD cull() {
    DWORD v = 0;
    device_->GetRenderState(D3DRS_CULLMODE, &v);
    return v;
  }

  std::vector<model_ptr_t> models_;
  model_setup_hook_t saved_hook_ = nullptr;
};

// Objects are shared by path when they carry no animation. An animated object holds its own
// playing position, so two models of one file each need a copy; the private_copy argument forces
// the same for a plain one.
TEST_F(ModelTest, PlainObjectsAreSharedAnimatedOrPrivateOnesDuplicated) {
  const std::string quads = x_file("quads.x", kQuads);
  const std::string strip = x_file("strip.x", xobject_test::kStripBody);
  model_ptr_t a = load(quads), b = load(quads), c = load(quads, nullptr, true);
  EXPECT_EQ(a->d3d_object, b->d3d_object);
  EXPECT_EQ(a->d3d_object->ref_count.load(), 2);
  EXPECT_NE(c->d3d_object, a->d3d_object);
  EXPECT_EQ(a->info(), b->info());
  ASSERT_NE(c->info(), nullptr);  // a duplicate is prepared on its own

  model_ptr_t s1 = load(strip), s2 = load(strip);
  EXPECT_NE(s1->d3d_object, s2->d3d_object);
  ASSERT_NE(s2->object(), nullptr);
  EXPECT_TRUE(s2->object()->has_animation_controller());
  EXPECT_EQ(s2->d3d_object->event_callback, nullptr);

  // Releasing a sharer keeps the object for the other.
  D3DObject* shared = a->d3d_object;
  a.reset();
  // The fixture's reference is the last one left after the reset above. Erasing it destroys the
  // model and drops the object's count from 2 to 1.
  models_.erase(models_.begin());
  EXPECT_EQ(shared->ref_count.load(), 1);
  EXPECT_NE(b->info(), nullptr);
}

TEST_F(ModelTest, ModelTexturesGetMipLevelsWhileTheSettingIsOn) {
  const std::string body = R"(
Frame Root { Mesh Plate {
  4; 0;0;0;, 1;0;0;, 0;1;0;, 1;1;0;; 2; 3;0,2,1;, 3;2,3,1;;
  MeshMaterialList { 1; 2; 0,0;; Material T { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "TEX"; } } }
} }
)";
  // The setting is global, so it is saved here and put back at the end. A full chain for a 16 by
  // 16 texture has five levels (16, 8, 4, 2, 1); the expected 3 shows that model textures get a
  // shortened one.
  const int32_t saved = MipMap;
  const struct {
    int32_t setting;
    DWORD levels;
  } cases[] = {{1, 3}, {0, 1}};
  for (const auto& c : cases) {
    // Each round needs its own file names. The model of the first round is still alive in models_,
    // so loading the same path again would share its object and show the old level count.
    const std::string suffix = std::to_string(c.setting);
    const auto textured = [&](const std::string& name) {
      const std::string texture = name + suffix + ".bmp";
      write_file(texture, d3dapp_test::bmp32(16, 16, d3dapp_test::solid(16, 16, 0xFF808080)));
      std::string text = body;
      text.replace(text.find("TEX"), 3, texture);
      return x_file(name + suffix + ".x", text.c_str());
    };
    const auto levels = [](D3DObject* object) {
      auto* mesh = static_cast<D3DMesh*>(object->frame_root->pMeshContainer);
      return mesh->textures[0] ? static_cast<IDirect3DTexture9*>(mesh->textures[0]->texture)->GetLevelCount()
                               : 0;
    };
    MipMap = c.setting;
    model_ptr_t model = load(textured("model"));
    EXPECT_EQ(levels(model->d3d_object), c.levels);
    // An object loaded outside a model keeps one level whatever the setting.
    D3DObject* plain = nullptr;
    ASSERT_EQ(D3DObject::Load(&plain, textured("plain").c_str()), D3D_OK);
    EXPECT_EQ(levels(plain), 1u);
    // No model owns this object, so its reference is dropped by hand; otherwise it would still be
    // in the object list when TearDown checks it.
    plain->DropReference();
  }
  MipMap = saved;
}

TEST_F(ModelTest, AMissingFileFailsAndKeepsNoObject) {
  model_ptr_t model = MakeModel();
  EXPECT_TRUE(FAILED(model->Load((home_.path() / "none.x").string().c_str(), nullptr, nullptr, false)));
  EXPECT_EQ(model->d3d_object, nullptr);
  EXPECT_EQ(model->object(), nullptr);
}

TEST_F(ModelTest, EntriesComeFromTheSetupHookAndAMaterialWithoutFacesIsSkipped) {
  const std::string quads = x_file("quads.x", kQuads);
  // The extension file shares the model's base name and is found through it. Lower-case blue still
  // matches the material Blue, while the texture line matches nothing, so its layer 5 must not
  // appear in any entry.
  write_file("quads.txt", "@material blue @blend alpha @layer 2\n@texture none.png @layer 5\n");
  std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(quads.c_str());
  ASSERT_NE(extend, nullptr);
  counting_context_t context{extend.get(), {}};
  ModelSetupHook() = counting_setup;
  model_ptr_t model = load(quads, &context);
  EXPECT_EQ(context.materials, (std::vector<int>{0, 1}));  // "Unused" has no faces

  auto* data = static_cast<ModelContainerData*>(
      static_cast<D3DMesh*>(model->d3d_object->frame_root->pMeshContainer)->model_block.get());
  ASSERT_NE(data, nullptr);
  // The material without faces keeps its entry, so an entry's index equals its material number.
  // Its vertex list stays empty and the setup hook is not called for it.
  ASSERT_EQ(data->entries.size(), 3u);
  EXPECT_EQ(data->entries[0].pass, kBlendCopy);
  EXPECT_EQ(data->entries[0].flags, kMaterialDefaultFlags);
  EXPECT_EQ(data->entries[1].pass, kBlendAlpha);
  EXPECT_EQ(data->entries[1].layer, 2);
  EXPECT_EQ(data->entries[1].vertices, (std::vector<uint32_t>{4, 5, 6, 7}));
  EXPECT_FLOAT_EQ(data->entries[1].centre.x, 5.5f);
  EXPECT_TRUE(data->entries[2].vertices.empty());

  const ModelInfo* info = model->info();
  EXPECT_EQ(info->bounds_min, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(info->bounds_max, D3DXVECTOR3(6, 1, 0));
  // The radius is half the diagonal of the bounding box: the sides are 6, 1 and 0, so √37 / 2,
  // about 3.04.
  EXPECT_FLOAT_EQ(info->radius, std::sqrt(37.0f) / 2);
  // Layer 0 is a real answer, so an unused pass has to report −1 instead of 0.
  EXPECT_EQ(GetModelPassLayer(kBlendCopy), 0);
  EXPECT_EQ(GetModelPassLayer(kBlendAlpha), 2);
  EXPECT_EQ(GetModelPassLayer(kBlendAdd), -1);

  // Nothing in a pass no model uses; the empty material is never drawn.
  EXPECT_TRUE(draws([] { EXPECT_EQ(DrawModels(kBlendAdd, kAllLayers, ~0u, nullptr), S_OK); }).empty());
  EXPECT_EQ(draws([] { DrawModels(kBlendCopy, kAllLayers, ~0u, nullptr); }).size(), 1u);
  // A layer number selects just that layer. The alpha entry sits in layer 2, so asking for layer 1
  // draws nothing, while kAllLayers finds it.
  EXPECT_TRUE(draws([] { DrawModels(kBlendAlpha, 1, ~0u, nullptr); }).empty());
  EXPECT_EQ(draws([] { DrawModels(kBlendAlpha, kAllLayers, ~0u, nullptr); }).size(), 1u);
  // The mask selects by the entries' flags.
  EXPECT_TRUE(draws([] { DrawModels(kBlendCopy, kAllLayers, kMaterialWater, nullptr); }).empty());
}

TEST_F(ModelTest, ThePassTableDropsWhenTheLastModelOfAPassDies) {
  const std::string quads = x_file("quads.x", kQuads);
  write_file("quads.txt", "@material Blue @blend add @layer 3\n");
  const std::string plate = x_file("plate.x", kPlate);
  std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(quads.c_str());
  // The hook in place by default takes the extension itself as context, without the counting
  // wrapper used in the test before.
  model_ptr_t with_add = load(quads, extend.get());
  model_ptr_t plain = load(plate);
  EXPECT_EQ(GetModelPassLayer(kBlendAdd), 3);
  EXPECT_EQ(GetModelPassLayer(kBlendCopy), 0);
  with_add.reset();
  models_.erase(models_.begin());
  EXPECT_EQ(GetModelPassLayer(kBlendAdd), -1);
  EXPECT_EQ(GetModelPassLayer(kBlendCopy), 0);
  // Loading another object into a model drops the passes of its old one.
  model_ptr_t reloaded = load(quads, extend.get());
  EXPECT_EQ(GetModelPassLayer(kBlendAdd), 3);
  // Loading into a model that already has an object must first take its old entries out of the
  // pass table. Without that the add pass would keep layer 3 although no model draws in it.
  EXPECT_EQ(reloaded->Load(plate.c_str(), nullptr, nullptr, false), S_OK);
  EXPECT_EQ(GetModelPassLayer(kBlendAdd), -1);
}

TEST_F(ModelTest, DrawingIsLayerMajorOverTheModelList) {
  const std::string quads = x_file("quads.x", kQuads);
  write_file("quads.txt", "@material Red @layer 1\n");
  const std::string plate = x_file("plate.x", kPlate);
  std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(quads.c_str());
  model_ptr_t first = load(quads, extend.get());  // Red layer 1, Blue layer 0
  model_ptr_t second = load(plate);               // Grey layer 0
  // Layer 0: Blue (faces 2..3, index 6) then Grey (index 0); layer 1: Red.
  const auto calls = draws([] { EXPECT_EQ(DrawModels(kBlendCopy, kAllLayers, ~0u, nullptr), S_OK); });
  EXPECT_EQ(calls, (std::vector<std::pair<DWORD, DWORD>>{{6, 2}, {0, 2}, {0, 2}}));
  // A model without the drawn flag draws nothing; one off screen neither.
  first->flags &= static_cast<uint8_t>(~kModelDrawn);
  D3DXMatrixTranslation(&second->world, 0, 0, -500);  // behind the camera
  EXPECT_TRUE(draws([] { DrawModels(kBlendCopy, kAllLayers, ~0u, nullptr); }).empty());
  EXPECT_FALSE(second->IsVisible());
  D3DXMatrixTranslation(&second->world, 0, 0, 0);
  EXPECT_TRUE(second->IsVisible());
  // At the plate's distance of 20 the view reaches about 14.7 to either side (20 · tan 22.5° ·
  // 16/9), so an offset of 400 is far outside even with the sphere's radius added.
  D3DXMatrixTranslation(&second->world, 400, 0, 0);  // far to the side
  EXPECT_FALSE(second->IsVisible());
}

// The sphere test's answer is kept between walks; whatever it reads must
// bring it back: the model's matrices, the view, the fog.
TEST_F(ModelTest, AKeptVisibilityAnswerFollowsTheModelAndTheView) {
  model_ptr_t plate = load(x_file("plate.x", kPlate));
  const D3DXMATRIX view = g_D3DApp->view;
  D3DXMATRIX flip, behind;
  D3DXMatrixScaling(&flip, 1, 1, -1);
  // Scaling view-space z by −1 puts the plate, about 20 in front of the camera, the same distance
  // behind it. The model itself stays put, so the kept answer must notice a change in the view
  // alone.
  D3DXMatrixMultiply(&behind, &view, &flip);
  const auto fog_end = [this](float end) {
    DWORD bits;
    // The device takes the fog distance as the raw bits of a float. A plain conversion would pass
    // the integer 5, which read as a float is almost zero, so the bits are copied.
    std::memcpy(&bits, &end, sizeof bits);
    device_->SetRenderState(D3DRS_FOGEND, bits);
  };
  struct step_t {
    const char* what;
    std::function<void()> change;
    bool drawn;
  } steps[] = {
      {"as loaded", [] {}, true},
      {"moved behind the camera", [&] { D3DXMatrixTranslation(&plate->world, 0, 0, -500); }, false},
      {"moved back", [&] { D3DXMatrixTranslation(&plate->world, 0, 0, 0); }, true},
      {"base moved aside", [&] { D3DXMatrixTranslation(&plate->base, 400, 0, 0); }, false},
      {"base back", [&] { D3DXMatrixIdentity(&plate->base); }, true},
      {"view turned away", [&] { g_D3DApp->view = behind; }, false},
      {"view back", [&] { g_D3DApp->view = view; }, true},
      {"fog ending before it",
       [&] {
         device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
         fog_end(5);
       },
       false},
      {"fog ending beyond it", [&] { fog_end(500); }, true},
      {"fog ending before it again", [&] { fog_end(5); }, false},
      {"fog off", [&] { device_->SetRenderState(D3DRS_FOGENABLE, FALSE); }, true},
  };
  // The steps build on one another: each starts from the state the previous one left, so their
  // order matters. Drawn and hidden alternate, which means that an answer kept too long fails at
  // the very next step. Fog counts as hiding because the plate, at depth 20, lies wholly beyond an
  // end of 5.
  for (const step_t& step : steps) {
    step.change();
    for (int round = 0; round < 2; ++round) {  // the second answer comes from what was kept
      EXPECT_EQ(!draws([] { DrawModels(kBlendCopy, kAllLayers, ~0u, nullptr); }).empty(), step.drawn)
          << step.what << ", round " << round;
      EXPECT_EQ(!draws([] { DrawModelsSorted(true, kBlendCopy, kAllLayers, ~0u, nullptr); }).empty(),
                step.drawn)
          << step.what << ", sorted, round " << round;
    }
    EXPECT_EQ(plate->IsVisible(), step.drawn) << step.what;
  }
}

TEST_F(ModelTest, TheSortedDrawOrdersEntriesByDepth) {
  const std::string plate = x_file("plate.x", kPlate);
  // The three models share one object, so the hook set below on a single entry runs for each of
  // them. They are told apart by their world matrices, and their load order differs from both
  // expected depth orders.
  model_ptr_t near_one = load(plate), far_one = load(plate), middle = load(plate);
  D3DXMatrixTranslation(&near_one->world, 0, 0, 1);
  D3DXMatrixTranslation(&far_one->world, 0, 0, 30);
  D3DXMatrixTranslation(&middle->world, 0, 0, 10);
  std::vector<float> order;
  // The draw hook records the world depth each entry is drawn at.
  static std::vector<float>* seen;
  // The hook is a plain function pointer, so its lambda cannot capture. It reaches the local
  // vector through a static pointer, which is set anew here on each run.
  seen = &order;
  auto* data = static_cast<ModelContainerData*>(
      static_cast<D3DMesh*>(near_one->d3d_object->frame_root->pMeshContainer)->model_block.get());
  data->entries[0].draw = [](CModel* model, D3DXFRAME*, D3DMesh*, ModelDrawEntry*, void*) {
    seen->push_back(model->world._43);
    // True tells the walk that the hook has done the drawing, so the plain subset draw is left
    // out.
    return true;
  };
  // True orders from far to near, as blending needs, and false from near to far. With the camera
  // at z −20, the depths 1, 10 and 30 are also the order of distance.
  EXPECT_EQ(DrawModelsSorted(true, kBlendCopy, kAllLayers, ~0u, nullptr), S_OK);
  EXPECT_EQ(order, (std::vector<float>{30, 10, 1}));
  order.clear();
  EXPECT_EQ(DrawModelsSorted(false, kBlendCopy, 0, ~0u, nullptr), S_OK);
  EXPECT_EQ(order, (std::vector<float>{1, 10, 30}));
}

TEST_F(ModelTest, AMirroredModelSwapsTheCullModeOnlyWhileItDraws) {
  const std::string plate = x_file("plate.x", kPlate);
  model_ptr_t model = load(plate);
  model->flags |= kModelMirrored;
  static DWORD during;
  auto* mesh = static_cast<D3DMesh*>(model->d3d_object->frame_root->pMeshContainer);
  auto* data = static_cast<ModelContainerData*>(mesh->model_block.get());
  data->entries[0].draw = [](CModel*, D3DXFRAME*, D3DMesh*, ModelDrawEntry*, void*) {
    g_D3DApp->device->GetRenderState(D3DRS_CULLMODE, &during);
    return false;  // the plain drawing follows
  };
  // Mirroring reverses the winding of the triangles, so clockwise and counter-clockwise culling
  // change places. With culling off there is nothing to swap. The mode found before the draw has
  // to be back afterwards.
  const struct {
    DWORD before, during;
  } cases[] = {{D3DCULL_CCW, D3DCULL_CW}, {D3DCULL_CW, D3DCULL_CCW}, {D3DCULL_NONE, D3DCULL_NONE}};
  for (const auto& c : cases) {
    device_->SetRenderState(D3DRS_CULLMODE, c.before);
    EXPECT_EQ(DrawModels(kBlendCopy, kAllLayers, ~0u, nullptr), S_OK);
    EXPECT_EQ(during, c.during);
    EXPECT_EQ(cull(), c.before);
  }
  // A failing subset draw ends the walk with its result and still restores.
  failing_mesh_t failing(mesh->MeshData.pMesh);
  // The swap happens inside the loaded object, so the real mesh must go back before the test ends:
  // teardown would otherwise release through a stack object that is gone. The draw hook still runs
  // before the failing draw, so it records the swapped mode once more.
  ID3DXMesh* real = std::exchange(mesh->MeshData.pMesh, &failing);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  EXPECT_EQ(DrawModels(kBlendCopy, kAllLayers, ~0u, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(during, static_cast<DWORD>(D3DCULL_CW));
  EXPECT_EQ(cull(), static_cast<DWORD>(D3DCULL_CCW));
  mesh->MeshData.pMesh = real;
}

struct hook_record_t {
  int calls = 0;
  double seconds = 0;
};

// Runs once per entry and advance. Adding up the seconds as well as the calls shows which time
// step the hook was given, not just that it ran.
void record_frame(CModel*, D3DXFRAME*, D3DMesh*, ModelDrawEntry*, void* context, double seconds) {
  auto* r = static_cast<hook_record_t*>(context);
  ++r->calls;
  r->seconds += seconds;
}

TEST_F(ModelTest, SpeedScalesTheLocalTimeAndHooksButNotTheSkeleton) {
  const std::string strip = x_file("strip.x", xobject_test::kStripBody);
  model_ptr_t model = load(strip);
  auto* data = static_cast<ModelContainerData*>(
      static_cast<D3DMesh*>(FindFrame(model->d3d_object->frame_root, "Root", false)->pMeshContainer)
          ->model_block.get());
  ASSERT_NE(data, nullptr);
  data->entries[0].per_frame = record_frame;
  model->speed = 2.0;
  // The skeleton's clock is compared as a difference, so the result does not depend on the time at
  // which loading left it.
  const double before = model->d3d_object->animation_time;
  hook_record_t record;
  AdvanceAllModels(0.25, &record);
  // Speed 2 turns the step of 0.25 into 0.5 for the local time and the hook's seconds, while the
  // skeleton moves on by the unscaled 0.25.
  EXPECT_DOUBLE_EQ(model->local_time, 0.5);
  EXPECT_DOUBLE_EQ(model->d3d_object->animation_time - before, 0.25);
  EXPECT_EQ(record.calls, 1);
  EXPECT_DOUBLE_EQ(record.seconds, 0.5);
  // Without the advanced flag the batch passes it by; a direct call still works.
  model->flags &= static_cast<uint8_t>(~kModelAdvanced);
  AdvanceAllModels(0.25, &record);
  EXPECT_EQ(record.calls, 1);
  AdvanceModel(model.get(), 0.25, &record);
  EXPECT_EQ(record.calls, 2);
}

TEST_F(ModelTest, OnTheGlobalClockABackwardStepAdvancesNothingAndResynchronises) {
  const std::string strip = x_file("strip.x", xobject_test::kStripBody);
  model_ptr_t model = load(strip);
  model->flags |= kModelGlobalClock;
  double& clock = plovik::core::layer3d::field_clock();
  const double start = model->d3d_object->animation_time;
  clock = 1.0;
  // On the global clock the step is the clock's value minus the local time: 1.0 − 0 = 1.0, not the
  // 0.1 passed in.
  AdvanceAllModels(0.1, nullptr);  // the step given is not used
  EXPECT_DOUBLE_EQ(model->local_time, 1.0);
  EXPECT_DOUBLE_EQ(model->d3d_object->animation_time - start, 1.0);
  clock = 0.25;
  AdvanceAllModels(0.1, nullptr);
  // Going from 1.0 back to 0.25 moves the local time without running the skeleton backwards. The
  // next step is then 0.5 − 0.25 = 0.25 and the total 1.25. Had the local time stayed at 1.0, the
  // model would stand still until the clock passed that value again.
  EXPECT_DOUBLE_EQ(model->local_time, 0.25);
  EXPECT_DOUBLE_EQ(model->d3d_object->animation_time - start, 1.0);
  clock = 0.5;
  AdvanceAllModels(0.1, nullptr);
  EXPECT_DOUBLE_EQ(model->d3d_object->animation_time - start, 1.25);
}

TEST_F(ModelTest, SkinnedModelsAreSkinnedInTheBatchBeforeTheyDraw) {
  const std::string strip = x_file("strip.x", xobject_test::kStripBody);
  model_ptr_t model = load(strip);
  ASSERT_EQ(model->object()->SetAnimation("Walk", 0.0), S_OK);
  AdvanceAllModels(1.0, nullptr);
  // The batch has to wait for its skinning jobs before it returns. Only then may the vertices be
  // read, as the box below does, or drawn.
  EXPECT_FALSE(skinning::SkinningPool().jobs_pending());
  // Bone 1 moved from x 1 to 3: the strip's far end now reaches x 4.
  D3DXVECTOR3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  EXPECT_EQ(ComputeBoundingBoxMesh(model->d3d_object->frame_root, &lo, &hi), S_OK);
  EXPECT_NEAR(hi.x, 4.0f, 1e-4f);
  EXPECT_NEAR(lo.x, 0.0f, 1e-4f);
}

TEST_F(ModelTest, TheThreeDLayerStartsTheFirstAnimationOfALoadedModel) {
  model_ptr_t model = load(x_file("strip.x", xobject_test::kStripBody));
  // Which of the two names has index 0 is not taken for granted. The loop stops at the first one
  // with another index, so that the later change to 0 can be seen.
  for (const char* name : {"Walk", "Raise"}) {
    ASSERT_EQ(model->object()->SetAnimation(name, 0.0), S_OK);
    if (model->d3d_object->current_animation != 0) break;
  }
  ASSERT_NE(model->d3d_object->current_animation, 0);
  auto layer = std::make_shared<plovik::core::has_3d_t::implement_t>();
  // The callback hands over a model that is already loaded and playing. Taking it in makes the
  // layer restart it with animation 0, whatever was chosen before.
  EXPECT_TRUE(layer->load_field([&](auto&, const auto&, auto& models) {
    models = {model};
    return true;
  }));
  EXPECT_EQ(model->d3d_object->current_animation, 0);
}

TEST_F(ModelTest, WalkFramesVisitsFramesContainersAndEntries) {
  const std::string quads = x_file("quads.x", kQuads);
  model_ptr_t model = load(quads);
  struct walk_t {
    int frames = 0, containers = 0, entries = 0;
    int answer = 1;
  } walk;
  auto visit = [](CModel*, D3DXFRAME*, D3DMesh* mesh, ModelDrawEntry* entry, void* context) {
    auto* w = static_cast<walk_t*>(context);
    // The visitor tells the three kinds of call apart by its pointers: an entry comes with its
    // mesh, a container has a mesh but no entry, and a frame has neither. The entry must be tested
    // first, since its mesh is set too.
    if (entry)
      ++w->entries;
    else if (mesh)
      ++w->containers;
    else
      ++w->frames;
    return w->answer;
  };
  EXPECT_EQ(model->WalkFrames(visit, &walk), 1);
  EXPECT_EQ(walk.frames, 1);
  EXPECT_EQ(walk.containers, 1);
  // The walk does not filter by faces: the entry of the unused material is visited too, although
  // it is never drawn.
  EXPECT_EQ(walk.entries, 3);
  walk = walk_t{};
  walk.answer = -2;  // negative: containers skipped
  // A negative answer comes back with its sign removed, so the caller sees 2 for −2.
  EXPECT_EQ(model->WalkFrames(visit, &walk), 2);
  EXPECT_EQ(walk.containers, 0);
  walk = walk_t{};
  walk.answer = 0;
  // Zero ends the walk at once: the first frame is counted, nothing below it is visited, and the
  // zero is returned.
  EXPECT_EQ(model->WalkFrames(visit, &walk), 0);
  EXPECT_EQ(walk.frames, 1);
}

}  // namespace
