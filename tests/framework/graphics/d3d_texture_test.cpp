/*
 * Follows D3DTexture records from loading or creation through sharing, device loss and release,
 * checking fields and return codes and leaving drawn pixels aside. Loaded textures are found again
 * by path and format in a shared list, where each load that finds one adds a reference and the
 * last Release removes it. Tests therefore balance every load with a Release, or tear the
 * application down. TextureSizeDivisor is a second piece of global state, read when an image is
 * loaded.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "framework/graphics/sprite/sprite_definition.h"
#include "platform/d3dx9/d3dx9.h"

namespace d3dapp_test {
namespace d3d_texture_test {

// Opens a device for every test, so the one test that needs none has to destroy it first.
class D3DTextureTest : public app_fixture_t {
 protected:
  void SetUp() override { open(1280, 720); }
  void TearDown() override {
    // Restored here as well as in the test body, because a failed ASSERT leaves the body early and
    // a divisor of 2 would change the sizes in later tests.
    TextureSizeDivisor = 1;
    app_fixture_t::TearDown();
  }
};

TEST_F(D3DTextureTest, CacheSharesByPathIgnoringCaseAndReleasesAtZero) {
  const std::string path = write_file("Picture.bmp", bmp32(8, 4, solid(8, 4, 0xFF102030u)));
  D3DTexture* first = nullptr;
  ASSERT_EQ(LoadD3DTexture(path.c_str(), &first, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED), S_OK);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->texture, nullptr);
  EXPECT_STREQ(first->name.get(), "Picture.bmp");
  EXPECT_EQ(first->used_width, 8);
  EXPECT_EQ(first->source_height, 4);

  std::string other_case = path;
  // "Picture.bmp" has 11 characters, so just the file name changes case and the folder part stays
  // as it was.
  other_case.replace(other_case.size() - 11, 11, "PICTURE.BMP");
  D3DTexture* second = nullptr;
  ASSERT_EQ(LoadD3DTexture(other_case.c_str(), &second, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED), S_OK);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->ref_count, 2u);

  D3DTexture* separate = nullptr;
  // The no-share flag gives a second record for a path already in the list, so the list holds two
  // textures although three loads succeeded.
  ASSERT_EQ(LoadD3DTexture(path.c_str(), &separate, kLoadTextureNoShare, D3DFMT_UNKNOWN, D3DPOOL_MANAGED),
            S_OK);
  EXPECT_NE(separate, first);
  EXPECT_EQ(D3DTextureList().size(), 2u);
  // A format that differs finds nothing.
  EXPECT_EQ(D3DTexture::Find(path.c_str(), true, D3DFMT_R5G6B5), nullptr);

  // The separate copy goes first, so the Find below can return nothing but the shared record,
  // which still has one reference.
  EXPECT_EQ(separate->Release(), 0u);
  EXPECT_EQ(first->Release(), 1u);
  EXPECT_EQ(D3DTexture::Find(path.c_str(), true, D3DFMT_UNKNOWN), first);
  EXPECT_EQ(first->Release(), 0u);
  EXPECT_TRUE(D3DTextureList().empty());
  EXPECT_EQ(D3DTexture::Find(path.c_str(), true, D3DFMT_UNKNOWN), nullptr);
}

// A sprite nobody released keeps its definition past the device; the teardown
// destroys every texture, so the definition must not keep pointing at one.
TEST_F(D3DTextureTest, TeardownTakesTheTexturesOfASpriteDefinitionThatOutlivesTheDevice) {
  const std::string path = write_file("Sheet.bmp", bmp32(8, 4, solid(8, 4, 0xFF102030u)));
  D3DTexture* texture = nullptr;
  ASSERT_EQ(LoadD3DTexture(path.c_str(), &texture, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED), S_OK);
  // Creating the definition is enough to register it: with its path filled in,
  // FindSpriteDefinition returns it without any further call.
  auto* definition = new SpriteDefinition;
  std::snprintf(definition->path, sizeof definition->path, "%s", "leaked.spr");
  // Hands over the reference from the load without adding one, so the test itself does not release
  // the texture.
  definition->textures[0] = texture;
  ASSERT_EQ(FindSpriteDefinition("leaked.spr"), definition);

  DestroyD3DApplication();
  EXPECT_EQ(definition->textures[0], nullptr);
  // The definition is still allocated but can no longer be found by path, so a later load cannot
  // pick up one whose textures are gone.
  EXPECT_EQ(FindSpriteDefinition("leaked.spr"), nullptr) << "a later load reads the file again";
  definition->Release();  // releases no texture a second time
}

TEST_F(D3DTextureTest, FindSkipsEmptyTexturesWhenAsked) {
  D3DTexture* empty = nullptr;
  ASSERT_EQ(CreateD3DTexture(&empty, 16, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), D3D_OK);
  // Seven characters and the terminator fill the 8 bytes exactly. CreateD3DTexture takes no path,
  // so one is set by hand to let Find match this record.
  empty->path.reset(new char[8]);
  std::strcpy(empty->path.get(), "a\\b.png");
  EXPECT_EQ(D3DTexture::Find("A\\B.PNG", false, D3DFMT_UNKNOWN), empty);
  // The second argument true asks Find to pass over textures made empty, whose contents did not
  // come from a file.
  EXPECT_EQ(D3DTexture::Find("A\\B.PNG", true, D3DFMT_UNKNOWN), nullptr);
  EXPECT_EQ(empty->Release(), 0u);
}

TEST_F(D3DTextureTest, UndecodableImageStillGivesAFindableRecord) {
  // The 17 bytes are the 8-byte PNG signature, 8 characters of junk and the terminator. The file
  // looks like a PNG but holds no chunks, so decoding fails after the file has been read.
  const std::string path = write_file("broken.png", std::string("\x89PNG\r\n\x1a\n garbage", 17));
  log_.clear();
  D3DTexture* texture = nullptr;
  // The load still reports S_OK, so callers cannot tell from the result that the image was bad;
  // the inner texture pointer is null instead.
  ASSERT_EQ(LoadD3DTexture(path.c_str(), &texture, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED), S_OK);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->texture, nullptr);
  EXPECT_EQ(log_.count("D3DTexture::Create(memory): "), 1u);
  D3DTexture* again = nullptr;
  ASSERT_EQ(LoadD3DTexture(path.c_str(), &again, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED), S_OK);
  EXPECT_EQ(again, texture);
  // Drawing a texture without its Direct3D texture draws untextured, never crashes.
  const float box[4] = {0, 0, 10, 10};
  EXPECT_EQ(texture->Draw(box, nullptr, 0xFFFFFFFFu, 0.0f), D3D_OK);
  // Both pointers name one record with two references, so this drops the count to 1 and the next
  // Release to 0.
  again->Release();
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(D3DTextureTest, MissingFileFailsAndLeavesNoRecord) {
  log_.clear();
  // Starts non-null to prove that a failed load clears the caller's pointer. Unlike an image that
  // cannot be decoded, a file that cannot be opened leaves nothing in the list.
  D3DTexture* texture = reinterpret_cast<D3DTexture*>(1);
  const std::string path = (home_.path() / "absent.png").string();
  EXPECT_EQ(LoadD3DTexture(path.c_str(), &texture, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED), E_FAIL);
  EXPECT_EQ(texture, nullptr);
  EXPECT_EQ(log_.count("D3DTexture::Create(file): E_FAIL \"" + path + "\""), 1u);
  EXPECT_TRUE(D3DTextureList().empty());
}

TEST_F(D3DTextureTest, CreationWithoutADeviceFails) {
  DestroyD3DApplication();
  D3DTexture* texture = nullptr;
  EXPECT_EQ(CreateD3DTexture(&texture, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), E_FAIL);
  EXPECT_EQ(texture, nullptr);
  EXPECT_TRUE(D3DTextureList().empty());
}

TEST_F(D3DTextureTest, FormatFallbacks) {
  struct fallback_case_t {
    D3DFORMAT requested;
    D3DFORMAT chosen;
  };
  // The layer takes the common formats as they are; the palettised and
  // unknown ones fall back to X8R8G8B8.
  const fallback_case_t cases[] = {
      {D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8},
      {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8},
      {D3DFMT_R5G6B5, D3DFMT_R5G6B5},
      {D3DFMT_A8P8, D3DFMT_X8R8G8B8},
      {static_cast<D3DFORMAT>(12345), D3DFMT_X8R8G8B8},
  };
  for (const fallback_case_t& c : cases) {
    D3DFORMAT chosen = D3DFMT_UNKNOWN;
    // A fallback counts as success, so a caller has to look at the chosen format to learn that it
    // differs from the requested one.
    EXPECT_EQ(ChooseTextureFormat(c.requested, D3DRTYPE_TEXTURE, &chosen), D3D_OK);
    EXPECT_EQ(chosen, c.chosen) << c.requested;
  }
  // The image's own format is used when none is asked for; a requested one wins.
  const std::string bytes = bmp32(4, 4, solid(4, 4, 0x80FF0000u));
  D3DTexture* own = nullptr;
  ASSERT_EQ(CreateD3DTextureFromMemory(bytes.data(), static_cast<UINT>(bytes.size()), &own, D3DFMT_UNKNOWN),
            S_OK);
  EXPECT_EQ(own->format, D3DFMT_X8R8G8B8);  // a 32-bit BMP holds no alpha
  EXPECT_EQ(own->pool, D3DPOOL_MANAGED);
  D3DTexture* asked = nullptr;
  ASSERT_EQ(
      CreateD3DTextureFromMemory(bytes.data(), static_cast<UINT>(bytes.size()), &asked, D3DFMT_A4R4G4B4),
      S_OK);
  EXPECT_EQ(asked->format, D3DFMT_A4R4G4B4);
  D3DTexture* fallen = nullptr;
  // Goes through the whole load with a format that has to be replaced, showing that the record
  // stores the format chosen and not the one asked for.
  ASSERT_EQ(CreateD3DTextureFromMemory(bytes.data(), static_cast<UINT>(bytes.size()), &fallen, D3DFMT_A8P8),
            S_OK);
  EXPECT_EQ(fallen->format, D3DFMT_X8R8G8B8);
  own->Release();
  asked->Release();
  fallen->Release();
}

TEST_F(D3DTextureTest, SizeDivisorLoadsASmallerTextureKeepingTheSourceSize) {
  const std::string bytes = bmp32(100, 60, solid(100, 60, 0xFF00FF00u));
  // Halves the texture to 50x30 while the source size stays 100x60. Keeping both lets drawing code
  // give source rectangles in image pixels at any divisor.
  TextureSizeDivisor = 2;
  D3DTexture* texture = nullptr;
  ASSERT_EQ(
      CreateD3DTextureFromMemory(bytes.data(), static_cast<UINT>(bytes.size()), &texture, D3DFMT_UNKNOWN),
      S_OK);
  EXPECT_EQ(texture->texture_width, 50);
  EXPECT_EQ(texture->texture_height, 30);
  EXPECT_EQ(texture->used_width, 50);
  EXPECT_EQ(texture->source_width, 100);
  EXPECT_EQ(texture->source_height, 60);
  // Shrinking the image needs a filter; with the divisor at 1 the sizes match and the same load
  // uses none.
  EXPECT_EQ(texture->load_filter, D3DX_FILTER_LINEAR);
  texture->Release();
  TextureSizeDivisor = 1;
  ASSERT_EQ(
      CreateD3DTextureFromMemory(bytes.data(), static_cast<UINT>(bytes.size()), &texture, D3DFMT_UNKNOWN),
      S_OK);
  EXPECT_EQ(texture->texture_width, 100);
  EXPECT_EQ(texture->load_filter, D3DX_FILTER_NONE);
  texture->Release();
}

TEST_F(D3DTextureTest, MipLevelsFollowTheArgument) {
  const std::string bytes = bmp32(16, 16, solid(16, 16, 0xFF0000FFu));
  D3DTexture* texture = nullptr;
  // A full chain for 16x16 has 5 levels (16, 8, 4, 2, 1), so a count of 3 can only come from the
  // argument.
  ASSERT_EQ(
      CreateD3DTextureFromMemory(bytes.data(), static_cast<UINT>(bytes.size()), &texture, D3DFMT_UNKNOWN, 3),
      S_OK);
  EXPECT_EQ(texture->texture->GetLevelCount(), 3u);
  texture->Release();
}

TEST_F(D3DTextureTest, EmptyTextureTakesTheBackBufferFormat) {
  D3DTexture* texture = nullptr;
  ASSERT_EQ(CreateD3DTexture(&texture, 20, 10, D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT),
            D3D_OK);
  // With no image to take a format from, D3DFMT_UNKNOWN is resolved from the back buffer. The
  // 20x10 request is also kept as both the used and the source size.
  EXPECT_EQ(texture->format, g_D3DApp->presentation.BackBufferFormat);
  EXPECT_EQ(texture->flags, kD3DTextureEmpty);
  EXPECT_EQ(texture->used_width, 20);
  EXPECT_EQ(texture->source_height, 10);
  EXPECT_EQ(texture->usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
  texture->Release();
}

TEST_F(D3DTextureTest, ManagedKeptAndDefaultPoolRestoredAcrossADeviceLoss) {
  D3DTexture* managed = nullptr;
  ASSERT_EQ(CreateD3DTexture(&managed, 16, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), D3D_OK);
  D3DTexture* target = nullptr;
  ASSERT_EQ(CreateD3DTexture(&target, 16, 16, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT),
            D3D_OK);
  // Compared after the reset to show that the very same object survived, not an equal one made
  // again.
  IDirect3DBaseTexture9* managed_before = managed->texture;
  // With 0 failures the first Reset already succeeds.
  platform::d3d9::simulate_device_lost(device_, 0);
  ASSERT_EQ(g_D3DApp->Reset(nullptr), D3D_OK);
  EXPECT_EQ(managed->texture, managed_before);
  EXPECT_EQ(managed->backup, nullptr);
  EXPECT_NE(target->texture, nullptr);
  EXPECT_NE(target->backup, nullptr);
  // The target has a backup, yet just one default-pool resource is counted. The backup must
  // therefore live in another pool, as it has to in order to survive the loss.
  EXPECT_EQ(platform::d3d9::default_pool_resource_count(device_), 1u);
  managed->Release();
  target->Release();
}

TEST_F(D3DTextureTest, ColorFillClampsItsRectangle) {
  D3DTexture* target = nullptr;
  ASSERT_EQ(CreateD3DTexture(&target, 16, 16, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT),
            D3D_OK);
  // Drops the calls recorded so far, so the count of 2 below covers the two fills alone.
  platform::d3d9::clear_recorded_calls(device_);
  // Reaches past the 16x16 target on all four sides. Passing it on uncut would ask the device to
  // fill outside the surface; the null rectangle after it stands for the whole target.
  const RECT outside{-4, -4, 40, 40};
  EXPECT_EQ(target->ColorFill(&outside, 0xFF00FF00u), D3D_OK);
  EXPECT_EQ(target->ColorFill(nullptr, 0xFF00FF00u), D3D_OK);
  const auto calls = platform::d3d9::recorded_calls(device_);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].call, platform::d3d9::call_t::color_fill);
  target->Release();
}

}  // namespace d3d_texture_test
}  // namespace d3dapp_test
