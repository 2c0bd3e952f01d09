// What the portrait-model kit asks of the program: its allocator, the
// platform services (file bytes, textures from the texture cache, logging)
// and the texture descriptor that holds a texture handed to a model.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/l2d/l2d_framework.h"
#include "platform/l2d/l2d_kit.h"

class MyLive2DAllocator : public live2d::LDAllocator {
 public:
  void* pageAlloc(size_t size, Type type) override;
  void pageFree(void* pointer, Type type) override;
  void init() override {}
  void dispose() override {}
};

// The one allocator, there before the entry function runs.
extern MyLive2DAllocator g_Live2DAllocator;

class LAppTextureDesc : public live2d::framework::L2DTextureDesc {
 public:
  // Takes over one reference of `texture` (null allowed).
  explicit LAppTextureDesc(IDirect3DTexture9* texture) : texture(texture) {}
  ~LAppTextureDesc() override;
  LAppTextureDesc(const LAppTextureDesc&) = delete;
  LAppTextureDesc& operator=(const LAppTextureDesc&) = delete;
  IDirect3DTexture9* texture;
};

class PlatformManager : public live2d::framework::IPlatformManager {
 public:
  // The whole file (disk first, then archives) in a local-heap block, or
  // null and size 0. The path is ANSI text.
  unsigned char* loadBytes(const char* path, size_t* size) override;
  void releaseBytes(void* data) override;
  live2d::Live2DModelD3D* loadLive2DModel(const char* path) override;
  // The cached texture of `path`, handed to the model as `index`; the
  // descriptor holds no texture when the path is not cached.
  live2d::framework::L2DTextureDesc* loadTexture(live2d::Live2DModelD3D* model, int index,
                                                 const char* path) override;
  // The text goes out as it is, never as a format.
  void log(const char* text) override;
};
