// Sprites loaded from the sprite folder with their textures, sharing one
// definition per file, and drawn in 2-D by their owner and by the per-frame
// pass, on the recording device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../sound/sound_test_util.h"
#include "../app_fixture.h"
#include "framework/graphics/sprite/sprite.h"
#include "framework/graphics/sprite/sprite_definition.h"
#include "framework/graphics/sprite/sprite_writer.h"
#include "framework/sound/direct_sound.h"
#include "framework/sound/volume.h"
#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "support/archive_writer.h"
#include "support/backend/sound_loopback.h"

namespace sprite_draw_test {

using platform::d3d9::call_t;

// The iterator pair copies the whole vector, zero bytes included, so a binary file can go through
// mount in the same list as text.
std::string bytes_of(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Frame 1 has one cell from each texture, so drawing it takes two draw calls and shows both blend
// modes, while frame 2 has a single cell at offset 0. The cell offsets are what the expected
// rectangles of the bounds test come from, so a change here changes those numbers too.
sprite_file_desc_t hero_desc() {
  sprite_file_desc_t desc;
  desc.magic = "SPA4";
  desc.textures = {{"body.bmp", 0}, {"glow.bmp", 2}};
  desc.cells = {{0, 1, 0, 0, 16, 16, -4, -16}, {1, 1, 0, 0, 8, 8, 0, 0}, {0, 2, 0, 0, 16, 16, 0, 0}};
  desc.animations = {{"stand", "p1"}, {"two", "p2"}};
  return desc;
}

struct SpriteDraw : d3dapp_test::app_fixture_t {
  void SetUp() override {
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    SetArchiveBaseFolder(nullptr);
    open(640, 480);
  }
  void TearDown() override {
    // The sprites are locals of the test body, so they are gone before this runs. A definition
    // still in the list at this point means a reference was leaked.
    UnmountPakArchives();
    EXPECT_TRUE(SpriteDefinitionList().empty());
    d3dapp_test::app_fixture_t::TearDown();
  }
  // Files under the executable's folder, served from an archive.
  void mount(const std::vector<std::pair<std::string, std::string>>& files) {
    // Each call numbers its own archive file, so a second mount within a test does not overwrite
    // the first. A failing ASSERT in here returns from this helper only, and the test body carries
    // on.
    test_support::pak_writer_t pak;
    for (const auto& [path, bytes] : files) pak.add_file(path, bytes);
    const auto file = home_.path() / ("sprites" + std::to_string(paks_++) + ".pak");
    ASSERT_TRUE(test_support::write_bytes(file.string(), pak.build()));
    ASSERT_TRUE(OpenPakArchive(platform::game_path_from_os(file.string()).c_str(), nullptr));
  }
  void mount_hero() {
    mount({{"sprite\\hero.spr", bytes_of(WriteSpriteFile(hero_desc()))},
           {"sprite\\body.bmp", d3dapp_test::bmp32(16, 16, d3dapp_test::solid(16, 16, 0xFF00FF00))},
           {"sprite\\glow.bmp", d3dapp_test::bmp32(8, 8, d3dapp_test::solid(8, 8, 0x80FFFFFF))}});
  }
  std::vector<platform::d3d9::recorded_call_t> calls(call_t kind) {
    std::vector<platform::d3d9::recorded_call_t> out;
    for (const auto& c : platform::d3d9::recorded_calls(device_))
      if (c.call == kind) out.push_back(c);
    return out;
  }
  // The destination blend factors set, in order.
  std::vector<DWORD> destination_blends() {
    // Recording runs on until it is cleared, so a test calls clear_recorded_calls just before the
    // drawing it wants to look at. Otherwise earlier blend changes would show up in this list.
    std::vector<DWORD> out;
    for (const auto& c : calls(call_t::set_render_state))
      if (c.a == D3DRS_DESTBLEND) out.push_back(c.b);
    return out;
  }
  int paks_ = 0;
};

TEST_F(SpriteDraw, SpritesOfOneFileShareOneDefinitionAndItsTextures) {
  mount_hero();
  std::unique_ptr<ISprite> a(CreateSprite("hero", 1));
  ASSERT_NE(a, nullptr);
  const size_t textures = D3DTextureList().size();
  EXPECT_EQ(textures, 2u);
  // The name in capitals must find the definition already loaded for "hero", so the lookup ignores
  // case.
  std::unique_ptr<ISprite> b(CreateSprite("HERO", 1));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->definition, b->definition);
  EXPECT_EQ(a->definition->ref_count, 2);
  EXPECT_EQ(D3DTextureList().size(), textures);
  EXPECT_EQ(SpriteDefinitionList().size(), 1u);
  ASSERT_NE(a->definition->textures[0], nullptr);
  // The definition's count follows the number of sprites, two here, but the texture's stays at 1
  // because the shared definition holds it once, not once for each sprite.
  EXPECT_EQ(a->definition->textures[0]->ref_count, 1u);
  EXPECT_EQ(a->definition->textures[0]->texture_width, 16);
  // The state a load gives.
  EXPECT_EQ(a->scale_x, 1.0f);
  EXPECT_EQ(a->scale_z, 1.0f);
  EXPECT_EQ(a->color, 0xFFFFFFFFu);
  EXPECT_EQ(a->texture_filter, 1);
  EXPECT_EQ(a->blend_override, kSpriteBlendFromTexture);
  a.reset();
  // The first reset only drops the definition's count, as b still refers to it. This one releases
  // the last reference, which must free the definition and both textures.
  b.reset();
  EXPECT_TRUE(SpriteDefinitionList().empty());
  EXPECT_TRUE(D3DTextureList().empty());
}

TEST_F(SpriteDraw, MissingFilesAndTexturesFailTheLoadLeavingNothing) {
  sprite_file_desc_t desc = hero_desc();
  // The first texture exists and only the second is absent, so the load fails when it already
  // holds one texture. The empty texture list below shows that this one was released again.
  desc.textures[1].name = "absent.bmp";
  mount({{"sprite\\broken.spr", bytes_of(WriteSpriteFile(desc))},
         {"sprite\\body.bmp", d3dapp_test::bmp32(16, 16, d3dapp_test::solid(16, 16, 0xFF00FF00))},
         {"sprite\\junk.spr", "SPA9 and nothing else"}});
  EXPECT_EQ(CreateSprite("nowhere", 1), nullptr);
  EXPECT_EQ(CreateSprite("broken", 1), nullptr);
  EXPECT_EQ(CreateSprite("junk", 1), nullptr);
  // Only "junk" gets as far as an unknown magic: "nowhere" has no file at all, and "broken" has a
  // valid header but lacks a texture.
  EXPECT_EQ(log_.count("unknown sprite magic"), 1u);
  EXPECT_TRUE(SpriteDefinitionList().empty());
  EXPECT_TRUE(D3DTextureList().empty());
  EXPECT_EQ(FirstSprite(), nullptr);
}

TEST_F(SpriteDraw, TwoDimensionalDrawPlacesCellsAndSetsEachTexturesBlend) {
  mount_hero();
  std::unique_ptr<ISprite> s(CreateSprite("hero", 1));
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->SetAnimation("stand", kSpritePlaying, 0.0));
  s->x = 100.0f;
  s->y = 50.0f;
  // The bounds are the union of both cells of frame 1 around the position (100, 50). Unscaled, the
  // first cell covers x 96 to 112 and y 34 to 50, the second x 100 to 108 and y 50 to 58, giving
  // {96, 34, 112, 58}. Mirroring in x turns the first cell's span of -4 to 12 into -12 to 4, hence
  // 88 to 104. At scale 2 the offsets and sizes both double, so x runs from 100 - 8 to 100 + 24.
  struct bounds_case_t {
    uint32_t flags;
    float scale;
    RECT bounds;
  } cases[] = {
      {0, 1.0f, {96, 34, 112, 58}},
      {kSpriteMirrorX, 1.0f, {88, 34, 104, 58}},
      {kSpriteMirrorY, 1.0f, {96, 42, 112, 66}},
      {0, 2.0f, {92, 18, 124, 66}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    // The flags are assigned afresh, so the mirroring of one case does not carry over into the
    // next.
    s->flags = kSpritePlaying | c.flags;
    s->scale_x = s->scale_y = c.scale;
    s->drawn = 0;
    // Measuring gives the same rectangle without a call to the device.
    platform::d3d9::clear_recorded_calls(device_);
    const RECT measured = s->MeasureBounds();
    EXPECT_TRUE(platform::d3d9::recorded_calls(device_).empty());
    EXPECT_EQ(s->drawn, 0);
    EXPECT_EQ(measured.left, c.bounds.left);
    EXPECT_EQ(measured.top, c.bounds.top);
    EXPECT_EQ(measured.right, c.bounds.right);
    EXPECT_EQ(measured.bottom, c.bounds.bottom);
    s->Draw(true);
    EXPECT_EQ(s->drawn, 1);
    EXPECT_EQ(s->bounds.left, c.bounds.left);
    EXPECT_EQ(s->bounds.top, c.bounds.top);
    EXPECT_EQ(s->bounds.right, c.bounds.right);
    EXPECT_EQ(s->bounds.bottom, c.bounds.bottom);
    EXPECT_EQ(calls(call_t::draw_primitive_up).size(), 2u);  // the two cells of frame 1
    // Alpha blending for the plain texture, additive for the glow.
    EXPECT_EQ(destination_blends(), (std::vector<DWORD>{D3DBLEND_INVSRCALPHA, D3DBLEND_ONE}));
  }
  // An override applies except to additive and subtractive textures.
  s->blend_override = 4;
  platform::d3d9::clear_recorded_calls(device_);
  s->Draw(true);
  // Override 4 gives the plain texture D3DBLEND_INVDESTCOLOR, while the glow texture, whose own
  // mode is 2, keeps D3DBLEND_ONE.
  EXPECT_EQ(destination_blends(), (std::vector<DWORD>{D3DBLEND_INVDESTCOLOR, D3DBLEND_ONE}));
  // Without apply blend the caller's states stay.
  platform::d3d9::clear_recorded_calls(device_);
  s->Draw(false);
  EXPECT_TRUE(destination_blends().empty());
  EXPECT_EQ(calls(call_t::draw_primitive_up).size(), 2u);
}

TEST_F(SpriteDraw, DrawingSetsTheFiltersAndPutsTheMipFilterBack) {
  mount_hero();
  std::unique_ptr<ISprite> s(CreateSprite("hero", 1));
  ASSERT_TRUE(s->SetAnimation("two", kSpritePlaying, 0.0));
  // This is a value the drawing would not leave behind by chance, so finding it again afterwards
  // shows a real restore. The minification filter is different: it stays at what the sprite set.
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_ANISOTROPIC);
  s->texture_filter = 2;
  s->rotation = 0.5f;  // drawn from the sprite's own vertices
  platform::d3d9::clear_recorded_calls(device_);
  s->Draw(true);
  DWORD value = 0;
  device_->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_LINEAR));
  device_->GetSamplerState(0, D3DSAMP_MIPFILTER, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_ANISOTROPIC));
  const auto fvfs = calls(call_t::set_fvf);
  ASSERT_FALSE(fvfs.empty());
  EXPECT_EQ(fvfs.back().a, kD3DTlVertexFvf);
  EXPECT_EQ(calls(call_t::draw_primitive_up).size(), 1u);
  // Bounds stay those of the unrotated cell.
  EXPECT_EQ(s->bounds.left, 0);
  EXPECT_EQ(s->bounds.bottom, 16);
}

TEST_F(SpriteDraw, DrawAllDrawsEachDueSpriteOnceInListOrder) {
  mount_hero();
  std::unique_ptr<ISprite> first(CreateSprite("hero", 1)), owner_drawn(CreateSprite("hero", 1)),
      not_listed(CreateSprite("hero", 1)), detached(CreateSprite("hero", 1)), last(CreateSprite("hero", 1));
  ASSERT_TRUE(first && owner_drawn && not_listed && detached && last);
  for (ISprite* s : {first.get(), owner_drawn.get(), not_listed.get(), detached.get(), last.get()}) {
    ASSERT_TRUE(s->SetAnimation("two", kSpritePlaying | kSpriteDrawnByList, 0.0));
    // Every sprite starts from the same blend mode, and the two that should be drawn then get
    // different ones, so the recorded blend factors tell which sprite was drawn and in what order.
    s->blend_override = 0;
  }
  not_listed->flags &= ~kSpriteDrawnByList;
  detached->detached = 1;
  first->blend_override = 4;
  last->blend_override = 1;
  // Drawing by its owner marks this sprite as drawn, and DrawAll must then pass over it although
  // it carries the list flag.
  owner_drawn->Draw(true);
  platform::d3d9::clear_recorded_calls(device_);
  ISprite::DrawAll();
  EXPECT_EQ(destination_blends(), (std::vector<DWORD>{D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCALPHA}));
  EXPECT_EQ(calls(call_t::draw_primitive_up).size(), 2u);
  EXPECT_EQ(not_listed->drawn, 0);
  EXPECT_EQ(detached->drawn, 0);
  // Once drawn, not again in the same frame; the next frame's pass clears the flags.
  platform::d3d9::clear_recorded_calls(device_);
  ISprite::DrawAll();
  EXPECT_TRUE(calls(call_t::draw_primitive_up).empty());
  ISprite::AdvanceAll(0.0);
  ISprite::DrawAll();
  // AdvanceAll has cleared the drawn marks, so the sprite its owner drew earlier is now due along
  // with the first and the last. The one without the list flag and the detached one still stay
  // out.
  EXPECT_EQ(calls(call_t::draw_primitive_up).size(), 3u);
}

TEST_F(SpriteDraw, SoundCuesLoadFromTheSoundFolderAndPlayOnTheirFrame) {
  sprite_file_desc_t desc = hero_desc();
  // At 100 ms a frame, the pattern shows frame 1, cues click, shows frame 2, cues missing and
  // returns to frame 1. No file for "missing" is mounted, so the definition ends up with one sound
  // and the sprite still loads.
  desc.animations = {{"ring", "s100 p1(click)2(missing)1"}};
  const std::string click =
      sound_test::wav(1, 22050, 16, sound_test::pcm16(sound_test::constant(22050, 1, 1000)));
  mount({{"sprite\\bell.spr", bytes_of(WriteSpriteFile(desc))},
         {"sprite\\body.bmp", d3dapp_test::bmp32(16, 16, d3dapp_test::solid(16, 16, 0xFF00FF00))},
         {"sprite\\glow.bmp", d3dapp_test::bmp32(8, 8, d3dapp_test::solid(8, 8, 0x80FFFFFF))},
         {"sound\\click.wav", click}});
  test_support::set_loopback_mode(true);
  // HWND is a pointer to this struct, so the address of a local one serves as a non-null handle
  // without a real window being created.
  HWND__ window{};
  ASSERT_EQ(CreateDirectSound(&window), S_OK);
  std::unique_ptr<ISprite> s(CreateSprite("bell", 1));
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->definition->sound_count, 1);
  EXPECT_EQ(s->sound_count, 1);
  DSSound* sound = s->definition->sounds[0];
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->Flags() & (DSBCAPS_CTRLVOLUME | DSBCAPS_LOCSOFTWARE),
            DSBCAPS_CTRLVOLUME | DSBCAPS_LOCSOFTWARE);
  // The level is a global shared with other tests, so it is saved here and put back at the end. A
  // level of 6000 reaches the buffer as -4000, which is 6000 - 10000.
  const int32_t saved_level = SoundEffectLevel;
  SoundEffectLevel = 6000;
  ASSERT_TRUE(s->SetAnimation("ring", kSpritePlaying, 0.0));
  DWORD status = 0;
  sound->Buffer()->GetStatus(&status);
  EXPECT_FALSE(status & DSBSTATUS_PLAYING);  // the cue comes after frame 1
  // 150 ms falls inside the second frame's span of 100 to 200 ms, so the animation has just passed
  // the click cue and not yet reached the next one.
  s->Advance(0.15);
  EXPECT_EQ(s->current_frame, 2);
  sound->Buffer()->GetStatus(&status);
  EXPECT_TRUE(status & DSBSTATUS_PLAYING);
  EXPECT_EQ(sound->GetVolume(), -4000);
  SoundEffectLevel = saved_level;
  // The sprite goes first, because its definition holds the sound and has to let go of it while
  // the sound device still exists.
  s.reset();
  DestroyDirectSound();
  test_support::set_loopback_mode(false);
}

}  // namespace sprite_draw_test
