// The textures and models an effect keeps loaded while it runs, one
// reference each, all dropped together.
#pragma once

#include <vector>

class D3DTexture;
class D3DObject;

struct EffectAssets {
  EffectAssets() = default;
  ~EffectAssets();
  EffectAssets(const EffectAssets&) = delete;
  EffectAssets& operator=(const EffectAssets&) = delete;

  // Loads the named effect picture (or the picture at a path of its own, as
  // LoadEffectTexture takes it) anew in the format ChooseTextureFormat
  // picks, with the "FieldReduce" divisor, and keeps it; a picture that fails
  // to load is left out (false).
  bool AddTexture(const char* name);
  // Drops every held reference (a texture or model at zero is freed) and
  // empties both lists.
  void Clear();

  std::vector<D3DTexture*> textures;
  std::vector<D3DObject*> models;
};
