// Skinned objects: the pose drawn, the worker pool against the calling thread,
// the lifetime of objects with queued jobs, duplication and fading.
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "framework/skinning/skinning.h"
#include "xobject_fixture.h"

namespace xobject_test {
namespace d3d_object_skinning_test {

// The strips here are small: while one of these lives, the program's pool
// hands them to its workers all the same.
class workers_for_every_mesh_t {
 public:
  // The old threshold is read in the initialiser list, before the body sets it to 0, so the
  // destructor has the real value to put back.
  workers_for_every_mesh_t() : saved_(skinning::SkinningPool().inline_vertices()) {
    skinning::SkinningPool().set_inline_vertices(0);
  }
  ~workers_for_every_mesh_t() { skinning::SkinningPool().set_inline_vertices(saved_); }
  // A copy would restore the threshold a second time, possibly while another test still needs it
  // at 0.
  workers_for_every_mesh_t(const workers_for_every_mesh_t&) = delete;
  workers_for_every_mesh_t& operator=(const workers_for_every_mesh_t&) = delete;

 private:
  DWORD saved_;
};

// Fills the drawn copy with a pattern no skinning produces.
void scribble(ID3DXMesh* mesh) {
  void* data = nullptr;
  // In a helper, a failed ASSERT returns only from scribble; the calling test carries on.
  ASSERT_EQ(mesh->LockVertexBuffer(0, &data), D3D_OK);
  // Each float becomes the bytes CD CD CD CD, about -4.3e8, so a skinning pass that never ran
  // cannot pass for a pose. The size_t makes the product full width.
  std::memset(data, 0xCD, size_t{mesh->GetNumBytesPerVertex()} * mesh->GetNumVertices());
  mesh->UnlockVertexBuffer();
}

TEST_F(XObjectTest, RenderSkinsTheDrawnCopyFromTheBoneFrames) {
  D3DObject* object = load(kStripBody);
  ASSERT_NE(object, nullptr);
  D3DMesh* strip = first_mesh(object);
  ASSERT_NE(strip, nullptr);
  ASSERT_NE(strip->pSkinInfo, nullptr);
  ASSERT_NE(strip->source_mesh, nullptr);
  // Skinning reads source_mesh and writes MeshData.pMesh. If they were one mesh, each frame would
  // deform the previous result.
  ASSERT_NE(strip->source_mesh, strip->MeshData.pMesh);
  ASSERT_EQ(strip->bone_matrices.size(), 2u);
  // The bone table points into the frame's own combined matrix, so what Update writes there
  // reaches skinning without a copy.
  EXPECT_EQ(strip->bone_matrices[1],
            &static_cast<D3DObjectFrame*>(FindFrame(object->frame_root, "Bone1", false))->combined);

  // Halfway through "Walk" bone 1 stands at x = 2: its skin matrix moves by 1.
  ASSERT_EQ(object->SetAnimation("walk", 0.0), D3D_OK);
  object->Update(0.5);
  // Scribbled after Update and before Render, so the positions checked below can only come from
  // the skinning that Render sets off.
  scribble(strip->MeshData.pMesh);
  EXPECT_EQ(draws([&] { EXPECT_EQ(object->Render(), D3D_OK); }), 1);
  struct expected_t {
    DWORD vertex;
    // Vertex 2 goes from its bind x of 2 to 3, the whole shift of 1, while vertex 1 lands on 1.5,
    // half a shift, as a vertex shared evenly by a still bone and a moved one does.
    float x, y;
  } const expected[] = {{0, 0, 0}, {1, 1.5f, 0}, {2, 3, 0}, {3, 0, 1}, {5, 3, 1}};
  for (const expected_t& e : expected) {
    const D3DXVECTOR3 p = position_of(strip->MeshData.pMesh, e.vertex);
    EXPECT_FLOAT_EQ(p.x, e.x) << e.vertex;
    EXPECT_FLOAT_EQ(p.y, e.y) << e.vertex;
  }
  // The bind pose is untouched.
  EXPECT_FLOAT_EQ(position_of(strip->source_mesh, 2).x, 2.0f);
  // Skinned containers draw with an identity world.
  EXPECT_FLOAT_EQ(g_D3DApp->world._41, 0.0f);
}

TEST_F(XObjectTest, WorkersSkinExactlyAsTheCallingThread) {
  workers_for_every_mesh_t pooled;
  D3DObject* original = load(kStripBody);
  ASSERT_NE(original, nullptr);
  std::vector<D3DObject*> set{original};
  for (int i = 0; i < 7; ++i) set.push_back(keep(original->Duplicate()));
  for (size_t i = 0; i < set.size(); ++i) {
    ASSERT_NE(set[i], nullptr);
    // Odd and even objects play different sets, so objects 0 and 1 are sure to differ in the last
    // check.
    ASSERT_EQ(set[i]->SetAnimation(static_cast<int32_t>(i % 2), 0.0), D3D_OK);
    set[i]->rotation = D3DXVECTOR3(0.1f * static_cast<float>(i), 0.3f, 0);
    // rotation is a plain field; the flag tells Update that the world matrix has to be rebuilt
    // from it.
    set[i]->flags |= kObjectWorldDirty;
    // Times run from 0.037 to 0.296 s, a different moment for each object and inside the period of
    // both sets.
    set[i]->Update(0.037 * static_cast<double>(i + 1));
  }
  std::vector<std::vector<uint8_t>> by_workers;
  D3DObject::BeginSkinningBatch();
  for (D3DObject* o : set) {
    scribble(first_mesh(o)->MeshData.pMesh);
    // Inside a batch this only queues the job, so the vertices must not be read until the batch
    // has ended.
    EXPECT_EQ(D3DObject::QueueSkinning(o, first_mesh(o)), D3D_OK);
  }
  // With fewer than two workers the jobs could not overlap, and the comparison would say little
  // about threading.
  EXPECT_GE(skinning::SkinningPool().worker_count(), 2u);
  // This is the barrier: it returns once the queued jobs are done, which makes the vertex reads
  // below valid.
  D3DObject::EndSkinningBatch();
  EXPECT_FALSE(skinning::SkinningPool().jobs_pending());
  for (D3DObject* o : set) by_workers.push_back(vertex_bytes(first_mesh(o)->MeshData.pMesh));

  for (size_t i = 0; i < set.size(); ++i) {
    D3DMesh* mesh = first_mesh(set[i]);
    // Wipes out the workers' result. Without this, a call that did nothing would still compare
    // equal.
    scribble(mesh->MeshData.pMesh);
    // Outside a batch the queue skins at once on this thread.
    ASSERT_EQ(D3DObject::QueueSkinning(set[i], mesh), D3D_OK);
    // The comparison is byte for byte with no tolerance, so both paths must do the same arithmetic
    // in the same order.
    EXPECT_EQ(vertex_bytes(mesh->MeshData.pMesh), by_workers[i]) << i;
  }
  // Different poses give different vertices: the comparison means something.
  EXPECT_NE(by_workers[0], by_workers[1]);
}

TEST_F(XObjectTest, AnObjectWithAQueuedJobDiesAtTheBarrierOnTheMainThread) {
  workers_for_every_mesh_t pooled;
  D3DObject* original = load(kStripBody);
  ASSERT_NE(original, nullptr);
  // Not passed to keep(): this test gives up the copy's reference itself, and the object must be
  // free to die inside the batch.
  D3DObject* copy = original->Duplicate();
  ASSERT_NE(copy, nullptr);
  const std::thread::id main = std::this_thread::get_id();
  std::thread::id released_on;
  // The callback writes through this pointer to a local, which holds because the object dies
  // before the test returns.
  copy->release_context = &released_on;
  copy->release_callback = [](D3DObject*, void* context) {
    *static_cast<std::thread::id*>(context) = std::this_thread::get_id();
  };
  D3DObject::BeginSkinningBatch();
  ASSERT_EQ(D3DObject::QueueSkinning(copy, first_mesh(copy)), D3D_OK);
  EXPECT_EQ(copy->DropReference(), 1);  // the job's reference remains
  D3DObject::RunUpdateWorkers();        // the job's reference goes here
  D3DObject::EndSkinningBatch();
  // A default thread id equals no running thread, so this also fails if the callback never ran.
  EXPECT_EQ(released_on, main);
  EXPECT_EQ(D3DObjectList().size(), 1u);
}

TEST_F(XObjectTest, DuplicateSharesNoMutableState) {
  // The bitmap has to exist before load, or the plate would have no texture to share.
  write_file("stone.bmp", d3dapp_test::bmp32(2, 2, d3dapp_test::solid(2, 2, 0xFF808080u)));
  const std::string body = std::string(kStripBody) + R"(
Frame Prop {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,5,0,1;; }
  Mesh Plate {
    3; 0;0;0;, 1;0;0;, 0;1;0;;
    1; 3;0,1,2;;
    MeshMaterialList { 1; 1; 0;; Material Slate { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "stone.bmp"; } } }
  }
}
)";
  D3DObject* original = load(body);
  ASSERT_NE(original, nullptr);
  ASSERT_EQ(original->SetAnimation("raise", 0.0), D3D_OK);
  original->position = D3DXVECTOR3(4, 0, 0);
  original->flags |= kObjectWorldDirty;
  // Leaves the original in the middle of Raise with a track running, so the disabled tracks of the
  // copy are not just inherited.
  original->Update(0.25);
  D3DMesh* plate = mesh_of(FindFrame(original->frame_root, "Prop", false));
  ASSERT_NE(plate, nullptr);
  ASSERT_NE(plate->textures[0], nullptr);
  // Taken before duplicating, so the later check measures only the reference the copy adds,
  // whoever else holds the texture.
  const uint32_t texture_refs = plate->textures[0]->ref_count;

  D3DObject* copy = keep(original->Duplicate());
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->name.get(), original->name.get());
  EXPECT_NE(copy->frame_root, original->frame_root);
  EXPECT_NE(copy->controller, original->controller);
  EXPECT_EQ(copy->callback_handler != nullptr, original->callback_handler != nullptr);
  // Two null handlers would compare equal and fail here, so this also requires that a handler
  // exists.
  EXPECT_NE(copy->callback_handler.get(), original->callback_handler.get());
  // Every track of the copy starts disabled and none is active.
  for (UINT t = 0; t < 2; ++t) {
    D3DXTRACK_DESC desc{};
    ASSERT_EQ(copy->controller->GetTrackDesc(t, &desc), D3D_OK);
    EXPECT_FALSE(desc.Enable) << t;
    EXPECT_EQ(copy->track_active[t], 0) << t;
  }
  EXPECT_EQ(copy->current_animation, original->current_animation);
  // Half a second is Raise's period: the copy remembers the chosen set although no track plays it.
  EXPECT_DOUBLE_EQ(copy->current_period, 0.5);
  EXPECT_EQ(copy->animation_names, original->animation_names);

  D3DMesh* copied_plate = mesh_of(FindFrame(copy->frame_root, "prop", false));
  ASSERT_NE(copied_plate, nullptr);
  EXPECT_NE(copied_plate, plate);
  EXPECT_NE(copied_plate->MeshData.pMesh, plate->MeshData.pMesh);
  EXPECT_EQ(copied_plate->material_names, plate->material_names);
  // Textures are the exception to the separation: both plates point to one texture, and each holds
  // a counted reference.
  EXPECT_EQ(copied_plate->textures[0], plate->textures[0]);
  EXPECT_EQ(plate->textures[0]->ref_count, texture_refs + 1);
  D3DMesh* copied_strip = first_mesh(copy);
  EXPECT_NE(copied_strip->pSkinInfo, first_mesh(original)->pSkinInfo);
  EXPECT_NE(copied_strip->source_mesh, first_mesh(original)->source_mesh);
  // The copy's bones are its own frames.
  EXPECT_EQ(copied_strip->bone_matrices[1],
            &static_cast<D3DObjectFrame*>(FindFrame(copy->frame_root, "Bone1", false))->combined);

  // Moving and fading the copy leaves the original alone.
  copy->position = D3DXVECTOR3(-4, 0, 0);
  copy->flags |= kObjectWorldDirty;
  // A zero step rebuilds the matrices for the new position without advancing any animation.
  copy->Update(0.0);
  auto* prop = static_cast<D3DObjectFrame*>(FindFrame(original->frame_root, "Prop", false));
  // Prop's own offset is only y = 5, so its x is the object's: 4 for the original, and -4 if the
  // two shared frames.
  EXPECT_FLOAT_EQ(prop->combined._41, 4.0f);
  int32_t alpha = 64;
  EXPECT_TRUE(copy->EnumFrames(copy->frame_root, SetMeshAlphaCallback, &alpha));
  EXPECT_EQ(copied_plate->alpha, 64);
  EXPECT_EQ(plate->alpha, 255);

  // The original may go first; the copy keeps drawing.
  original->DropReference();
  // The reference behind this entry was just dropped, so the list must not keep the pointer. The
  // original was loaded first and is the first entry.
  objects_.erase(objects_.begin());
  // Two draws: the skinned strip and the plate.
  EXPECT_EQ(draws([&] { EXPECT_EQ(copy->Render(), D3D_OK); }), 2);
}

// Vertex alphas of a mesh with vertex colours.
std::vector<uint32_t> alphas(ID3DXMesh* mesh) {
  // The whole ARGB value of each vertex is returned, not just its alpha, so callers can also see
  // that RGB was kept.
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  // EXPECT, because ASSERT needs a function that returns void.
  EXPECT_EQ(mesh->GetDeclaration(declaration), D3D_OK);
  int offset = -1;
  // A declaration ends with an element whose Stream is 0xFF.
  for (const D3DVERTEXELEMENT9* e = declaration; e->Stream != 0xFF; ++e)
    if (e->Usage == D3DDECLUSAGE_COLOR && e->UsageIndex == 0) offset = e->Offset;
  std::vector<uint32_t> out;
  // An empty result means the mesh has no colour element at all, which the fading test relies on.
  if (offset < 0) return out;
  const std::vector<uint8_t> bytes = vertex_bytes(mesh);
  for (DWORD v = 0; v < mesh->GetNumVertices(); ++v) {
    uint32_t color;
    // The colour sits at any byte offset within the vertex, so it is copied out instead of read
    // through a cast pointer.
    std::memcpy(&color, bytes.data() + size_t{mesh->GetNumBytesPerVertex()} * v + offset, 4);
    out.push_back(color);
  }
  return out;
}

// A mesh with vertex colours (red opaque, green at 0.8, blue clear) and one
// without.
const char kColouredAndPlain[] = R"(
Frame F {
  Mesh Coloured {
    3; 0;0;0;, 1;0;0;, 0;1;0;;
    1; 3;0,1,2;;
    MeshVertexColors { 3; 0;1;0;0;1;;, 1;0;1;0;0.8;;, 2;0;0;1;0;;; }
  }
  Mesh Plain {
    3; 0;0;0;, 1;0;0;, 0;1;0;;
    1; 3;0,1,2;;
  }
}
)";

TEST_F(XObjectTest, FadingScalesTheFirstAlphasAndRestoresThemExactly) {
  D3DObject* object = load(kColouredAndPlain);
  ASSERT_NE(object, nullptr);
  D3DMesh* coloured = mesh_of(FindFrame(object->frame_root, "F", false));
  ASSERT_NE(coloured, nullptr);
  // Both meshes belong to frame F, and the second hangs off the first as the next container.
  D3DMesh* plain = static_cast<D3DMesh*>(coloured->pNextMeshContainer);
  ASSERT_NE(plain, nullptr);

  ASSERT_EQ(coloured->SetAlpha(128), D3D_OK);
  // 255 x 128 / 255 = 128, 204 x 128 / 255 = 102, 0 stays 0; RGB kept.
  EXPECT_EQ(alphas(coloured->MeshData.pMesh), (std::vector<uint32_t>{0x80FF0000u, 0x6600FF00u, 0x000000FFu}));
  // Green returns to 0xCC (204), not to the faded 0x66 (102), so scaling starts from the first
  // alphas and repeated fades do not add up.
  ASSERT_EQ(coloured->SetAlpha(300), D3D_OK);  // clamped to 255
  EXPECT_EQ(coloured->alpha, 255);
  EXPECT_EQ(alphas(coloured->MeshData.pMesh), (std::vector<uint32_t>{0xFFFF0000u, 0xCC00FF00u, 0x000000FFu}));

  // Vertices without a colour get a white one first.
  EXPECT_TRUE(alphas(plain->MeshData.pMesh).empty());
  int32_t alpha = 128;
  EXPECT_TRUE(object->EnumFrames(object->frame_root, SetMeshAlphaCallback, &alpha));
  EXPECT_EQ(alphas(plain->MeshData.pMesh), (std::vector<uint32_t>(3, 0x80FFFFFFu)));
  EXPECT_EQ(draws([&] { EXPECT_EQ(object->Render(), D3D_OK); }), 2);
}

TEST_F(XObjectTest, ColouringSetsEveryVertexAndAFadeThenScalesThatColour) {
  D3DObject* object = load(kColouredAndPlain);
  ASSERT_NE(object, nullptr);
  D3DMesh* coloured = mesh_of(FindFrame(object->frame_root, "F", false));
  ASSERT_NE(coloured, nullptr);
  D3DMesh* plain = static_cast<D3DMesh*>(coloured->pNextMeshContainer);
  uint32_t argb = 0x80FFFFFFu;
  // The three different colours of the first mesh are overwritten, and the second mesh gains a
  // colour element.
  EXPECT_TRUE(object->EnumFrames(object->frame_root, SetMeshColorCallback, &argb));
  EXPECT_EQ(alphas(coloured->MeshData.pMesh), (std::vector<uint32_t>(3, 0x80FFFFFFu)));
  EXPECT_EQ(alphas(plain->MeshData.pMesh), (std::vector<uint32_t>(3, 0x80FFFFFFu)));
  // The set colour is what a fade starts from.
  ASSERT_EQ(coloured->SetAlpha(128), D3D_OK);
  // 128 x 128 / 255 = 64.25, cut to 64, which is 0x40.
  EXPECT_EQ(alphas(coloured->MeshData.pMesh), (std::vector<uint32_t>(3, 0x40FFFFFFu)));
  // A colour set again after the fade is written again.
  ASSERT_EQ(coloured->SetColor(0x80FFFFFFu), D3D_OK);
  // This is the same colour as the one set before the fade. A shortcut that skipped equal colours
  // would leave the alpha at 0x40.
  EXPECT_EQ(alphas(coloured->MeshData.pMesh), (std::vector<uint32_t>(3, 0x80FFFFFFu)));
  ASSERT_EQ(coloured->SetColor(0xFF102030u), D3D_OK);
  EXPECT_EQ(alphas(coloured->MeshData.pMesh), (std::vector<uint32_t>(3, 0xFF102030u)));
}

TEST_F(XObjectTest, FadingASkinnedObjectReachesTheDrawnVertices) {
  D3DObject* object = load(kStripBody);
  ASSERT_NE(object, nullptr);
  // 51 is 0x33, and a white vertex starts at 255, so 255 x 51 / 255 gives 0x33 exactly.
  int32_t alpha = 51;
  ASSERT_TRUE(object->EnumFrames(object->frame_root, SetMeshAlphaCallback, &alpha));
  D3DMesh* strip = first_mesh(object);
  // The fade has to land in the source mesh, since skinning rewrites the drawn copy from it and
  // would undo a change made only there.
  EXPECT_EQ(alphas(strip->source_mesh), (std::vector<uint32_t>(6, 0x33FFFFFFu)));
  object->Update(0.0);
  ASSERT_EQ(object->Render(), D3D_OK);
  EXPECT_EQ(alphas(strip->MeshData.pMesh), (std::vector<uint32_t>(6, 0x33FFFFFFu)));
  // Adding the colour changes the vertex layout; the position must still come through skinning
  // intact.
  EXPECT_FLOAT_EQ(position_of(strip->MeshData.pMesh, 2).x, 2.0f);
}

TEST_F(XObjectTest, TeardownForcesOutHeldObjectsAndStopsTheWorkers) {
  workers_for_every_mesh_t pooled;
  D3DObject* object = load(kStripBody);
  ASSERT_NE(object, nullptr);
  object->AddRef();  // a holder that never lets go
  D3DObject::BeginSkinningBatch();
  D3DObject::QueueSkinning(object, first_mesh(object));
  D3DObject::EndSkinningBatch();
  // Shows that workers were running, so the count of zero at the end is the work of the teardown.
  EXPECT_GT(skinning::SkinningPool().worker_count(), 0u);
  // ReleaseAllObjects destroys the object despite its references, so the fixture's list has to
  // forget the pointer first.
  objects_.clear();
  // pooled is still alive here; its destructor later sets the threshold on a pool whose workers
  // have stopped.
  ReleaseAllObjects();
  EXPECT_TRUE(D3DObjectList().empty());
  EXPECT_TRUE(D3DMeshList().empty());
  EXPECT_EQ(skinning::SkinningPool().worker_count(), 0u);
}

}  // namespace
}  // namespace xobject_test
