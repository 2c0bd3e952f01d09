/*
 * Checks the scoped keepers, which capture a piece of device state, set a new value and put the
 * old one back on destruction, and the copy-on-write helpers for shared matrices and viewports.
 * The fixture first gives the device values that differ from what the keepers set. Tests then
 * compare the device inside and after a keeper's scope, or look at the recorded calls where order
 * and number matter. Injected read failures show that a state which could not be captured is
 * neither set nor restored. The world transform lives both in the device and in g_D3DApp->world,
 * and the two must agree.
 */
#include "core/graphic/state_keepers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../framework/graphics/graphics_fixture.h"
#include "bound_device.h"
#include "core/graphic/blend.h"
#include "core/graphic/defaults.h"
#include "core/graphic/file_texture.h"
#include "core/graphic/shared_unique.h"
#include "platform/d3d9/device_extras.h"
#include "support/backend/picture_files.h"

namespace state_keepers_test {

using namespace plovik::graphic;
using platform::d3d9::call_t;
using platform::d3d9::recorded_call_t;
using platform::d3d9::state_read_t;

using words_t = std::vector<uint64_t>;

// Turns a pointer into a number so that addresses, integers and floats can share one words_t and
// be compared in one go. The result is never turned back into a pointer.
uint64_t word(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// Uses the bit pattern, so comparisons are exact: 0.25f becomes 0x3E800000, and 0.0f differs from
// -0.0f. Copying the bytes avoids reading a float through an integer pointer.
uint64_t float_word(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// Goes row by row, giving 16 words; the x, y and z of a translation are words 12, 13 and 14.
words_t matrix_words(const D3DMATRIX& m) {
  words_t out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.push_back(float_word(m.m[r][c]));
  return out;
}

D3DXMATRIXA16 translation(float x, float y, float z) {
  D3DXMATRIXA16 m;
  D3DXMatrixTranslation(&m, x, y, z);
  return m;
}

// Compares bytes, so even a -0.0 in place of a 0.0 counts as a difference.
bool is_identity(const D3DMATRIX& m) {
  D3DXMATRIXA16 identity;
  D3DXMatrixIdentity(&identity);
  return std::memcmp(&m, &identity, sizeof(D3DMATRIX)) == 0;
}

class StateKeepersTest : public graphic_test::bound_device_fixture_t {
 protected:
  void SetUp() override {
    // Must come first, because the lines below use the device and the texture it provides.
    open_bound();
    IDirect3DDevice9* d = device_;
    // Values no keeper sets, so that every change shows.
    d->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    d->SetTexture(1, texture_);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
    d->SetSamplerState(2, D3DSAMP_ADDRESSU, D3DTADDRESS_BORDER);
    const D3DVIEWPORT9 viewport{10, 20, 300, 200, 0.25f, 0.75f};
    d->SetViewport(&viewport);
    // Set through the helper rather than the device, so that g_D3DApp->world starts out equal to
    // the device's matrix.
    set_world_transform(translation(1.0f, 2.0f, 3.0f));
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    light.Range = 50.0f;
    d->SetLight(0, &light);
    d->LightEnable(0, TRUE);
  }
  void TearDown() override {
    // Reads are switched back on before the base class cleans up. The test with failing reads
    // leaves them off, and a fatal assertion could do the same.
    platform::d3d9::set_state_reads_fail(device_, false);
    bound_device_fixture_t::TearDown();
  }

  // A picture file's texture holder, not loaded yet.
  std::shared_ptr<file_texture_t> picture_holder() {
    // 16 pixels, for the 4 by 4 picture encoded below.
    std::vector<uint32_t> argb(16, 0xFF336699);
    std::vector<uint8_t> png;
    EXPECT_TRUE(test_support::encode_png(argb.data(), 4, 4, &png));
    return make_file_texture(write_file("picture.png", png).c_str(), 1);
  }

  // Copies the span, so the result is a snapshot that later calls or clearing the record do not
  // change.
  std::vector<recorded_call_t> calls() {
    auto span = platform::d3d9::recorded_calls(device_);
    return {span.begin(), span.end()};
  }

  DWORD sampler(DWORD index, D3DSAMPLERSTATETYPE type) {
    // If the read fails without writing, this value comes back and matches no expected state.
    DWORD value = 0xDEADBEEF;
    device_->GetSamplerState(index, type, &value);
    return value;
  }

  // Asks the device and not the cached g_D3DApp->world, so that tests can compare the two.
  D3DMATRIX world() {
    D3DMATRIX m{};
    device_->GetTransform(D3DTS_WORLD, &m);
    return m;
  }
};

// Stores copies of the arguments and builds a keeper each time the result is called, so a table
// can list keepers without creating them. The shared_ptr<void> still remembers the real type, and
// dropping it runs that keeper's destructor.
template <class T, class... Args>
std::function<std::shared_ptr<void>()> maker(Args... args) {
  return [=] { return std::make_shared<T>(args...); };
}

TEST_F(StateKeepersTest, AKeeperWhoseReadFailsNeverTouchesTheDevice) {
  const D3DVIEWPORT9 viewport{0, 0, 640, 360, 0.0f, 1.0f};
  const std::shared_ptr<texture_t> holder = picture_holder();
  const struct {
    std::string name;
    std::function<std::shared_ptr<void>()> make;
  } cases[] = {
      {"render state", maker<render_state_keeper_t>(D3DRS_ZFUNC, DWORD{D3DCMP_LESS})},
      {"sampler state", maker<sampler_state_keeper_t>(DWORD{2}, D3DSAMP_ADDRESSU, DWORD{D3DTADDRESS_MIRROR})},
      {"texture filter", maker<texture_filter_keeper_t>(DWORD{D3DTEXF_LINEAR})},
      {"texture", maker<texture_keeper_t>(DWORD{1}, holder)},
      {"stage 0 texture", maker<stage0_texture_clearer_t>()},
      {"indices", maker<indices_keeper_t>()},
      {"stream source", maker<stream_source_keeper_t>()},
      {"vertex format", maker<fvf_keeper_t>(DWORD{D3DFVF_XYZRHW})},
      {"blend", maker<blend_keeper_t>(*default_blend_ex())},
      {"blend preset", maker<blend_preset_keeper_t>(2)},
      {"viewport", maker<viewport_keeper_t>(viewport)},
      {"world transform", maker<world_transform_keeper_t>()},
      {"light", maker<light_keeper_t>()},
  };
  // Comes after the table, which holds makers only; the keepers themselves are built in the loop,
  // when reads already fail.
  platform::d3d9::set_state_reads_fail(device_, true);
  const D3DXMATRIX cached = g_D3DApp->world;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::d3d9::clear_recorded_calls(device_);
    {
      auto keeper = c.make();
      // The text after << is evaluated only when the check fails, so front() is not called on an
      // empty list.
      EXPECT_TRUE(calls().empty()) << "set at construction: " << call_name(calls().front().call);
    }
    EXPECT_TRUE(calls().empty()) << "set at destruction: " << call_name(calls().front().call);
    // A keeper that captured nothing must not have altered the cached world matrix either.
    EXPECT_EQ(std::memcmp(&g_D3DApp->world, &cached, sizeof cached), 0);
  }
}

// Each case has a probe that reads the affected state as words and the words expected while the
// keeper lives. The probe runs before, inside and after the scope; the first and last results must
// match.
TEST_F(StateKeepersTest, NewKeepersHoldTheirStateAndPutTheOldOneBack) {
  const D3DVIEWPORT9 viewport{0, 0, 640, 360, 0.0f, 1.0f};
  const struct {
    std::string name;
    std::function<std::shared_ptr<void>()> make;
    std::function<words_t()> probe;
    words_t inside;
  } cases[] = {
      {"sampler state of sampler 2",
       maker<sampler_state_keeper_t>(DWORD{2}, D3DSAMP_ADDRESSU, DWORD{D3DTADDRESS_MIRROR}),
       [&] {
         // Sampler 0 is read as well, to show that a keeper for sampler 2 leaves it at WRAP.
         return words_t{sampler(2, D3DSAMP_ADDRESSU), sampler(0, D3DSAMP_ADDRESSU)};
       },
       {D3DTADDRESS_MIRROR, D3DTADDRESS_WRAP}},
      {"texture filter",
       maker<texture_filter_keeper_t>(DWORD{D3DTEXF_LINEAR}),
       [&] {
         return words_t{sampler(0, D3DSAMP_MINFILTER), sampler(0, D3DSAMP_MAGFILTER)};
       },
       {D3DTEXF_LINEAR, D3DTEXF_LINEAR}},
      {"empty texture holder on stage 1",
       maker<texture_keeper_t>(DWORD{1}, std::shared_ptr<texture_t>()),
       [&] {
         IDirect3DBaseTexture9* bound[2] = {};
         device_->GetTexture(0, &bound[0]);
         device_->GetTexture(1, &bound[1]);
         // GetTexture added a reference to each bound texture. They are released here, and the
         // pointers are used as plain numbers afterwards.
         for (auto* t : bound)
           if (t) t->Release();
         return words_t{word(bound[0]), word(bound[1])};
       },
       {word(texture_), 0}},
      {"viewport",
       maker<viewport_keeper_t>(viewport),
       [&] {
         D3DVIEWPORT9 v{};
         device_->GetViewport(&v);
         return words_t{v.X, v.Y, v.Width, v.Height, float_word(v.MinZ), float_word(v.MaxZ)};
       },
       {0, 0, 640, 360, float_word(0.0f), float_word(1.0f)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const words_t before = c.probe();
    ASSERT_NE(before, c.inside) << "the fixture must differ from what the keeper sets";
    {
      auto keeper = c.make();
      EXPECT_EQ(c.probe(), c.inside);
    }
    EXPECT_EQ(c.probe(), before);
  }
}

TEST_F(StateKeepersTest, NestedKeepersOfOneStateBringBackTheValueFromBeforeTheFirst) {
  auto z_func = [&] {
    DWORD value = 0;
    device_->GetRenderState(D3DRS_ZFUNC, &value);
    return value;
  };
  {
    // The outer keeper saves ALWAYS and sets LESS; the inner one saves LESS and sets GREATER.
    // Leaving the scopes therefore gives LESS and then ALWAYS, whatever was set in between.
    render_state_keeper_t outer(D3DRS_ZFUNC, D3DCMP_LESS);
    {
      render_state_keeper_t inner(D3DRS_ZFUNC, D3DCMP_GREATER);
      EXPECT_EQ(z_func(), DWORD{D3DCMP_GREATER});
      // Drawing inside changes it again; the inner keeper undoes that too.
      device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_EQUAL);
    }
    EXPECT_EQ(z_func(), DWORD{D3DCMP_LESS});
  }
  EXPECT_EQ(z_func(), DWORD{D3DCMP_ALWAYS});

  // Two in one scope: restored in reverse order of creation.
  {
    render_state_keeper_t first(D3DRS_ZFUNC, D3DCMP_LESS);
    render_state_keeper_t second(D3DRS_ZFUNC, D3DCMP_NEVER);
    // Drops the two sets made at construction, so that just the restores remain to be counted.
    platform::d3d9::clear_recorded_calls(device_);
  }
  const auto restores = calls();
  ASSERT_EQ(restores.size(), 2u);
  // The second keeper is destroyed first and writes the LESS it had saved. In the opposite order
  // the device would end up with LESS instead of ALWAYS.
  EXPECT_EQ(restores[0].b, DWORD{D3DCMP_LESS});
  EXPECT_EQ(restores[1].b, DWORD{D3DCMP_ALWAYS});
  EXPECT_EQ(z_func(), DWORD{D3DCMP_ALWAYS});
}

TEST_F(StateKeepersTest, TheWorldKeeperLeavesTheSharedIdentityAloneAndKeepsTheCacheInStep) {
  const D3DXMATRIXA16 moved = translation(1.0f, 2.0f, 3.0f);
  // Kept to notice a replaced identity object as well as one whose contents were overwritten.
  const D3DXMATRIXA16* shared_identity = identity_matrix().get();
  ASSERT_EQ(matrix_words(world()), matrix_words(moved));
  {
    world_transform_keeper_t keeper;
    // The device's matrix was read into the keeper's own buffer, not into
    // the shared identity.
    EXPECT_TRUE(is_identity(*identity_matrix()));
    EXPECT_EQ(identity_matrix().get(), shared_identity);
    EXPECT_TRUE(is_identity(world()));
    EXPECT_TRUE(is_identity(g_D3DApp->world));
    {
      // Captures the identity set by the outer keeper. When it ends, the translation by 7 has to
      // vanish from both the device and the cache.
      world_transform_keeper_t nested;
      set_world_transform(translation(7.0f, 0.0f, 0.0f));
      EXPECT_EQ(matrix_words(g_D3DApp->world), matrix_words(world()));
    }
    EXPECT_TRUE(is_identity(world()));
    EXPECT_TRUE(is_identity(g_D3DApp->world));
  }
  EXPECT_EQ(matrix_words(world()), matrix_words(moved));
  EXPECT_EQ(matrix_words(g_D3DApp->world), matrix_words(moved));
  EXPECT_TRUE(is_identity(*identity_matrix()));
  // The global holder is checked too, since writing through any one owner of the identity would
  // change it for all of them.
  EXPECT_TRUE(is_identity(*identity_matrix_global));
}

TEST_F(StateKeepersTest, SettingTheWorldTransformFillsTheCacheAndTheDeviceWithNoRestore) {
  const D3DXMATRIXA16 scaled = [] {
    D3DXMATRIXA16 m;
    D3DXMatrixScaling(&m, 2.0f, 3.0f, 4.0f);
    return m;
  }();
  platform::d3d9::clear_recorded_calls(device_);
  set_world_transform(scaled);
  EXPECT_EQ(matrix_words(g_D3DApp->world), matrix_words(scaled));
  EXPECT_EQ(matrix_words(world()), matrix_words(scaled));
  // The single entry also shows that world() above left no trace: reading the transform is not
  // recorded.
  const auto made = calls();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].call, call_t::set_transform);
  EXPECT_EQ(made[0].a, DWORD{D3DTS_WORLD});
}

TEST_F(StateKeepersTest, TheTextureKeeperLoadsItsHolderFirstAndBindsNothingForOneThatFails) {
  auto holder = picture_holder();
  ASSERT_EQ(holder->state, 0);
  {
    // The holder has not been loaded yet, so state 1 on the next line means that the keeper's
    // constructor prepared it.
    texture_keeper_t keeper(1, holder);
    ASSERT_EQ(holder->state, 1);
    IDirect3DBaseTexture9* bound = nullptr;
    device_->GetTexture(1, &bound);
    EXPECT_EQ(bound, holder->raw_texture);
    // Gives back the reference added by GetTexture.
    if (bound) bound->Release();
  }
  auto missing = make_file_texture((folder_.string() + "/missing.png").c_str(), 1);
  {
    graphics_test::log_capture_t log;
    texture_keeper_t keeper(1, missing);
    EXPECT_EQ(missing->state, -1);
    // Starts out non-null, so the null expected below has to come from GetTexture.
    IDirect3DBaseTexture9* bound = texture_;
    device_->GetTexture(1, &bound);
    EXPECT_EQ(bound, nullptr);
  }
  // After both keepers are gone, stage 1 must hold the fixture's texture again, including after
  // the holder that failed to load.
  IDirect3DBaseTexture9* bound = nullptr;
  device_->GetTexture(1, &bound);
  EXPECT_EQ(bound, texture_);
  if (bound) bound->Release();
}

TEST_F(StateKeepersTest, TheTextureFilterPutsTheMagnificationFilterBackFirst) {
  platform::d3d9::clear_recorded_calls(device_);
  {
    // Construction sets minification and then magnification; destruction goes the other way round.
    // For sampler calls the record holds the sampler in a, the type in b and the value in c.
    texture_filter_keeper_t filter(D3DTEXF_POINT);
    const auto set = calls();
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[0].b, DWORD{D3DSAMP_MINFILTER});
    EXPECT_EQ(set[1].b, DWORD{D3DSAMP_MAGFILTER});
    platform::d3d9::clear_recorded_calls(device_);
  }
  const auto restored = calls();
  ASSERT_EQ(restored.size(), 2u);
  for (const recorded_call_t& c : restored) {
    EXPECT_EQ(c.call, call_t::set_sampler_state);
    EXPECT_EQ(c.a, 0u);
    EXPECT_EQ(c.c, DWORD{D3DTEXF_ANISOTROPIC});
  }
  EXPECT_EQ(restored[0].b, DWORD{D3DSAMP_MAGFILTER});
  EXPECT_EQ(restored[1].b, DWORD{D3DSAMP_MINFILTER});
}

TEST_F(StateKeepersTest, TheTextureFilterSetsAndRestoresOnlyTheFilterItCouldRead) {
  // Fails the read of the minification filter and lets all others through, so the keeper captures
  // one half of its state.
  platform::d3d9::set_failing_state_reads(device_, [](state_read_t read, DWORD, DWORD type) {
    return read == state_read_t::sampler_state && type == D3DSAMP_MINFILTER;
  });
  platform::d3d9::clear_recorded_calls(device_);
  {
    texture_filter_keeper_t filter(D3DTEXF_LINEAR);
    EXPECT_FALSE(filter.min_captured());
    EXPECT_TRUE(filter.mag_captured());
    EXPECT_EQ(sampler(0, D3DSAMP_MAGFILTER), DWORD{D3DTEXF_LINEAR});
    // Plays the part of drawing code that changes a filter the keeper does not hold.
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  }
  // Reads must work again before the checks below, or sampler() could not fetch the minification
  // filter.
  platform::d3d9::set_failing_state_reads(device_, nullptr);
  EXPECT_EQ(sampler(0, D3DSAMP_MAGFILTER), DWORD{D3DTEXF_ANISOTROPIC});
  EXPECT_EQ(sampler(0, D3DSAMP_MINFILTER), DWORD{D3DTEXF_POINT});  // not the keeper's to undo
  // The minification filter saw only the drawing code's own set.
  int min_sets = 0, mag_sets = 0;
  // Minification is set once, by the direct call above. Magnification is set twice, when the
  // keeper takes it and when it restores it.
  for (const recorded_call_t& c : calls()) {
    if (c.b == D3DSAMP_MINFILTER) ++min_sets;
    if (c.b == D3DSAMP_MAGFILTER) ++mag_sets;
  }
  EXPECT_EQ(min_sets, 1);
  EXPECT_EQ(mag_sets, 2);
}

TEST_F(StateKeepersTest, TheViewportKeeperLeavesTheSharedDefaultViewportAlone) {
  // A copy by value, because comparing the shared record with itself would prove nothing. The
  // keeper's whole life, including its capture and restore, lies between copy and comparison.
  const D3DVIEWPORT9 before = *default_viewport();
  { viewport_keeper_t keeper(D3DVIEWPORT9{0, 0, 64, 64, 0.0f, 1.0f}); }
  EXPECT_EQ(std::memcmp(default_viewport().get(), &before, sizeof before), 0);
}

// Copy-on-write, the same for matrices and viewports.
template <class T>
void expect_copy_on_write(T& (*unique)(std::shared_ptr<T>&), const T& sample) {
  // An empty holder receives a new record of its own, and the returned reference points into it.
  std::shared_ptr<T> empty;
  T& made = unique(empty);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(&made, empty.get());
  EXPECT_EQ(empty.use_count(), 1);

  auto mine = std::make_shared<T>(sample);
  const T* address = mine.get();
  EXPECT_EQ(&unique(mine), address) << "a sole owner keeps its record";

  // With a second owner the helper has to move mine to a copy; other keeps the old address, and
  // each record ends up with one owner.
  std::shared_ptr<T> other = mine;
  T& copy = unique(mine);
  EXPECT_NE(mine.get(), other.get());
  EXPECT_EQ(other.get(), address);
  EXPECT_EQ(std::memcmp(&copy, &sample, sizeof(T)), 0);
  EXPECT_EQ(mine.use_count(), 1);
  EXPECT_EQ(other.use_count(), 1);
  // Overwrites the entire copy, so any storage still shared with the other owner would show in the
  // next check.
  std::memset(&copy, 0x5A, sizeof(T));
  EXPECT_EQ(std::memcmp(other.get(), &sample, sizeof(T)), 0) << "the other owner's record changed";
}

TEST(SharedUnique, MatricesAndViewportsAreCopiedOnlyWhileShared) {
  expect_copy_on_write<D3DXMATRIXA16>(shared_matrix_unique, translation(4.0f, 5.0f, 6.0f));
  expect_copy_on_write<D3DVIEWPORT9>(shared_viewport_unique, D3DVIEWPORT9{1, 2, 3, 4, 0.5f, 0.625f});

  // The static identity always has another owner: a holder of it gets a copy.
  std::shared_ptr<D3DXMATRIXA16> holder = identity_matrix();
  // Writing through this reference is allowed because the holder now has its own matrix; the
  // translation by 9 must not reach the identity.
  D3DXMATRIXA16& own = shared_matrix_unique(holder);
  EXPECT_NE(&own, identity_matrix().get());
  own = translation(9.0f, 9.0f, 9.0f);
  EXPECT_TRUE(is_identity(*identity_matrix()));
}

// Uses no fixture, so no device is opened. The keepers must cope with a null g_D3DApp both when
// they are built and when they are destroyed at the end of the test.
TEST(StateKeepersWithoutDevice, CaptureNothingAndSetNothing) {
  ASSERT_EQ(g_D3DApp, nullptr);
  texture_filter_keeper_t filter(D3DTEXF_LINEAR);
  EXPECT_FALSE(filter.min_captured());
  EXPECT_FALSE(filter.mag_captured());
  world_transform_keeper_t world;
  EXPECT_FALSE(world.captured());
  viewport_keeper_t viewport(D3DVIEWPORT9{0, 0, 64, 64, 0.0f, 1.0f});
  EXPECT_FALSE(viewport.captured());
  texture_keeper_t texture(0, nullptr);
  EXPECT_FALSE(texture.captured());
  // There is no result to check; the call just has to return without an application object.
  set_world_transform(translation(1.0f, 0.0f, 0.0f));
}

}  // namespace state_keepers_test
