// Material extension files: directives with their arguments, defaults and
// clamps, error lines in code page 932, the lookup rule and the file beside a
// model.
#include "field/xfile_extend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "field_test_support.h"
#include "support/scoped_home.h"

namespace xfile_extend_test {

using field_test::sjis;
using field_test::xfile_t;

// EXPECT_EQ only records a wrong count and goes on, so at() is used to throw on an empty list
// instead of reading beyond it. The reference points into the loader and must not outlive it.
const SXFileMaterialEntry& only_entry(const xfile_t& x) {
  EXPECT_EQ(x.entries.size(), 1u);
  return x.entries.at(0);
}

TEST(XFileExtend, BlocksOpenByTextureOrMaterialAndKeepTheirNames) {
  xfile_t x;
  EXPECT_TRUE(
      x.parse("@texture \"wall a.png\" @blend ALPHA @layer 3\r\n"
              "@material @odd // a name may look like a directive\r\n"
              "@cull ccw_cw\r\n"));
  ASSERT_EQ(x.entries.size(), 2u);
  EXPECT_EQ(x.entries[0].selection, kSelectTexture);
  EXPECT_EQ(x.entries[0].name, "wall a.png");
  EXPECT_EQ(x.entries[0].blend, kBlendAlpha);
  EXPECT_EQ(x.entries[0].layer, 3);
  EXPECT_EQ(x.entries[1].selection, kSelectMaterial);
  // The word after @material is taken as the name whatever it looks like, so @odd is not looked up
  // as a directive.
  EXPECT_EQ(x.entries[1].name, "@odd");
  EXPECT_EQ(x.entries[1].cull_mode, 13);
  // The second block starts from the defaults; the ALPHA blend of the first does not carry over.
  EXPECT_EQ(x.entries[1].blend, kBlendCopy);
  EXPECT_EQ(x.entries[1].flags, kMaterialDefaultFlags);
  EXPECT_TRUE(x.lines.empty());
}

// The pass number is not the index in the keyword table: alpha is word 5 there but pass 9 here.
TEST(XFileExtend, EveryBlendWordGivesItsPass) {
  const struct {
    const char* word;
    int blend;
  } cases[] = {{"none", 0},    {"copy", 1},    {"copya", 2}, {"copym", 3},  {"mask", 4},
               {"step", 5},    {"multi", 6},   {"anti", 7},  {"alpha0", 8}, {"alpha", 9},
               {"alpha2", 10}, {"alpha3", 11}, {"add0", 12}, {"add", 13},   {"sub", 14}};
  for (const auto& c : cases) {
    xfile_t x;
    EXPECT_TRUE(x.parse(std::string("@material m @blend ") + c.word)) << c.word;
    EXPECT_EQ(only_entry(x).blend, c.blend) << c.word;
  }
}

TEST(XFileExtend, DirectivesSetTheirFieldsAndFlags) {
  xfile_t x;
  EXPECT_TRUE(
      x.parse("@material m @zenable usew @zwrite only @zbias 20 @poket @reflect @reflect_caster 0 "
              "@bump b.png 100 @normalmap n.png 0.5 @multi second.png 2 3 @cubemap c.dds "
              "@scroll 2 0.1 0.2 0.3 @anime 4 0.25 @caster 0 @trace 1 0 1 @effect_only @normal_light "
              "@fog_disable @light_disable"));
  const SXFileMaterialEntry& e = only_entry(x);
  // The same number can come from different words: usew gives 2 for the depth test and only gives
  // 2 for the depth write.
  EXPECT_EQ(e.depth_test, 2);
  EXPECT_EQ(e.depth_write, 2);
  // The bias of 20 is cut to the upper bound of 16; a negative one ends at 0, as the
  // optional-argument cases show.
  EXPECT_EQ(e.depth_bias, 16.0f);
  EXPECT_EQ(e.bump_map, "b.png");
  EXPECT_EQ(e.bump_value, 100);
  EXPECT_EQ(e.normal_map, "n.png");
  EXPECT_EQ(e.normal_value, 0.5f);
  EXPECT_EQ(e.second_layer, "second.png");
  EXPECT_EQ(e.second_scale_u, 2.0f);
  EXPECT_EQ(e.second_scale_v, 3.0f);
  EXPECT_EQ(e.cube_map, "c.dds");
  EXPECT_EQ(e.scroll_mode, 2);
  EXPECT_EQ(e.scroll[2], 0.3f);
  // The first argument of @anime sets how many frames there are, and the second is kept as the
  // value 0.25.
  EXPECT_EQ(e.animation_frames.size(), 4u);
  EXPECT_EQ(e.animation_value, 0.25f);
  // The receiver bit is there by default, as no directive here names it. The caster bit is missing
  // because of @caster 0, and @trace 1 0 1 sets its first and third bits only.
  const uint32_t expected = kMaterialPocket | kMaterialReflect | kMaterialReflectCasterZero | kMaterialBump |
                            kMaterialNormalMap | kMaterialSecondLayer | kMaterialCubeMap | kMaterialReceiver |
                            kMaterialTrace1 | kMaterialTrace3 | kMaterialEffectOnly | kMaterialNormalLight |
                            kMaterialFogDisable | kMaterialLightDisable;
  // The whole word is compared, so a bit that should have been cleared fails the test as surely as
  // a missing one.
  EXPECT_EQ(e.flags, expected);
}

// An optional argument that turns out to be a directive has to be left for the main loop. In the
// @scroll 2 @layer 1 case the speeds stay 0 and the layer is still read as 1.
TEST(XFileExtend, OptionalArgumentsStopAtADirectiveAndKeepTheirDefaults) {
  const struct {
    const char* text;
    void (*check)(const SXFileMaterialEntry&);
  } cases[] = {
      {"@trans",
       [](const SXFileMaterialEntry& e) {
         // A see-through material is no longer a plain one: the directive clears that bit and sets
         // its own, leaving the other defaults alone.
         EXPECT_EQ(e.flags, (kMaterialDefaultFlags & ~kMaterialPlain) | kMaterialSeeThrough);
         EXPECT_EQ(e.see_through.value, 4.0f);
         EXPECT_FLOAT_EQ(e.see_through.alpha, 0.4f);
         EXPECT_EQ(e.see_through.mode, 0);
       }},
      {"@trans 2.5 51 1 @reflect",
       [](const SXFileMaterialEntry& e) {
         EXPECT_EQ(e.see_through.value, 2.5f);
         // Alpha is written in the file as 0 to 255 and stored as a fraction: 51 / 255 = 0.2.
         EXPECT_FLOAT_EQ(e.see_through.alpha, 0.2f);
         EXPECT_EQ(e.see_through.mode, 1);
         EXPECT_TRUE(e.flags & kMaterialReflect);
       }},
      {"@water",
       [](const SXFileMaterialEntry& e) {
         // Water without arguments has waves; it is a second argument of 0, as in the next case,
         // that turns them off.
         EXPECT_EQ(e.flags & (kMaterialWater | kMaterialWaterWaves), kMaterialWater | kMaterialWaterWaves);
         EXPECT_FLOAT_EQ(e.water1, 0.06f);
         EXPECT_FLOAT_EQ(e.water2, 0.02f);
       }},
      {"@water 0.1 0",
       [](const SXFileMaterialEntry& e) {
         EXPECT_TRUE(e.flags & kMaterialWater);
         EXPECT_FALSE(e.flags & kMaterialWaterWaves);
         EXPECT_FLOAT_EQ(e.water1, 0.1f);
       }},
      {"@scroll 2 @layer 1",
       [](const SXFileMaterialEntry& e) {
         EXPECT_EQ(e.scroll_mode, 2);
         EXPECT_EQ(e.scroll[0], 0.0f);
         EXPECT_EQ(e.layer, 1);
       }},
      {"@zbias -1", [](const SXFileMaterialEntry& e) { EXPECT_EQ(e.depth_bias, 0.0f); }},
      {"@reflect_caster 5",
       [](const SXFileMaterialEntry& e) {
         // Any value but 0 is meant by this case: 5 sets the ordinary caster bit, while 0 sets the
         // separate zero bit, as in the test above.
         EXPECT_TRUE(e.flags & kMaterialReflectCaster);
         EXPECT_FALSE(e.flags & kMaterialReflectCasterZero);
       }},
      {"@caster 0 @receiver 0 @caster 1",
       [](const SXFileMaterialEntry& e) { EXPECT_EQ(e.flags, kMaterialPlain | kMaterialCaster); }},
      {"@layer 15 @layer 2", [](const SXFileMaterialEntry& e) { EXPECT_EQ(e.layer, 2); }},
  };
  for (const auto& c : cases) {
    xfile_t x;
    EXPECT_TRUE(x.parse(std::string("@material m ") + c.text)) << c.text;
    // Leaving out optional arguments is no error, so no line may be reported.
    EXPECT_TRUE(x.lines.empty()) << c.text;
    c.check(only_entry(x));
  }
}

TEST(XFileExtend, ErrorsNameTheLineAndKeepWhatWasRead) {
  const std::string prefix = "CXFileExtend: error: file(*): line(";
  const struct {
    std::string text;
    int line;
    std::string message;  // UTF-8
    // How many blocks are kept after the failure. A directive before any block leaves 0, while
    // @texture without a name has already opened its block and leaves 1.
    size_t entries;
  } cases[] = {
      {"@blend add", 1, "拡張データの記述が間違ってます。@blend", 0},
      {"@texture", 1, "名前の指定がありません。", 1},
      {"@material m\n@layer 16", 2, "レイヤーの指定が間違ってます。16", 1},
      {"@material m @layer -1", 1, "レイヤーの指定が間違ってます。-1", 1},
      {"@material m @layer", 1, "レイヤーの指定が間違ってます。null", 1},
      {"@material m @blend wrong", 1, "ブレンドの指定が間違ってます。wrong", 1},
      {"@material m @zenable only", 1, "Ｚバッファチェックの指定が間違ってます。only", 1},
      {"@material m @zwrite usew", 1, "Ｚバッファ書き込みの指定が間違ってます。usew", 1},
      {"@material m @cull alpha", 1, "カリングの指定が間違ってます。alpha", 1},
      {"@material m @trans x", 1, "トランスの指定が間違ってます。x", 1},
      {"@material m @water 1 y", 1, "水面の指定が間違ってます。y", 1},
      {"@material m @reflect_caster @blend", 1, "特殊な映り込み対象物の指定が間違ってます。@blend", 1},
      {"@material m @bump @layer", 1, "バンプの指定が間違ってます。@layer", 1},
      {"@material m @cubemap", 1, "キューブマップの指定が間違ってます。null", 1},
      {"@material m @normalmap n z", 1, "法線マップの指定が間違ってます。z", 1},
      {"@material m @multi s 1 q", 1, "マルチレイヤ－の指定が間違ってます。q", 1},
      {"@material m @scroll 3", 1, "スクロールの指定が間違ってます。3", 1},
      {"@material m @anime 2", 1, "アニメーションの指定が間違ってます。null", 1},
      {"@material m @caster x", 1, "キャスターの指定が間違ってます。x", 1},
      {"@material m @receiver", 1, "レシーバーの指定が間違ってます。null", 1},
      {"@material m @zbias z", 1, "Ｚバイアスの指定が間違ってます。z", 1},
      {"@material m @trace 1 1", 1, "トレースの指定が間違ってます。null", 1},
      {"@material m @title", 1, "拡張データの記述が間違ってます。@title", 1},
      {"@material a\r\n@material b\r\n\r\nalpha", 4, "拡張データの記述が間違ってます。alpha", 2},
  };
  for (const auto& c : cases) {
    xfile_t x;
    EXPECT_FALSE(x.parse(c.text)) << c.text;
    ASSERT_EQ(x.lines.size(), 1u) << c.text;
    // The table holds the messages in UTF-8, but the loader reports them in code page 932, so they
    // are converted before comparing.
    EXPECT_EQ(x.lines[0], prefix + std::to_string(c.line) + "): " + sjis(c.message)) << c.text;
    EXPECT_EQ(x.entries.size(), c.entries) << c.text;
  }
}

TEST(XFileExtend, TheEntryBeingFilledKeepsWhatCameBeforeTheError) {
  xfile_t x;
  // The x stands where @trace wants its third number. Parsing stops there, so @blend sub is never
  // read and the blend stays add.
  EXPECT_FALSE(x.parse("@material m @blend add @layer 4 @trace 1 0 x @blend sub"));
  const SXFileMaterialEntry& e = only_entry(x);
  EXPECT_EQ(e.blend, kBlendAdd);
  EXPECT_EQ(e.layer, 4);
  EXPECT_TRUE(e.flags & kMaterialTrace1);  // applied as it was read
  EXPECT_EQ(x.entries[0].name, "m");
}

TEST(XFileExtend, AnimationCountsOutsideTheBoundAreRefusedWithoutAllocation) {
  // Below zero, the lowest 32-bit value, a number too large for 32 bits, and one more than the
  // bound of 4096. The block itself stays in the list, with no frames.
  for (const char* count : {"-1", "-2147483648", "99999999999", "4097"}) {
    xfile_t x;
    EXPECT_FALSE(x.parse(std::string("@material m @anime ") + count + " 1.0")) << count;
    ASSERT_EQ(x.lines.size(), 1u);
    EXPECT_NE(x.lines[0].find(sjis("アニメーションの指定が間違ってます。")), std::string::npos);
    EXPECT_TRUE(only_entry(x).animation_frames.empty());
  }
  xfile_t x;
  // The bound itself is still accepted.
  EXPECT_TRUE(x.parse("@material m @anime 4096 1.0"));
  EXPECT_EQ(only_entry(x).animation_frames.size(), 4096u);
}

TEST(XFileExtend, AFileOfCommentsGivesNoEntries) {
  xfile_t x;
  // A text with no tokens is a success with no blocks, not an error.
  EXPECT_TRUE(x.parse("// nothing\r\n  // here"));
  EXPECT_TRUE(x.entries.empty());
}

TEST(XFileExtendLookup, MaterialNameFirstThenTextureFileNameIgnoringCase) {
  xfile_t x;
  ASSERT_TRUE(
      x.parse("@texture ROCK.PNG @layer 1\n"
              "@material Stone @layer 2\n"
              "@material stone @layer 3\n"
              "@texture \"\x95\x5c.png\" @layer 4\n"));
  const struct {
    const char* material;
    const char* texture;
    int layer;  // -1: none
  } cases[] = {
      {"stone", "mesh\\rock.png", 2},       // the material name wins; the first of two
      {"other", "mesh\\map\\rock.png", 1},  // then the texture's file name
      {nullptr, "rock.png", 1},
      {"other", "rock.bmp", -1},
      {"", nullptr, -1},
      {"x", "dir\\\x95\x5c.png", 4},  // a 0x5C trail byte is no folder separator
  };
  // For stone two material blocks match without regard to case, and the first in file order gives
  // layer 2, ahead of layer 3 and of the texture's layer 1. Only when no material name fits is the
  // texture path cut to its file name and compared, so mesh\map\rock.png finds ROCK.PNG.
  for (const auto& c : cases) {
    const SXFileMaterialEntry* e = x.FindForMaterial(c.material, c.texture);
    if (c.layer < 0) {
      EXPECT_EQ(e, nullptr) << c.texture;
    } else {
      ASSERT_NE(e, nullptr) << c.texture;
      EXPECT_EQ(e->layer, c.layer) << c.texture;
    }
  }
  // Stone exists only as a material name, and Find compares only blocks of the selection it is
  // asked for.
  EXPECT_EQ(x.Find(kSelectTexture, "stone"), nullptr);
}

TEST(XFileExtendFile, TheTextBesideTheModelIsLoadedEvenWhenDamaged) {
  scoped_home_t home;
  const std::filesystem::path folder = home.path();
  std::ofstream((folder / "tree.v2.txt").string(), std::ios::binary)
      << "@material leaf @blend alpha @layer x";
  // Only the last extension is replaced, so tree.v2.x leads to tree.v2.txt. The bad layer stops
  // the parsing, yet the loader is returned with the block and the alpha blend read before it.
  std::unique_ptr<CXFileExtend> extend = LoadXFileExtend((folder / "tree.v2.x").string().c_str());
  ASSERT_NE(extend, nullptr);
  ASSERT_EQ(extend->entries.size(), 1u);
  EXPECT_EQ(extend->entries[0].blend, kBlendAlpha);
  EXPECT_EQ(extend->path(), (folder / "tree.v2.txt").string());
  // Null means there was no text to load: no file beside the model, or no model path at all. A
  // caller has to check for it before using the result.
  EXPECT_EQ(LoadXFileExtend((folder / "bush.x").string().c_str()), nullptr);
  EXPECT_EQ(LoadXFileExtend(nullptr), nullptr);
}

}  // namespace
