/*
 * Tests planes, the 2D quads and strips that carry their own position, scale, colour and blend. A
 * plane keeps its source vertices apart from its vertex buffer: callers change fields, set the
 * matching flag, and the next transform or draw writes the buffer and clears the flag. Most tests
 * read that buffer back on the recording backend, while the pixel tests draw through DrawAll on GL
 * and compare the back buffer. Planes register in a global list whose order decides both update
 * and drawing order, and the reference counts of planes and their textures decide when they leave
 * it.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "platform/d3dx9/d3dx9.h"

namespace d3dapp_test {
namespace d3d_plane_test {

// The vertices a plane's buffer holds after its last transform.
std::vector<plane_vertex1_t> buffer_vertices(D3DPlane& plane) {
  // The plane must have a vertex buffer. EXPECT is used below because ASSERT does not work in a
  // function that returns a value.
  std::vector<plane_vertex1_t> out(plane.vertex_count);
  void* data = nullptr;
  EXPECT_EQ(plane.vertex_buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
  // Steps by the plane's own stride and copies the size of the narrow vertex, so the result is
  // right for buffers in the plane_vertex1_t layout.
  for (UINT i = 0; i < plane.vertex_count; ++i)
    std::memcpy(&out[i], static_cast<uint8_t*>(data) + size_t{i} * plane.stride, sizeof(plane_vertex1_t));
  plane.vertex_buffer->Unlock();
  return out;
}

// A 10x10 quad with its own vertex colours, from (0, 0).
void make_quad(D3DPlane& plane, D3DCOLOR color = 0x80112233u) {
  // Strip order: top left, top right, bottom left, bottom right. The two triangles share vertices
  // 1 and 2, and vertices 0 and 3 are opposite corners.
  const plane_vertex1_t quad[4] = {{0, 0, 0, 1, color, 0, 0},
                                   {10, 0, 0, 1, color, 1, 0},
                                   {0, 10, 0, 1, color, 0, 1},
                                   {10, 10, 0, 1, color, 1, 1}};
  // CreateVB also runs the transform, so position, scale and flags set before this call are
  // already in the buffer afterwards.
  ASSERT_EQ(plane.CreateVB(D3DPT_TRIANGLESTRIP, kPlaneFvf1, quad, 4, 0, D3DPOOL_SYSTEMMEM), D3D_OK);
}

class D3DPlaneTest : public app_fixture_t {
 protected:
  // These tests inspect buffers, states and recorded calls, so the recording backend is enough.
  void SetUp() override { open(1280, 720); }
};

// A vertex is moved by minus the origin, scaled, turned and then moved to x, y. In the mirrored
// row vertex 0 gives (0 - 5) * -1 + 100 = 105 across and (0 - 5) * 1 + 100 = 95 down.
TEST_F(D3DPlaneTest, TransformPlacesScalesMirrorsAndTurns) {
  struct transform_case_t {
    const char* what;
    float x, y, z, origin_x, origin_y, scale_x, scale_y, rotation;
    bool pixel_centres;
    float x0, y0, x3, y3, z_out;  // vertices 0 (0, 0) and 3 (10, 10) after the transform
  };
  // The quarter turn takes (10, 10) to (-10, 10), which lands at (40, 60) once 50 is added to
  // both. Pixel centres add 0.5 to each coordinate, and depth is held to the range 0 to 1, so 2
  // becomes 1 and -3 becomes 0.
  const transform_case_t cases[] = {
      {"identity", 0, 0, 0, 0, 0, 1, 1, 0, false, 0, 0, 10, 10, 0},
      {"moved and scaled", 10, 20, 0.5f, 0, 0, 2, 2, 0, false, 10, 20, 30, 40, 0.5f},
      {"pixel centres", 10, 20, 0, 0, 0, 2, 2, 0, true, 10.5f, 20.5f, 30.5f, 40.5f, 0},
      {"mirrored about the origin", 100, 100, 0, 5, 5, -1, 1, 0, false, 105, 95, 95, 105, 0},
      {"mirrored top to bottom", 100, 100, 0, 5, 5, 1, -2, 0, false, 95, 110, 105, 90, 0},
      {"quarter turn", 50, 50, 0, 0, 0, 1, 1, D3DX_PI / 2, false, 50, 50, 40, 60, 0},
      {"depth above one", 0, 0, 2, 0, 0, 1, 1, 0, false, 0, 0, 10, 10, 1},
      {"negative depth", 0, 0, -3, 0, 0, 1, 1, 0, false, 0, 0, 10, 10, 0},
  };
  for (const transform_case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // A new plane per row, so that no flag or field carries over from the row before.
    D3DPlane plane;
    plane.x = c.x;
    plane.y = c.y;
    plane.z = c.z;
    plane.origin_x = c.origin_x;
    plane.origin_y = c.origin_y;
    plane.scale_x = c.scale_x;
    plane.scale_y = c.scale_y;
    plane.rotation = c.rotation;
    if (c.pixel_centres) plane.flags |= kPlanePixelCentres;
    // Has to come after the fields above, since it is the call that transforms the vertices.
    make_quad(plane);
    const std::vector<plane_vertex1_t> v = buffer_vertices(plane);
    EXPECT_NEAR(v[0].x, c.x0, 1e-4);
    EXPECT_NEAR(v[0].y, c.y0, 1e-4);
    EXPECT_NEAR(v[3].x, c.x3, 1e-4);
    EXPECT_NEAR(v[3].y, c.y3, 1e-4);
    EXPECT_NEAR(v[0].z, c.z_out, 1e-5);
    // The bounds hold the least x at 0 and the greatest y at 3. Mirroring and turning swap the
    // corners, hence min and max instead of vertex 0 and vertex 3.
    EXPECT_FLOAT_EQ(plane.bounds[0], std::min(c.x0, c.x3));
    EXPECT_FLOAT_EQ(plane.bounds[3], std::max(c.y0, c.y3));
  }
}

TEST_F(D3DPlaneTest, ColourAndAlphaChangesWriteOnlyWhatTheirFlagsSay) {
  D3DPlane plane;
  make_quad(plane, 0x80112233u);
  plane.color = 0x40AABBCCu;
  plane.flags |= kPlaneAlphaChanged;
  ASSERT_EQ(plane.Transform(false), D3D_OK);
  // The alpha flag takes 40 from the plane's colour and leaves 112233 alone.
  EXPECT_EQ(buffer_vertices(plane)[2].color, 0x40112233u);
  plane.color = 0xC0DDEEFFu;
  plane.flags |= kPlaneColorChanged;
  ASSERT_EQ(plane.Transform(false), D3D_OK);
  // The colour flag replaces all four channels, alpha included.
  EXPECT_EQ(buffer_vertices(plane)[1].color, 0xC0DDEEFFu);
  // Both: the colour's alpha over the vertices' own RGB.
  plane.color = 0x20000000u;
  // The RGB comes from the vertices given to CreateVB, not from the buffer: the last pass wrote
  // DDEEFF there, yet the result is 112233 again with alpha 20.
  plane.flags |= kPlaneColorChanged | kPlaneAlphaChanged;
  ASSERT_EQ(plane.Transform(false), D3D_OK);
  EXPECT_EQ(buffer_vertices(plane)[3].color, 0x20112233u);
  // The transform clears the flags it has handled; a flag left set would repeat its colour rule on
  // the next pass.
  EXPECT_EQ(plane.flags & (kPlaneMoved | kPlaneColorChanged | kPlaneAlphaChanged), 0u);
  // A move alone keeps colours.
  plane.x = 5;
  plane.flags |= kPlaneMoved;
  ASSERT_EQ(plane.Transform(false), D3D_OK);
  // The move keeps the colour written last, 20112233, and does not fall back to the original alpha
  // of 80.
  EXPECT_EQ(buffer_vertices(plane)[0].color, 0x20112233u);
  EXPECT_FLOAT_EQ(buffer_vertices(plane)[0].x, 5.0f);
}

TEST_F(D3DPlaneTest, OtherVertexFormatsAreRefused) {
  D3DPlane plane;
  // Named so that the error line can be checked for the name.
  ASSERT_EQ(SetResourceName(&plane, "bad"), S_OK);
  make_quad(plane);
  log_.clear();
  const float data[16] = {};
  // This format has position and colour but no texture coordinates. The call is made on a plane
  // that already has a quad, to see what happens to the old buffer.
  EXPECT_EQ(
      plane.CreateVB(D3DPT_TRIANGLESTRIP, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, data, 4, 0, D3DPOOL_SYSTEMMEM),
      E_INVALIDARG);
  // A refused format also drops the buffer that was there, so the plane ends up with nothing to
  // draw.
  EXPECT_EQ(plane.vertex_buffer, nullptr);
  EXPECT_EQ(plane.flags & kPlaneHasVertexBuffer, 0u);
  EXPECT_EQ(log_.count("D3DPlane::CreateVB: invalid fvf format."), 1u);
  EXPECT_EQ(log_.count("D3DPlane::CreateVB: E_INVALIDARG \"bad\""), 1u);
  const void* vertices = nullptr;
  UINT count = 0;
  // GetVertices returns 1 when there is nothing to hand out and 0 on success.
  EXPECT_EQ(plane.GetVertices(&vertices, &count), 1);
}

TEST_F(D3DPlaneTest, RemakeAsTwoCoordinateVertices) {
  D3DPlane plane;
  // Without vertices there is nothing to convert.
  EXPECT_EQ(plane.RemakeVB_TVertex2(), E_FAIL);
  make_quad(plane);
  ASSERT_EQ(plane.RemakeVB_TVertex2(), D3D_OK);
  EXPECT_EQ(plane.fvf, kPlaneFvf2);
  // Four position floats take 16 bytes, the colour 4 and two coordinate pairs 16, which makes 36.
  EXPECT_EQ(plane.stride, 36u);
  const void* vertices = nullptr;
  UINT count = 0;
  ASSERT_EQ(plane.GetVertices(&vertices, &count), 0);
  ASSERT_EQ(count, 4u);
  const auto* wide = static_cast<const plane_vertex2_t*>(vertices);
  // The second coordinate pair starts as a copy of the first; vertex 3 has v = 1, so v2 is 1 too.
  EXPECT_EQ(wide[3].u2, wide[3].u);
  EXPECT_EQ(wide[3].v2, 1.0f);
  // Converting a plane that is already wide succeeds.
  EXPECT_EQ(plane.RemakeVB_TVertex2(), D3D_OK);
}

TEST_F(D3DPlaneTest, DrawSetsItsStatesAndDrawsTwoTriangles) {
  D3DPlane plane;
  make_quad(plane);
  plane.sampler_filter = D3DTEXF_LINEAR;
  plane.source_blend = D3DBLEND_ONE;
  plane.destination_blend = D3DBLEND_ONE;
  // Drops the calls made while opening the device and building the quad, so the loop below looks
  // at Draw alone.
  platform::d3d9::clear_recorded_calls(device_);
  ASSERT_EQ(plane.Draw(true), D3D_OK);
  using platform::d3d9::call_t;
  // Without this flag the loop would pass even if Draw made no call.
  bool drew = false;
  for (const auto& call : platform::d3d9::recorded_calls(device_)) {
    if (call.call == call_t::draw_primitive) {
      EXPECT_EQ(call.a, static_cast<DWORD>(D3DPT_TRIANGLESTRIP));
      // Four vertices in a strip make 4 - 2 = 2 triangles.
      EXPECT_EQ(call.c, 2u);
      drew = true;
    }
  }
  EXPECT_TRUE(drew);
  DWORD value = 0;
  // The states are read after Draw has returned, so they must still be set then.
  device_->GetRenderState(D3DRS_SRCBLEND, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_ONE));
  device_->GetSamplerState(0, D3DSAMP_MAGFILTER, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_LINEAR));
}

// Update callbacks that record their order and may create or destroy planes.
struct update_log_t {
  // Tags in the order in which the callbacks ran.
  std::vector<int> order;
  // The plane made by create_one, kept so the test can tell that the callback ran.
  D3DPlane* created = nullptr;
};
// A plane with a number to recognise it by. The callbacks below cast to this type without a check,
// so those that read the tag may be set on tagged planes alone.
struct tagged_plane_t : D3DPlane {
  int tag = 0;
  update_log_t* log = nullptr;
};

// Returning true reports success to the update.
bool record_update(D3DPlane* plane, double, void* context) {
  auto* tagged = static_cast<tagged_plane_t*>(plane);
  static_cast<update_log_t*>(context)->order.push_back(tagged->tag);
  return true;
}
bool destroy_self(D3DPlane* plane, double, void* context) {
  // The tag is read before the release, because the plane is gone after it.
  static_cast<update_log_t*>(context)->order.push_back(static_cast<tagged_plane_t*>(plane)->tag);
  plane->Release();
  return true;
}
bool create_one(D3DPlane* plane, double, void* context) {
  auto* log = static_cast<update_log_t*>(context);
  log->order.push_back(static_cast<tagged_plane_t*>(plane)->tag);
  // Constructing a plane puts it on the global list, here while UpdateAll is still walking that
  // list.
  auto* made = new tagged_plane_t;
  made->tag = 99;
  made->update = record_update;
  made->update_context = log;
  log->created = made;
  return true;
}
// Leaves no tag in the log, so a failure shows up in the captured log lines and not in the order.
bool fail_update(D3DPlane*, double, void*) { return false; }

// The list changes under the walk: plane 2 destroys itself and plane 4 adds a new one. The rest
// must still be visited once, and nothing freed may be touched.
TEST_F(D3DPlaneTest, UpdateAllRunsCallbacksInListOrderSurvivingChanges) {
  update_log_t log;
  auto* first = new tagged_plane_t;
  first->tag = 1;
  first->update = record_update;
  auto* doomed = new tagged_plane_t;
  doomed->tag = 2;
  doomed->update = destroy_self;
  auto* quiet = new tagged_plane_t;  // no callback
  quiet->tag = 3;
  auto* creator = new tagged_plane_t;
  creator->tag = 4;
  creator->update = create_one;
  auto* failing = new tagged_plane_t;
  failing->tag = 5;
  failing->update = fail_update;
  SetResourceName(failing, "failing");
  for (tagged_plane_t* p : {first, doomed, quiet, creator, failing}) p->update_context = &log;

  log_.clear();
  D3DPlane::UpdateAll(1.0 / 60);
  // 3 has no callback and 5 fails without recording. 99 is missing because a plane made during a
  // pass waits for the next one.
  EXPECT_EQ(log.order, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(log_.count("D3DPlane::Update: E_FAIL \"failing\""), 1u);
  EXPECT_EQ(D3DPlaneList().size(), 5u);  // one destroyed, one made
  ASSERT_NE(log.created, nullptr);

  log.order.clear();
  // Stops plane 4 from making another plane in the second pass.
  creator->update = record_update;
  D3DPlane::UpdateAll(0.0);
  // The new plane went to the end of the list, and a time step of zero still runs the callbacks.
  EXPECT_EQ(log.order, (std::vector<int>{1, 4, 99}));
  // Walks a copy, since each release takes its plane off the real list.
  for (D3DPlane* p : std::vector<D3DPlane*>(D3DPlaneList())) p->Release();
}

TEST_F(D3DPlaneTest, UpdateOfOnePlane) {
  D3DPlane plane;
  // A plane without a callback counts as updated.
  EXPECT_EQ(plane.Update(0.1), S_OK);
  plane.update = fail_update;
  log_.clear();
  EXPECT_EQ(plane.Update(0.1), E_FAIL);
  // An unnamed plane appears in the log as "no name".
  EXPECT_EQ(log_.count("D3DPlane::Update: E_FAIL \"no name\""), 1u);
}

TEST_F(D3DPlaneTest, PlaneOverPartOfATextureHoldsAReference) {
  D3DTexture* texture = nullptr;
  ASSERT_EQ(CreateD3DTexture(&texture, 64, 32, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), D3D_OK);
  D3DPlane* plane = nullptr;
  // A 32x16 part of the 64x32 texture, from (16, 8) to (48, 24).
  const RECT part{16, 8, 48, 24};
  ASSERT_EQ(CreateD3DPlaneFromTexture(texture, &plane, &part), D3D_OK);
  // One reference belongs to the test and one to the plane.
  EXPECT_EQ(texture->ref_count, 2u);
  EXPECT_EQ(plane->flags & kPlaneHasTexture, kPlaneHasTexture);
  const std::vector<plane_vertex1_t> v = buffer_vertices(*plane);
  // The quad is shifted by half a pixel so that texels meet pixels in Direct3D 9: 32 - 0.5 = 31.5
  // across and 16 - 0.5 = 15.5 down. The coordinates are 16 / 64 = 0.25 and 48 / 64 = 0.75 across,
  // 8 / 32 and 24 / 32 down.
  EXPECT_FLOAT_EQ(v[3].x, 31.5f);
  EXPECT_FLOAT_EQ(v[3].y, 15.5f);
  EXPECT_FLOAT_EQ(v[0].u, 0.25f);
  EXPECT_FLOAT_EQ(v[3].u, 0.75f);
  EXPECT_FLOAT_EQ(v[0].v, 0.25f);
  EXPECT_FLOAT_EQ(v[3].v, 0.75f);
  // Attaching null gives up the plane's reference, which leaves the test as the sole owner.
  EXPECT_EQ(plane->AttachTexture(nullptr), S_OK);
  EXPECT_EQ(texture->ref_count, 1u);
  EXPECT_EQ(plane->Release(), 0u);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(D3DPlaneTest, LoadTextureBuildsTheQuadOverTheUsedArea) {
  // A 6x4 image does not fill a texture with power-of-two sides, which is why the used area and
  // the texture size are told apart.
  const std::string path = write_file("layer.bmp", bmp32(6, 4, solid(6, 4, 0xFF405060u)));
  D3DPlane* plane = nullptr;
  ASSERT_EQ(LoadD3DPlane(path.c_str(), &plane, true, kPlaneMirrored, D3DFMT_UNKNOWN, D3DPOOL_MANAGED),
            D3D_OK);
  EXPECT_EQ(plane->width, 6);
  EXPECT_EQ(plane->height, 4);
  EXPECT_STREQ(plane->name.get(), path.c_str());
  EXPECT_NE(plane->flags & kPlaneMirrored, 0u);
  const std::vector<plane_vertex1_t> v = buffer_vertices(*plane);
  EXPECT_FLOAT_EQ(v[1].x, 5.5f);
  EXPECT_FLOAT_EQ(v[1].u, 0.0f);  // mirrored: left and right u swapped
  // Divides by the real texture width: if that were 8, the right edge of the image would sit at u
  // = 0.75. Mirroring gives this value to the left vertex.
  EXPECT_FLOAT_EQ(v[0].u, 6.0f / plane->texture->texture_width);
  plane->Release();
}

TEST_F(D3DPlaneTest, LoadSurfaceFailureDropsTheSurface) {
  D3DPlane* plane = nullptr;
  const std::string path = write_file("noise.png", "not an image");
  log_.clear();
  // Passing false loads into a surface instead of a texture.
  EXPECT_TRUE(FAILED(LoadD3DPlane(path.c_str(), &plane, false, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT)));
  // Unlike a failed effect load, this one still hands back a plane, empty and owned by the caller,
  // who has to release it.
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->surface, nullptr);
  EXPECT_EQ(plane->flags & kPlaneHasSurface, 0u);
  EXPECT_EQ(log_.count("D3DPlane::LoadSurface: "), 1u);
  plane->Release();
}

TEST_F(D3DPlaneTest, DefaultPoolSurfaceIsRebuiltByTheReset) {
  const std::string path = write_file("cursor.bmp", bmp32(8, 8, solid(8, 8, 0xFF00FFFFu)));
  D3DPlane* plane = nullptr;
  ASSERT_EQ(LoadD3DPlane(path.c_str(), &plane, false, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED), D3D_OK);
  EXPECT_EQ(plane->surface_pool, D3DPOOL_DEFAULT);  // managed surfaces do not exist
  // Default-pool contents are lost in a reset, so a plane of this kind keeps a copy to rebuild
  // from.
  ASSERT_NE(plane->surface_copy, nullptr);
  EXPECT_EQ(plane->width, 8);
  // With 0 the device can be reset at once, so the first Reset succeeds.
  platform::d3d9::simulate_device_lost(device_, 0);
  ASSERT_EQ(g_D3DApp->Reset(nullptr), D3D_OK);
  ASSERT_NE(plane->surface, nullptr);
  // The surface is described again after the reset to check that it was rebuilt with the same size
  // and pool.
  D3DSURFACE_DESC desc{};
  plane->surface->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 8u);
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  plane->Release();
}

TEST_F(D3DPlaneTest, CursorSurfacePlaneReplacesTheOldOne) {
  ASSERT_EQ(CreateCursorSurfacePlane(32, 32, D3DFMT_A8R8G8B8), D3D_OK);
  ASSERT_NE(CursorSurfacePlane, nullptr);
  ASSERT_EQ(CreateCursorSurfacePlane(16, 16, D3DFMT_A8R8G8B8), D3D_OK);
  // One entry left means that the second call released the first plane instead of leaving it on
  // the list.
  EXPECT_EQ(D3DPlaneList().size(), 1u);
  EXPECT_EQ(CursorSurfacePlane->width, 16);
  CursorSurfacePlane->Release();
  // Releasing the plane also clears the global, so it does not dangle.
  EXPECT_EQ(CursorSurfacePlane, nullptr);
}

// Pixels: the common pass draws marked planes in list order with alpha blending.
class D3DPlanePixelsTest : public app_fixture_t {};

TEST_F(D3DPlanePixelsTest, DrawAllDrawsMarkedPlanesInListOrder) {
  open(64, 64, true);
  screen_space_states();
  D3DPlane* under = nullptr;
  D3DPlane* over = nullptr;
  D3DPlane* hidden = nullptr;
  ASSERT_EQ(CreateD3DPlane(32, 32, &under, D3DFMT_A8R8G8B8), D3D_OK);
  ASSERT_EQ(CreateD3DPlane(32, 32, &over, D3DFMT_A8R8G8B8), D3D_OK);
  // White, as large as the screen and last in the list, so it would cover the whole picture if it
  // were drawn.
  ASSERT_EQ(CreateD3DPlane(64, 64, &hidden, D3DFMT_A8R8G8B8), D3D_OK);
  ASSERT_EQ(under->texture->ColorFill(nullptr, 0xFFFF0000u), D3D_OK);
  ASSERT_EQ(over->texture->ColorFill(nullptr, 0x800000FFu), D3D_OK);  // half transparent
  ASSERT_EQ(hidden->texture->ColorFill(nullptr, 0xFFFFFFFFu), D3D_OK);
  under->x = 8;
  under->y = 8;
  over->x = 24;
  over->y = 24;
  // DrawAll needs the first flag to pick a plane, and the second makes the new x and y reach the
  // vertices.
  for (D3DPlane* p : {under, over}) p->flags |= kPlaneDrawnByDrawAll | kPlaneMoved;

  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  D3DPlane::DrawAll();
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  const std::vector<D3DCOLOR> pixels = back_buffer_pixels();
  auto at = [&](int x, int y) { return pixels[y * 64 + x]; };
  // The red plane covers 8 to 39 on both axes and the blue one 24 to 55. (14, 14) is red alone,
  // (32, 32) lies in both and (50, 50) is blue over black. In the overlap alpha 80 keeps 7F of the
  // red and adds 80 of blue.
  EXPECT_TRUE(near_rgb(at(14, 14), 0xFFFF0000u));
  // The blue plane lies over the red one: drawn second, blended by its alpha.
  EXPECT_TRUE(near_rgb(at(32, 32), 0xFF7F0080u)) << std::hex << at(32, 32);
  EXPECT_TRUE(near_rgb(at(50, 50), 0xFF000080u)) << std::hex << at(50, 50);
  EXPECT_TRUE(near_rgb(at(4, 60), 0xFF000000u));  // the unmarked white plane is not drawn
  for (D3DPlane* p : {under, over, hidden}) EXPECT_EQ(p->Release(), 0u);
}

// Planes over one texture in a row reach GL as one draw; a plane with another
// blend ends it and is drawn with its own factors, and a plane moved between
// frames is drawn where it went.
TEST_F(D3DPlanePixelsTest, DrawAllJoinsPlanesThatShareTheirStates) {
  open(64, 64, true);
  screen_space_states();
  D3DTexture* red = nullptr;
  ASSERT_EQ(CreateD3DTexture(&red, 8, 8, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), D3D_OK);
  ASSERT_EQ(red->ColorFill(nullptr, 0xFFFF0000u), D3D_OK);
  std::vector<D3DPlane*> planes;
  for (int i = 0; i < 6; ++i) {
    D3DPlane* plane = nullptr;
    const RECT whole{0, 0, 8, 8};
    // Each plane takes its own reference to the shared texture.
    ASSERT_EQ(CreateD3DPlaneFromTexture(red, &plane, &whole), D3D_OK);
    // Planes are 8 wide and 10 apart, so plane 1 covers columns 10 to 17 and columns 18 and 19
    // stay empty.
    plane->x = static_cast<float>(i * 10);
    plane->y = 4;
    plane->flags |= kPlaneDrawnByDrawAll | kPlaneMoved;
    planes.push_back(plane);
  }
  // The last one adds instead of blending.
  planes.back()->source_blend = D3DBLEND_ONE;
  planes.back()->destination_blend = D3DBLEND_ONE;
  planes.back()->y = 20;

  auto frame = [&] {
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    // The counter is a running total, so the difference is what counts. It is read again before
    // EndScene, which means DrawAll must have sent its joined planes by the time it returns.
    const uint64_t before = platform::d3d9::gl_draw_count(device_);
    D3DPlane::DrawAll();
    const uint64_t draws = platform::d3d9::gl_draw_count(device_) - before;
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return draws;
  };
  // One draw for the five blended planes and one for the adding plane.
  EXPECT_EQ(frame(), 2u);
  std::vector<D3DCOLOR> pixels = back_buffer_pixels();
  EXPECT_TRUE(near_rgb(pixels[8 * 64 + 14], 0xFFFF0000u)) << std::hex << pixels[8 * 64 + 14];
  EXPECT_TRUE(near_rgb(pixels[8 * 64 + 44], 0xFFFF0000u));
  EXPECT_TRUE(near_rgb(pixels[8 * 64 + 18], 0xFF0000FFu));   // between two planes
  EXPECT_TRUE(near_rgb(pixels[24 * 64 + 54], 0xFFFF00FFu));  // red added to blue

  // Moving a plane within the run must not split it: the count stays at 2, and the old place shows
  // the background again.
  planes[1]->y = 40;
  planes[1]->flags |= kPlaneMoved;
  EXPECT_EQ(frame(), 2u);
  pixels = back_buffer_pixels();
  EXPECT_TRUE(near_rgb(pixels[8 * 64 + 14], 0xFF0000FFu));
  EXPECT_TRUE(near_rgb(pixels[44 * 64 + 14], 0xFFFF0000u));
  for (D3DPlane* p : planes) EXPECT_EQ(p->Release(), 0u);
  // The test's own reference goes last, after the planes have given up theirs.
  red->Release();
}

// The list's pass draws what the last transform placed, for a strip longer
// than a quad, after a move, and in the wider vertex format as well.
TEST_F(D3DPlanePixelsTest, DrawAllDrawsLongStripsAndWideVerticesWhereTheyWereMoved) {
  open(64, 64, true);
  screen_space_states();
  D3DPlane* plane = nullptr;
  ASSERT_EQ(CreateD3DPlane(8, 8, &plane, D3DFMT_A8R8G8B8), D3D_OK);
  ASSERT_EQ(plane->texture->ColorFill(nullptr, 0xFFFF0000u), D3D_OK);
  // Three squares side by side: a strip of eight vertices, 48 x 8 pixels.
  std::vector<plane_vertex1_t> strip;
  // Four pairs of vertices at x = -0.5, 15.5, 31.5 and 47.5 bound three squares of 16 pixels.
  for (int i = 0; i < 4; ++i) {
    const float x = static_cast<float>(i * 16) - 0.5f;
    strip.push_back({x, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0});
    strip.push_back({x, 7.5f, 0, 1, 0xFFFFFFFFu, 0, 1});
  }
  // Replaces the quad that CreateD3DPlane built; the texture stays attached.
  ASSERT_EQ(plane->CreateVB(D3DPT_TRIANGLESTRIP, kPlaneFvf1, strip.data(), 8, 0, D3DPOOL_SYSTEMMEM), D3D_OK);
  plane->flags |= kPlaneDrawnByDrawAll | kPlaneMoved;
  plane->y = 4;

  // Draws one frame over blue and returns its pixels, so a place the strip has left turns blue
  // again.
  auto frame = [&] {
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    D3DPlane::DrawAll();
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return back_buffer_pixels();
  };
  std::vector<D3DCOLOR> pixels = frame();
  EXPECT_TRUE(near_rgb(pixels[8 * 64 + 4], 0xFFFF0000u)) << std::hex << pixels[8 * 64 + 4];
  // Column 44 is in the third square, which a plane drawn as a mere quad of 16 columns would miss;
  // column 52 lies past the strip's end at 48.
  EXPECT_TRUE(near_rgb(pixels[8 * 64 + 44], 0xFFFF0000u)) << std::hex << pixels[8 * 64 + 44];
  EXPECT_TRUE(near_rgb(pixels[8 * 64 + 52], 0xFF0000FFu)) << std::hex << pixels[8 * 64 + 52];

  plane->y = 40;
  plane->flags |= kPlaneMoved;
  pixels = frame();
  // The strip now covers rows 40 to 47, so row 8 is background and row 44 is red.
  EXPECT_TRUE(near_rgb(pixels[8 * 64 + 44], 0xFF0000FFu)) << std::hex << pixels[8 * 64 + 44];
  EXPECT_TRUE(near_rgb(pixels[44 * 64 + 44], 0xFFFF0000u)) << std::hex << pixels[44 * 64 + 44];

  // The wide format, in a tint of its own.
  ASSERT_EQ(plane->RemakeVB_TVertex2(), D3D_OK);
  plane->color = 0xFF00FF00u;
  // The move flag is not set, so the wide vertices must have kept the position from the last move.
  plane->flags |= kPlaneColorChanged;
  pixels = frame();
  // The red texture times the green tint gives black, which proves that the colour reached the
  // wide vertices.
  EXPECT_TRUE(near_rgb(pixels[44 * 64 + 44], 0xFF000000u)) << std::hex << pixels[44 * 64 + 44];
  EXPECT_TRUE(near_rgb(pixels[8 * 64 + 44], 0xFF0000FFu)) << std::hex << pixels[8 * 64 + 44];
  EXPECT_EQ(plane->Release(), 0u);
}

}  // namespace d3d_plane_test
}  // namespace d3dapp_test
