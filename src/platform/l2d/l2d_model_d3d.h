// The kit's model drawn through the Direct3D 9 layer: textured triangles
// with opacity, clip masks through the depth buffer, and the
// device hand-over and release around a device reset.
#pragma once

#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/l2d/l2d_model.h"

namespace live2d {

class Live2DModelD3D : public ALive2DModel {
 public:
  // Null for bytes that are not model data: the error state then holds
  // L2D_ERROR_LOAD_MODEL and the reason is reported with `file`, when given.
  static Live2DModelD3D* loadModel(const void* bytes, int size, const char* file = nullptr);
  ~Live2DModelD3D() override;

  void setDevice(IDirect3DDevice9* device) { device_ = device; }
  // The model keeps a reference of each texture it is given.
  void setTexture(int index, IDirect3DTexture9* texture);
  IDirect3DTexture9* getTexture(int index) const;
  // Draws every visible drawable with the device's current transforms.
  void draw();
  // Drops what the model holds on the device (before a reset or at the end).
  void deleteDeviceObjects();

  // The shared mask the renderer draws clip shapes into, and the device.
  static void setDeviceAll(IDirect3DDevice9* device, IDirect3DSurface9* maskSurface,
                           IDirect3DTexture9* maskTexture);
  static void releaseDeviceAll();
  static void restoreDeviceAll();

 private:
  using ALive2DModel::ALive2DModel;
  IDirect3DDevice9* device_ = nullptr;
  std::vector<IDirect3DTexture9*> textures_;
  struct Vertex {
    float x, y, z;
    DWORD color;
    float u, v;
  };
  std::vector<Vertex> scratch_;  // reused by every draw
  void drawMesh(IDirect3DDevice9* device, int index, DWORD color, float z);
};

}  // namespace live2d
