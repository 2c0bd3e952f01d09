// The kit's allocator and platform services over the program's files,
// texture cache and log.
#include "script/l2d/platform_manager.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/graphics/d3d_texture.h"
#include "platform/base/debug_output.h"
#include "platform/base/local_heap.h"
#include "platform/base/text_codec.h"
#include "platform/l2d/l2d_model_d3d.h"
#include "plib/file_load.h"
#include "plib/log.h"

MyLive2DAllocator g_Live2DAllocator;

void* MyLive2DAllocator::pageAlloc(size_t size, Type) { return std::malloc(size); }
void MyLive2DAllocator::pageFree(void* pointer, Type) { std::free(pointer); }

LAppTextureDesc::~LAppTextureDesc() {
  if (texture) texture->Release();
}

unsigned char* PlatformManager::loadBytes(const char* path, size_t* size) {
  if (size) *size = 0;
  if (!path) return nullptr;
  const int n = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (n <= 0) return nullptr;
  std::vector<wchar_t> wide(static_cast<size_t>(n));
  MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), n);
  DWORD read = 0;
  void* block = LoadFileW(wide.data(), &read);
  if (block && size) *size = read;
  return static_cast<unsigned char*>(block);
}

void PlatformManager::releaseBytes(void* data) {
  if (data) LocalFree(data);
}

live2d::Live2DModelD3D* PlatformManager::loadLive2DModel(const char* path) {
  size_t size = 0;
  unsigned char* bytes = loadBytes(path, &size);
  if (!bytes) {
    live2d::Live2D::setError(live2d::L2D_ERROR_LOAD_MODEL);
    return nullptr;
  }
  live2d::Live2DModelD3D* model =
      live2d::Live2DModelD3D::loadModel(bytes, size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size), path);
  releaseBytes(bytes);
  return model;
}

live2d::framework::L2DTextureDesc* PlatformManager::loadTexture(live2d::Live2DModelD3D* model, int index,
                                                                const char* path) {
  IDirect3DTexture9* texture = nullptr;
  if (D3DTexture* cached = D3DTexture::Find(path, false, D3DFMT_UNKNOWN)) texture = cached->texture2d();
  if (texture) texture->AddRef();
  if (model) model->setTexture(index, texture);
  return new LAppTextureDesc(texture);
}

void PlatformManager::log(const char* text) {
  const std::string line(text ? text : "", 0, 255);
  OutputDebugStringA(line.c_str());
  LogPrintf("%s", text ? text : "");
}
