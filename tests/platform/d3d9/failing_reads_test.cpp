// The test switch that makes state reads fail: the picked reads answer an
// error, write nothing and take no reference; every other call goes on as
// usual, and clearing the switch brings the reads back.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "d3d9_fixture.h"

namespace d3d9_test {
namespace failing_reads_test {

using platform::d3d9::state_read_t;

// One state read into an out buffer that starts as `kSentinel` bytes.
struct read_case_t {
  // Shown by SCOPED_TRACE, so a failed check inside either loop names the read it belongs to.
  std::string name;
  // Not used to make the read fail: the full test fails all reads at once. It tells which
  // successful reads left a reference to drop.
  state_read_t read;
  // Runs the read; `out` points at a buffer of 128 sentinel bytes,
  // `size` is how many of them the read may write.
  std::function<HRESULT(IDirect3DDevice9*, unsigned char* out)> run;
  // GetStreamSource counts 24: the pointer at byte 0, the offset at 16 and the stride at 20, plus
  // the untouched gap before the offset.
  size_t size;
};

// Non-zero on purpose for the checks: a read that stores zero or a null pointer still changes the
// buffer.
constexpr unsigned char kSentinel = 0xA5;

// `T` is what the read stores. For reads that hand out an object, `T` is itself an interface
// pointer, so the result is a pointer to a pointer. The cast needs a buffer aligned for `T`, which
// the callers' alignas(16) gives.
template <class T>
T* as(unsigned char* out) {
  return reinterpret_cast<T*>(out);
}

// The indices must match what SetUp binds: texture, stream, light and clip plane 0. The second
// pass expects these same calls to succeed, and the reads that hand out an object bound there to
// give a non-null pointer.
std::vector<read_case_t> read_cases() {
  return {
      {"GetRenderState", state_read_t::render_state,
       [](IDirect3DDevice9* d, unsigned char* o) { return d->GetRenderState(D3DRS_LIGHTING, as<DWORD>(o)); },
       sizeof(DWORD)},
      {"GetTextureStageState", state_read_t::texture_stage_state,
       [](IDirect3DDevice9* d, unsigned char* o) {
         return d->GetTextureStageState(1, D3DTSS_COLOROP, as<DWORD>(o));
       },
       sizeof(DWORD)},
      {"GetSamplerState", state_read_t::sampler_state,
       [](IDirect3DDevice9* d, unsigned char* o) {
         return d->GetSamplerState(0, D3DSAMP_MINFILTER, as<DWORD>(o));
       },
       sizeof(DWORD)},
      {"GetTexture", state_read_t::texture,
       [](IDirect3DDevice9* d, unsigned char* o) { return d->GetTexture(0, as<IDirect3DBaseTexture9*>(o)); },
       sizeof(void*)},
      {"GetTransform", state_read_t::transform,
       [](IDirect3DDevice9* d, unsigned char* o) { return d->GetTransform(D3DTS_WORLD, as<D3DMATRIX>(o)); },
       sizeof(D3DMATRIX)},
      {"GetViewport", state_read_t::viewport,
       [](IDirect3DDevice9* d, unsigned char* o) { return d->GetViewport(as<D3DVIEWPORT9>(o)); },
       sizeof(D3DVIEWPORT9)},
      {"GetScissorRect", state_read_t::scissor_rect,
       [](IDirect3DDevice9* d, unsigned char* o) { return d->GetScissorRect(as<RECT>(o)); }, sizeof(RECT)},
      {"GetMaterial", state_read_t::material,
       [](IDirect3DDevice9* d, unsigned char* o) { return d->GetMaterial(as<D3DMATERIAL9>(o)); },
       sizeof(D3DMATERIAL9)},
      {"GetLight", state_read_t::light,
       [](IDirect3DDevice9* d, unsigned char* o) { return d->GetLight(0, as<D3DLIGHT9>(o)); },
       sizeof(D3DLIGHT9)},
      {"GetLightEnable", state_read_t::light_enable,
       [](IDirect3DDevice9* d, unsigned char* o) { return d->GetLightEnable(0, as<BOOL>(o)); }, sizeof(BOOL)},
      {"GetClipPlane", state_read_t::clip_plane,
       [](IDirect3DDevice9* d, unsigned char* o) { return d->GetClipPlane(0, as<float>(o)); },
       4 * sizeof(float)},
      {"GetFVF", state_read_t::fvf,
       [](IDirect3DDevice9* d, unsigned char* o) { return d->GetFVF(as<DWORD>(o)); }, sizeof(DWORD)},
      {"GetVertexDeclaration", state_read_t::vertex_declaration,
       [](IDirect3DDevice9* d, unsigned char* o) {
         return d->GetVertexDeclaration(as<IDirect3DVertexDeclaration9*>(o));
       },
       sizeof(void*)},
      {"GetStreamSource", state_read_t::stream_source,
       [](IDirect3DDevice9* d, unsigned char* o) {
         // Buffer, offset and stride side by side in the out buffer.
         return d->GetStreamSource(0, as<IDirect3DVertexBuffer9*>(o), as<UINT>(o + 16), as<UINT>(o + 20));
       },
       24},
      {"GetIndices", state_read_t::indices,
       [](IDirect3DDevice9* d, unsigned char* o) { return d->GetIndices(as<IDirect3DIndexBuffer9*>(o)); },
       sizeof(void*)},
      {"GetVertexShader", state_read_t::vertex_shader,
       [](IDirect3DDevice9* d, unsigned char* o) {
         // SetUp sets no shader, so there is no reference to drop for the two shader reads. A
         // stored null still replaces the sentinel bytes and counts as a write.
         return d->GetVertexShader(as<IDirect3DVertexShader9*>(o));
       },
       sizeof(void*)},
      {"GetPixelShader", state_read_t::pixel_shader,
       [](IDirect3DDevice9* d, unsigned char* o) { return d->GetPixelShader(as<IDirect3DPixelShader9*>(o)); },
       sizeof(void*)},
  };
}

// One changed byte among the first `size` is enough to return false, so a partly written result is
// caught. Bytes past `size` are not looked at.
bool untouched(const unsigned char* out, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (out[i] != kSentinel) return false;
  return true;
}

// A reference count read without changing it.
ULONG references(IUnknown* object) {
  // Release answers the count after its own decrement: with 2 references, AddRef makes 3 and
  // Release returns 2. The object must be alive and not null.
  object->AddRef();
  return object->Release();
}

// Runs each test once per parameter value, which is handed to open(). The fixture owns one
// reference to each of its four objects, besides whatever the device holds while they are bound.
class D3D9FailingReads : public device_fixture_t, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    open(GetParam());
    // Objects bound everywhere a read hands out a reference, and lights, a
    // clip plane and a scissor that a read could copy.
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_, nullptr),
              D3D_OK);
    ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vertices_, nullptr), D3D_OK);
    ASSERT_EQ(device_->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices_, nullptr), D3D_OK);
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration_), D3D_OK);
    device_->SetTexture(0, texture_);
    // Offset 8 and stride 12 are both non-zero; 12 is also the size of the declaration's single
    // FLOAT3 position.
    device_->SetStreamSource(0, vertices_, 8, 12);
    device_->SetIndices(indices_);
    device_->SetVertexDeclaration(declaration_);
    D3DLIGHT9 light{};
    // The zeroed struct has no valid light type, so the type has to be filled in before SetLight.
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {0.0f, -1.0f, 0.0f};
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    const float plane[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    device_->SetClipPlane(0, plane);
  }
  // Runs even when a failed ASSERT ended the test early, so the reads are switched back here too.
  // The objects are unbound, then released, and the base teardown comes last because the calls
  // before it still need the device.
  void TearDown() override {
    platform::d3d9::set_state_reads_fail(device_, false);
    device_->SetTexture(0, nullptr);
    device_->SetStreamSource(0, nullptr, 0, 0);
    device_->SetIndices(nullptr);
    device_->SetVertexDeclaration(nullptr);
    texture_->Release();
    vertices_->Release();
    indices_->Release();
    declaration_->Release();
    device_fixture_t::TearDown();
  }

  // Each of these four pointers holds the reference its Create call returned, until TearDown
  // releases it.
  IDirect3DTexture9* texture_ = nullptr;
  IDirect3DVertexBuffer9* vertices_ = nullptr;
  IDirect3DIndexBuffer9* indices_ = nullptr;
  IDirect3DVertexDeclaration9* declaration_ = nullptr;
};

TEST_P(D3D9FailingReads, EveryStateReadFailsWithoutWritingOrReferencingThenWorksAgain) {
  // Taken after SetUp bound the objects, so the counts compared later include the same bindings.
  const ULONG texture_refs = references(texture_), vertex_refs = references(vertices_),
              index_refs = references(indices_), declaration_refs = references(declaration_);
  platform::d3d9::set_state_reads_fail(device_, true);
  for (const read_case_t& c : read_cases()) {
    SCOPED_TRACE(c.name);
    // 128 bytes hold the largest result, the 104 bytes of D3DLIGHT9.
    alignas(16) unsigned char out[128];
    std::memset(out, kSentinel, sizeof out);
    EXPECT_EQ(c.run(device_, out), D3DERR_INVALIDCALL);
    EXPECT_TRUE(untouched(out, c.size));
  }
  // Checked once after the whole loop: a failing read that took a reference would leave its
  // object's count one higher.
  EXPECT_EQ(references(texture_), texture_refs);
  EXPECT_EQ(references(vertices_), vertex_refs);
  EXPECT_EQ(references(indices_), index_refs);
  EXPECT_EQ(references(declaration_), declaration_refs);

  platform::d3d9::set_state_reads_fail(device_, false);
  for (const read_case_t& c : read_cases()) {
    SCOPED_TRACE(c.name);
    alignas(16) unsigned char out[128];
    // Refilled for each case, so bytes from an earlier read cannot pass for a write.
    std::memset(out, kSentinel, sizeof out);
    EXPECT_EQ(c.run(device_, out), D3D_OK);
    EXPECT_FALSE(untouched(out, c.size)) << "the read wrote nothing";
    // Drop the references the successful reads handed out.
    if (c.read == state_read_t::texture || c.read == state_read_t::vertex_declaration ||
        c.read == state_read_t::stream_source || c.read == state_read_t::indices) {
      IUnknown* got = nullptr;
      // Works for all four reads because each stores its interface pointer at byte 0,
      // GetStreamSource included.
      std::memcpy(&got, out, sizeof got);
      ASSERT_NE(got, nullptr);
      got->Release();
    }
  }
}

TEST_P(D3D9FailingReads, OnlyThePickedReadsFailAndSetsGoOnMeanwhile) {
  struct picked_t {
    state_read_t read;
    DWORD index, type;
  };
  // The decider below holds this vector by reference, so the decider is replaced before the test
  // ends.
  std::vector<picked_t> asked;
  // Sampler 0's minification filter only.
  platform::d3d9::set_failing_state_reads(device_, [&](state_read_t read, DWORD index, DWORD type) {
    // Logged before deciding, so the refused read is also in the list, as asked[0].
    asked.push_back({read, index, type});
    return read == state_read_t::sampler_state && index == 0 && type == D3DSAMP_MINFILTER;
  });
  DWORD value = 0xDEADBEEF;
  EXPECT_EQ(device_->GetSamplerState(0, D3DSAMP_MINFILTER, &value), D3DERR_INVALIDCALL);
  EXPECT_EQ(value, 0xDEADBEEFu);
  // Setting the very state whose read fails must still succeed; the last check reads the value
  // back.
  EXPECT_EQ(device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), D3D_OK);
  EXPECT_EQ(device_->GetSamplerState(0, D3DSAMP_MAGFILTER, &value), D3D_OK);
  EXPECT_EQ(value, DWORD{D3DTEXF_POINT});
  // Same type as the refused read but another sampler, so only the index lets it through.
  EXPECT_EQ(device_->GetSamplerState(1, D3DSAMP_MINFILTER, &value), D3D_OK);
  EXPECT_EQ(device_->GetRenderState(D3DRS_CULLMODE, &value), D3D_OK);
  EXPECT_EQ(value, DWORD{D3DCULL_CCW});
  // SetUp binds a texture to stage 0 only, so stage 3 gives null and there is nothing to release.
  IDirect3DBaseTexture9* bound = nullptr;
  EXPECT_EQ(device_->GetTexture(3, &bound), D3D_OK);
  EXPECT_EQ(bound, nullptr);

  // The decider hears each read with its index and type.
  ASSERT_EQ(asked.size(), 5u);
  // Five entries for five reads: the SetSamplerState between the first two was not asked about, so
  // index 1 is the magnification filter.
  EXPECT_EQ(asked[1].type, DWORD{D3DSAMP_MAGFILTER});
  EXPECT_EQ(asked[2].index, 1u);
  EXPECT_EQ(asked[3].read, state_read_t::render_state);
  EXPECT_EQ(asked[3].type, DWORD{D3DRS_CULLMODE});
  EXPECT_EQ(asked[4].read, state_read_t::texture);
  EXPECT_EQ(asked[4].index, 3u);

  // An empty decider lets every read through: the set above took effect.
  platform::d3d9::set_failing_state_reads(device_, nullptr);
  EXPECT_EQ(device_->GetSamplerState(0, D3DSAMP_MINFILTER, &value), D3D_OK);
  // LINEAR differs from the default POINT, so this value can only come from the set made while the
  // read was failing.
  EXPECT_EQ(value, DWORD{D3DTEXF_LINEAR});
}

INSTANTIATE_TEST_SUITE_P(Backends, D3D9FailingReads, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // Turns the parameter into the test name's suffix: false gives "gl",
                           // true gives "recording".
                           return info.param ? std::string("recording") : std::string("gl");
                         });

}  // namespace failing_reads_test
}  // namespace d3d9_test
