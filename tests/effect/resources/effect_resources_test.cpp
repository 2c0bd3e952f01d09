// Effect textures and models by short name: the effect folders (reached here
// through a mounted archive of the test's own), the shared caches, the
// reduction settings around each load, the format chosen from a picture's
// header, the held-resource lists and the field model's alpha controls.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../field/field_fixture.h"
#include "app/device/display_modes.h"
#include "effect/resources/effect_assets.h"
#include "effect/resources/effect_field_model.h"
#include "effect/resources/effect_model.h"
#include "effect/resources/effect_texture.h"
#include "effect/tween/easing.h"
#include "platform/base/special_folders.h"
#include "platform/base/text_codec.h"
#include "plib/archive.h"
#include "support/archive_writer.h"
#include "support/backend/picture_files.h"

namespace effect_resources_test {

// Loads textures, models and field maps by name, from an archive that `SetUp` builds or from
// picture files written into the test's folder, and checks sharing through reference counts and
// the sizes of the global lists. The helpers make the file contents in memory. A loaded reference
// is passed to `keep()` for `TearDown` to release, or is released by the test itself, and the
// model list must be empty at the end. The reduction settings and `TextureSizeDivisor` are
// globals, so the fixture puts them back, and the divisor must be 1 again after a load, failed or
// not.
std::string png_file(int side, uint32_t argb) {
  const std::vector<uint32_t> pixels(static_cast<size_t>(side) * side, argb);
  std::vector<uint8_t> png;
  EXPECT_TRUE(test_support::encode_png(pixels.data(), side, side, &png));
  return std::string(png.begin(), png.end());
}

// The signature, header chunk and end chunk of a PNG of colour type
// `colour`: all that the format query reads.
std::string png_header(uint8_t colour) {
  std::string out = "\x89PNG\r\n\x1A\n";
  // Appends one PNG chunk: the length, the type with its data, and the checksum. The length counts
  // the data alone.
  auto chunk = [&out](const char* type, const std::string& data) {
    const uint32_t length = static_cast<uint32_t>(data.size());
    // PNG numbers are big-endian, so the highest byte goes first.
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>(length >> shift));
    const std::string body = std::string(type, 4) + data;
    out += body;
    // The checksum covers the type and the data but not the length, which is why the two are
    // joined in `body` first.
    const uint32_t crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>(crc >> shift));
  };
  // The explicit length 9 is needed because the literal contains zero bytes and would otherwise
  // end at the first. It holds width 16, height 16 and bit depth 8; the colour type and three zero
  // bytes complete the 13 bytes of the header.
  chunk("IHDR",
        std::string("\0\0\0\x10\0\0\0\x10\x08", 9) + static_cast<char>(colour) + std::string(3, '\0'));
  chunk("IEND", "");
  return out;
}

// Walls of one material stacked from y = 0 to y = 4 in steps of 2.
std::string stacked_field() {
  return std::string(xobject_test::kTemplates) +
         field_test::field_x(
             {field_test::wall("stone", -1, 1, 0, 2, 0), field_test::wall("stone", -1, 1, 2, 4, 0)});
}

// The archive puts each picture and model in one folder only, so the path of a loaded resource
// tells which folder was searched successfully.
class EffectResources : public field_test::FieldFixture {
 protected:
  void SetUp() override {
    // The base comes first because the archive is written into its `home_` folder.
    FieldFixture::SetUp();
    FieldReduce = 0;
    CharReduce = 0;
    test_support::pak_writer_t pak;
    pak.add_file("bmp\\effect\\glow.png", png_file(8, 0xFFFFFFFFu));
    pak.add_file("mesh\\enemy\\rock.x", stacked_field());
    pak.add_file("mesh\\obj\\stone.x", stacked_field());
    pak.add_file("mesh\\field1.x", stacked_field());
    pak.add_file("mesh\\field1.txt", "");
    const std::string pak_path = (home_.path() / "effect.pak").string();
    ASSERT_TRUE(test_support::write_bytes(pak_path, pak.build()));
    ASSERT_TRUE(OpenPakArchive(platform::game_path_from_os(pak_path).c_str(), nullptr));
  }
  void TearDown() override {
    // References go back while the device and the archive still exist; the base's `TearDown` comes
    // after.
    for (D3DTexture* texture : textures_) texture->Release();
    for (D3DObject* model : models_) release_model_ref(&model);
    FieldReduce = saved_field_reduce_;
    CharReduce = saved_char_reduce_;
    // Reports a divisor that a test left changed, then resets it so that later tests are not
    // affected.
    EXPECT_EQ(TextureSizeDivisor, 1u);
    TextureSizeDivisor = 1;
    UnmountPakArchives();
    CloseArchiveEvents();
    FieldFixture::TearDown();
    // A model reference that was not given back shows up here.
    EXPECT_TRUE(D3DObjectList().empty());
  }

  // A picture file of the test's folder under a name in the game's form.
  std::string own_picture(const std::string& file, const std::string& bytes) {
    // The loaders take narrow strings, so the game-form path is converted to code page 932.
    return platform::wide_to_cp932(platform::game_path_from_os(write_file(file, bytes)));
  }
  // Takes over one reference and passes the pointer through. Null is not stored, so a failed load
  // needs no check before this call.
  D3DTexture* keep(D3DTexture* texture) {
    if (texture) textures_.push_back(texture);
    return texture;
  }
  D3DObject* keep(D3DObject* model) {
    if (model) models_.push_back(model);
    return model;
  }

  std::vector<D3DTexture*> textures_;
  std::vector<D3DObject*> models_;
  // Read when the fixture is constructed, before `SetUp` sets both settings to 0.
  int32_t saved_field_reduce_ = FieldReduce;
  int32_t saved_char_reduce_ = CharReduce;
};

TEST_F(EffectResources, TwoBindingsOfOneNameShareOneLoadedTexture) {
  const std::string name = own_picture("spark.png", png_file(4, 0xFF00FF00u));
  D3DTexture *first = nullptr, *second = nullptr;
  ASSERT_TRUE(LoadEffectTexture(&first, name.c_str()));
  // Kept before the second load, so the reference is released even if the next assertion leaves
  // the test. Both loads are kept, although they are one texture, because two references have to
  // be released.
  keep(first);
  ASSERT_TRUE(LoadEffectTexture(&second, name.c_str()));
  keep(second);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->ref_count, 2u);
  EXPECT_EQ(D3DTextureList().size(), 1u);
}

// A cache that still listed a freed texture would return a dead pointer in the second round. The
// count of 1 and the list size show that each round made a fresh load.
TEST_F(EffectResources, ABindingAfterTheTextureWasFreedLoadsItAgain) {
  for (int round = 0; round < 3; ++round) {
    D3DTexture* texture = nullptr;
    ASSERT_TRUE(LoadEffectTexture(&texture, "glow")) << round;
    EXPECT_EQ(texture->ref_count, 1u) << round;
    EXPECT_EQ(D3DTextureList().size(), 1u) << round;
    // Another texture of the folder between the rounds takes the freed place.
    D3DTexture* other = nullptr;
    ASSERT_TRUE(LoadEffectTexture(&other, own_picture("other.png", png_file(2, 0xFF0000FFu)).c_str()));
    EXPECT_NE(other, texture);
    texture->Release();
    other->Release();
    // Both references were the last ones, so nothing may stay behind in the list for the next
    // round.
    EXPECT_TRUE(D3DTextureList().empty()) << round;
  }
}

TEST_F(EffectResources, ShortNamesResolveInTheEffectFolderAndAbsoluteNamesBypassIt) {
  D3DTexture* texture = nullptr;
  ASSERT_TRUE(LoadEffectTexture(&texture, "glow"));
  keep(texture);
  const std::string path = texture->path.get();
  EXPECT_NE(path.find("bmp\\effect\\glow.png"), std::string::npos) << path;

  // The same name as an absolute path of a file elsewhere is that file.
  const std::string elsewhere = own_picture("glow.png", png_file(2, 0xFFFF0000u));
  // The load overwrites the pointer without releasing what it held, which is why the first texture
  // was kept beforehand. The width of 2 tells this file from the archive's picture of the same
  // name, which is 8 wide.
  ASSERT_TRUE(LoadEffectTexture(&texture, elsewhere.c_str()));
  keep(texture);
  EXPECT_EQ(std::string(texture->path.get()), elsewhere);
  EXPECT_EQ(texture->source_width, 2);

  // A value that is neither null nor a real texture proves that the failed load itself writes
  // null. It must not be read through or released.
  texture = reinterpret_cast<D3DTexture*>(1);
  EXPECT_FALSE(LoadEffectTexture(&texture, "no_such_picture"));
  EXPECT_EQ(texture, nullptr);
}

// The 8-pixel picture comes out 4 wide at setting 1 and 2 wide at setting 2, so each level halves
// it. `source_width` keeps the size in the file.
TEST_F(EffectResources, ReductionSettingsShrinkTheLoadAndTheDivisorReturnsToOne) {
  FieldReduce = 1;
  D3DTexture* texture = nullptr;
  ASSERT_TRUE(LoadEffectTexture(&texture, "glow"));
  keep(texture);
  EXPECT_EQ(texture->source_width, 8);
  EXPECT_EQ(texture->texture_width, 4);
  EXPECT_EQ(TextureSizeDivisor, 1u);

  // The projectile form reads "CharReduce" and never shares.
  FieldReduce = 0;
  // With `FieldReduce` at 0, a width of 2 can only come from this setting.
  CharReduce = 2;
  D3DTexture *a = nullptr, *b = nullptr;
  ASSERT_TRUE(LoadProjectileTexture(&a, "glow"));
  keep(a);
  ASSERT_TRUE(LoadEffectTextureUncached(&b, "glow"));
  keep(b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->texture_width, 2);
  EXPECT_EQ(TextureSizeDivisor, 1u);

  // A failed load puts the divisor back as well.
  const std::string missing = own_picture("gone.png", "");
  std::filesystem::remove(home_.path() / "gone.png");
  FieldReduce = 3;
  // Starting from 5 makes the check meaningful: a load that returned early without touching the
  // divisor would leave 5.
  TextureSizeDivisor = 5;
  EXPECT_FALSE(LoadEffectTexture(&texture, missing.c_str()));
  EXPECT_EQ(texture, nullptr);
  EXPECT_EQ(TextureSizeDivisor, 1u);
  TextureSizeDivisor = 5;
  EXPECT_FALSE(LoadProjectileTexture(&texture, "no_such_picture"));
  EXPECT_EQ(TextureSizeDivisor, 1u);
}

// Palette formats are expanded on any back buffer. The 10-bit and 16-bit channel formats change
// only for the two listed groups, and on a narrow back buffer formats with full alpha become
// A4R4G4B4 while opaque ones become R5G6B5. L8, DXT1 and unknown pass through.
TEST(EffectTextureFormat, TheImageFormatIsMappedByTheBackBuffer) {
  const D3DFORMAT wide[] = {D3DFMT_R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8B8G8R8,
                            D3DFMT_X8B8G8R8};
  const D3DFORMAT narrow[] = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
                              D3DFMT_X4R4G4B4};
  const struct {
    D3DFORMAT image, on_wide, on_narrow, on_other;
  } cases[] = {
      {D3DFMT_A2B10G10R10, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A2B10G10R10},
      {D3DFMT_A2R10G10B10, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A2R10G10B10},
      {D3DFMT_A16B16G16R16, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A16B16G16R16},
      {D3DFMT_A8P8, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8},
      {D3DFMT_P8, D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_A8R8G8B8},
      {D3DFMT_R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_R8G8B8},
      {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8},
      {D3DFMT_X8B8G8R8, D3DFMT_X8B8G8R8, D3DFMT_R5G6B5, D3DFMT_X8B8G8R8},
      {D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8},
      {D3DFMT_A8B8G8R8, D3DFMT_A8B8G8R8, D3DFMT_A4R4G4B4, D3DFMT_A8B8G8R8},
      {D3DFMT_L8, D3DFMT_L8, D3DFMT_L8, D3DFMT_L8},
      {D3DFMT_DXT1, D3DFMT_DXT1, D3DFMT_DXT1, D3DFMT_DXT1},
      {D3DFMT_UNKNOWN, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN},
  };
  for (const auto& c : cases) {
    for (D3DFORMAT back : wide)
      EXPECT_EQ(efEffect::ChooseTextureFormatFor(back, c.image), c.on_wide) << c.image;
    for (D3DFORMAT back : narrow)
      EXPECT_EQ(efEffect::ChooseTextureFormatFor(back, c.image), c.on_narrow) << c.image;
    // This back buffer is in neither list and stands for the remaining case.
    EXPECT_EQ(efEffect::ChooseTextureFormatFor(D3DFMT_A2R10G10B10, c.image), c.on_other) << c.image;
  }
}

// Follows the whole path from file to format: colour type 3 is a palette picture, which gives
// A8R8G8B8 on a 32-bit back buffer and A1R5G5B5 on a 16-bit one. The damaged file ends after the
// signature, so there is no header to read and the answer is unknown.
TEST_F(EffectResources, TheChosenFormatComesFromThePicturesHeader) {
  const struct {
    const char* file;
    std::string bytes;
    D3DFORMAT back_buffer, expected;
  } cases[] = {
      {"rgba.png", png_file(2, 0x80FFFFFFu), D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
      {"rgba16.png", png_file(2, 0x80FFFFFFu), D3DFMT_R5G6B5, D3DFMT_A4R4G4B4},
      {"palette.png", png_header(3), D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
      {"palette16.png", png_header(3), D3DFMT_R5G6B5, D3DFMT_A1R5G5B5},
      {"rgb16.png", png_header(2), D3DFMT_X1R5G5B5, D3DFMT_R5G6B5},
      {"damaged.png", "\x89PNG\r\n\x1A\n", D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN},
  };
  // The back buffer format belongs to the running application. The loop uses only non-fatal
  // checks, so the restoring line below is reached.
  const D3DFORMAT saved = g_D3DApp->presentation.BackBufferFormat;
  for (const auto& c : cases) {
    g_D3DApp->presentation.BackBufferFormat = c.back_buffer;
    EXPECT_EQ(efEffect::ChooseTextureFormat(own_picture(c.file, c.bytes).c_str()), c.expected) << c.file;
  }
  g_D3DApp->presentation.BackBufferFormat = saved;
}

TEST_F(EffectResources, ModelsComeFromTheObjectFolderElseTheEnemyFolder) {
  D3DObject* model = nullptr;
  ASSERT_TRUE(LoadEffectModel(&model, "stone", nullptr));
  keep(model);
  EXPECT_NE(std::string(model->path.get()).find("mesh\\obj\\stone.x"), std::string::npos)
      << model->path.get();
  // This name exists only in the enemy folder, so it is found by falling back after the object
  // folder.
  ASSERT_TRUE(LoadEffectModel(&model, "rock", nullptr));
  keep(model);
  EXPECT_NE(std::string(model->path.get()).find("mesh\\enemy\\rock.x"), std::string::npos)
      << model->path.get();
  model = reinterpret_cast<D3DObject*>(1);
  EXPECT_FALSE(LoadEffectModel(&model, "no_such_model", nullptr));
  EXPECT_EQ(model, nullptr);
}

TEST_F(EffectResources, ACacheNameFindsTheModelLoadedUnderIt) {
  D3DObject *first = nullptr, *second = nullptr;
  ASSERT_TRUE(LoadEffectModel(&first, "rock", "arrow"));
  // The cache name decides, not the file name: "arrow" already stands for the rock model, so
  // "stone" is not loaded and the count rises to 2.
  ASSERT_TRUE(LoadEffectModel(&second, "stone", "arrow"));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->ref_count.load(), 2);
  EXPECT_EQ(D3DObjectList().size(), 1u);
  // Releasing through the address also sets the caller's pointer to null, which makes a repeated
  // release harmless.
  release_model_ref(&second);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(first->ref_count.load(), 1);
  release_model_ref(&first);
  EXPECT_TRUE(D3DObjectList().empty());
  release_model_ref(&first);  // an empty reference is left alone
}

TEST_F(EffectResources, AssetsDropEveryHeldReferenceOnClear) {
  D3DTexture* shared = nullptr;
  ASSERT_TRUE(LoadEffectTexture(&shared, "glow"));
  // This outside reference keeps the texture alive, so its count can still be read after `Clear`.
  keep(shared);
  {
    EffectAssets assets;
    D3DTexture* held = nullptr;
    ASSERT_TRUE(LoadEffectTexture(&held, "glow"));
    assets.textures.push_back(held);
    D3DObject* model = nullptr;
    ASSERT_TRUE(LoadEffectModel(&model, "rock", nullptr));
    assets.models.push_back(model);
    EXPECT_TRUE(assets.AddTexture("glow"));
    EXPECT_FALSE(assets.AddTexture("no_such_picture"));
    EXPECT_EQ(assets.textures.size(), 2u);
    // One reference is `shared` and one is `held`. `AddTexture` added a second entry without
    // raising this count, so that entry is a separately loaded texture.
    EXPECT_EQ(shared->ref_count, 2u);
    assets.Clear();
    EXPECT_TRUE(assets.textures.empty());
    EXPECT_TRUE(assets.models.empty());
    EXPECT_EQ(shared->ref_count, 1u);
    // Of the two loaded textures only the one held from outside is left.
    EXPECT_EQ(D3DTextureList().size(), 1u);
    EXPECT_TRUE(D3DObjectList().empty());
    // What is held at the end goes with the holder.
    EXPECT_TRUE(assets.AddTexture("glow"));
  }
  // The destructor released the texture added after `Clear`.
  EXPECT_EQ(D3DTextureList().size(), 1u);
}

// (height, alpha) of every vertex of the field model's mesh.
std::vector<std::pair<float, uint32_t>> vertex_alphas(D3DMesh* container) {
  std::vector<std::pair<float, uint32_t>> out;
  ID3DXMesh* mesh = container->MeshData.pMesh;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  EXPECT_EQ(mesh->GetDeclaration(declaration), D3D_OK);
  int colour = -1, position = -1;
  // The declaration is a list ended by an element with stream 0xFF. The offsets are looked up
  // because the vertex layout is not fixed here.
  for (const D3DVERTEXELEMENT9* e = declaration; e->Stream != 0xFF; ++e) {
    if (e->Usage == D3DDECLUSAGE_COLOR) colour = e->Offset;
    if (e->Usage == D3DDECLUSAGE_POSITION) position = e->Offset;
  }
  EXPECT_GE(colour, 0);
  void* data = nullptr;
  // A missing colour or a failed lock gives an empty result, so callers should check for that
  // before looping.
  if (colour < 0 || FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data))) return out;
  for (DWORD v = 0; v < mesh->GetNumVertices(); ++v) {
    const auto* vertex = static_cast<const uint8_t*>(data) + size_t{mesh->GetNumBytesPerVertex()} * v;
    float p[3];
    uint32_t c;
    // Copying the bytes avoids any assumption about the alignment of the fields in the vertex.
    std::memcpy(p, vertex + position, sizeof p);
    std::memcpy(&c, vertex + colour, sizeof c);
    // A colour is stored as ARGB, with alpha in the top byte.
    out.emplace_back(p[1], c >> 24);
  }
  mesh->UnlockVertexBuffer();
  return out;
}

TEST_F(EffectResources, FieldModelFadesAlongItsHeightAndAsAWhole) {
  EffectFieldModel model;
  ASSERT_TRUE(model.Load("field1", static_cast<int32_t>(RESOURCE_FOLDER::MESH), false));
  EXPECT_NEAR(model.bounds_min.y, 0.0f, 1e-5);
  EXPECT_NEAR(model.bounds_max.y, 4.0f, 1e-5);

  // Alpha runs from 1 at the top to 0 at the bottom. The vertices lie at heights 0, 2 and 4, so
  // the middle row gets 0.5 × 255 = 127.5, cut to 127.
  model.ApplyMaterialRange(1.0f, 0.0f);
  EXPECT_EQ(model.easing, &EaseLinear);
  const auto gradient = vertex_alphas(field_test::FieldFixture::mesh(model.map));
  // Without this the loop below would pass on an empty list.
  ASSERT_FALSE(gradient.empty());
  for (const auto& [y, alpha] : gradient) {
    const uint32_t expected = y > 3 ? 255u : y > 1 ? 127u : 0u;
    EXPECT_EQ(alpha, expected) << "at height " << y;
  }

  // A single value replaces the gradient and clears `easing`; 0.5 again gives 127, now at all
  // heights.
  model.ApplyMaterialValue(0.5f);
  EXPECT_EQ(model.easing, nullptr);
  for (const auto& [y, alpha] : vertex_alphas(field_test::FieldFixture::mesh(model.map)))
    EXPECT_EQ(alpha, 127u) << "at height " << y;

  // A second holder shares the loaded map unless it asks for its own.
  EffectFieldModel shared, own;
  ASSERT_TRUE(shared.Load("field1", static_cast<int32_t>(RESOURCE_FOLDER::MESH), false));
  EXPECT_EQ(shared.map, model.map);
  EXPECT_EQ(model.map->ref_count, 2);
  // The last argument asks for a separate map, so changes to its vertices do not reach the other
  // holders.
  ASSERT_TRUE(own.Load("field1", static_cast<int32_t>(RESOURCE_FOLDER::MESH), true));
  EXPECT_NE(own.map, model.map);
  shared.Release();
  EXPECT_EQ(shared.map, nullptr);
  EXPECT_EQ(model.map->ref_count, 1);
  // A failed load leaves the holder with no map, even though it held one before.
  EXPECT_FALSE(own.Load("no_such_field", static_cast<int32_t>(RESOURCE_FOLDER::MESH), false));
  EXPECT_EQ(own.map, nullptr);
}

}  // namespace effect_resources_test
