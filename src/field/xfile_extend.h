// Material extension files of models: per material (selected by material name
// or texture file name) the blend mode and layer, depth and cull settings and
// the special treatments the field renderer applies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "field/text_loader.h"
#include "field/texture_ref.h"
#include "platform/d3dx9/d3dx9math.h"

// "Leave the renderer's default" in the int settings below.
constexpr int kMaterialUnset = 0x7FFFFFFF;

// Material flag bits.
constexpr uint32_t kMaterialPlain = 0x1;
constexpr uint32_t kMaterialPocket = 0x2;
constexpr uint32_t kMaterialClip = 0x4;
constexpr uint32_t kMaterialSeeThrough = 0x8;
constexpr uint32_t kMaterialWater = 0x10;
constexpr uint32_t kMaterialReflect = 0x20;
constexpr uint32_t kMaterialSecondLayer = 0x40;
constexpr uint32_t kMaterialBump = 0x80;
constexpr uint32_t kMaterialNormalMap = 0x100;
constexpr uint32_t kMaterialReflectCaster = 0x200;
constexpr uint32_t kMaterialReflectCasterZero = 0x400;
constexpr uint32_t kMaterialCubeMap = 0x800;
constexpr uint32_t kMaterialCaster = 0x1000;
constexpr uint32_t kMaterialReceiver = 0x2000;
constexpr uint32_t kMaterialEffectOnly = 0x4000;
constexpr uint32_t kMaterialNormalLight = 0x8000;
constexpr uint32_t kMaterialFogDisable = 0x10000;
constexpr uint32_t kMaterialTrace1 = 0x20000;
constexpr uint32_t kMaterialTrace2 = 0x40000;
constexpr uint32_t kMaterialTrace3 = 0x80000;
constexpr uint32_t kMaterialLightDisable = 0x100000;
constexpr uint32_t kMaterialWaterWaves = 0x4000000;
constexpr uint32_t kMaterialDefaultFlags = kMaterialPlain | kMaterialCaster | kMaterialReceiver;

// Blend modes; each is also the model draw pass of its materials.
enum MaterialBlend : int {
  kBlendNone = 0,
  kBlendCopy,
  kBlendCopyA,
  kBlendCopyM,
  kBlendMask,
  kBlendStep,
  kBlendMulti,
  kBlendAnti,
  kBlendAlpha0,
  kBlendAlpha,
  kBlendAlpha2,
  kBlendAlpha3,
  kBlendAdd0,
  kBlendAdd,
  kBlendSub
};

// "@anime" frame counts above this are refused: a real animation has a
// handful of frames, and a damaged count must not reserve memory.
constexpr int kMaxAnimationFrames = 4096;

struct SSeeThroughExtend {
  int mode = 0;
  D3DXVECTOR3 bounds_min{0, 0, 0};
  D3DXVECTOR3 bounds_max{0, 0, 0};
  int reserved[2] = {0, 0};
  float value = 4.0f;
  float unit1 = 1.0f;
  float alpha = 0.4f;
  float unit2 = 1.0f;
};

// The part of an entry the field map copies into its own material records.
struct SCommonMaterialExtend {
  int depth_test = kMaterialUnset;   // 1 true, 0 false, 2 usew
  int depth_write = kMaterialUnset;  // 1 true, 0 false, 2 only
  int cull_mode = kMaterialUnset;    // 1 none, 2 cw, 3 ccw, 12 cw_ccw, 13 ccw_cw
  float depth_bias = 0.0f;           // 0 to 16
  std::string bump_map;
  int bump_value = 255;
  std::string normal_map;
  float normal_value = 0.0f;
  std::string second_layer;
  float second_scale_u = 1.0f;
  float second_scale_v = 1.0f;
  int scroll_mode = 0;  // 0 to 2
  float scroll[3] = {0, 0, 0};
  SSeeThroughExtend see_through;
  std::vector<texture_ref_t> animation_frames;
  float animation_value = 0.0f;
  float water1 = 0.06f;
  float water2 = 0.02f;
  std::string cube_map;
  texture_ref_t cube_texture;
};

// Which name selects an entry.
constexpr int kSelectTexture = 1;
constexpr int kSelectMaterial = 2;

struct SXFileMaterialEntry : SCommonMaterialExtend {
  int selection = kSelectTexture;
  std::string name;
  int blend = kBlendCopy;
  int layer = 0;  // 0 to 15
  uint32_t flags = kMaterialDefaultFlags;
};

class CXFileExtend : public CTextLoader {
 public:
  CXFileExtend() : CTextLoader("CXFileExtend") {}
  ~CXFileExtend() override = default;
  bool Parse(const char* first) override;

  // The first entry of that selection whose name equals `name` ignoring case.
  const SXFileMaterialEntry* Find(int selection, const char* name) const;
  // The entry of a material: by its own name first, then by its texture's
  // file name (no folder); null when neither names one.
  const SXFileMaterialEntry* FindForMaterial(const char* material_name, const char* texture_path) const;

  std::vector<SXFileMaterialEntry> entries;

 private:
  // One directive of a material block; false after its error line.
  bool Directive(int keyword, SXFileMaterialEntry& entry);
};

// Where the file name of a path starts (code page 932 aware: a trail byte
// 0x5C is no folder separator).
size_t FileNameOffset(const char* path);

// The extension file beside a model (its extension replaced by ".txt"),
// loaded whatever its parse gave; null when there is no such file.
std::unique_ptr<CXFileExtend> LoadXFileExtend(const char* model_path);
