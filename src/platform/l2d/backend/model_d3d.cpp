// Loading the model data and drawing it through the Direct3D 9 layer.
#include <algorithm>

#include "platform/l2d/backend/formats.h"
#include "platform/l2d/l2d_kit.h"
#include "platform/l2d/l2d_model_d3d.h"

namespace live2d {

// Creates a model from its file bytes, keeps its textures and draws it with alpha blending.
// Loading hands the checked data to the model as shared constant data; a refusal is reported,
// recorded as the kit's error and answered with null. Textures are set by slot, and a drawable
// whose slot is empty is not drawn. draw() shows the points and opacities of the last update(), so
// that has to come first. It goes through the drawables in data order, later ones over earlier
// ones, and masks the clipped ones through the depth buffer.
Live2DModelD3D* Live2DModelD3D::loadModel(const void* bytes, int size, const char* file) {
  std::string why;
  auto data =
      format::readModel(static_cast<const char*>(bytes), size < 0 ? 0 : static_cast<size_t>(size), &why);
  if (!data) {
    format::reportRefused("model data", file, why);
    Live2D::setError(L2D_ERROR_LOAD_MODEL);
    return nullptr;
  }
  return new Live2DModelD3D(std::make_shared<const format::ModelData>(std::move(*data)));
}

Live2DModelD3D::~Live2DModelD3D() {
  for (IDirect3DTexture9* t : textures_)
    if (t) t->Release();
}

// Each filled slot owns one reference, which is released on replacement or in the destructor. A
// null texture empties the slot.
void Live2DModelD3D::setTexture(int index, IDirect3DTexture9* texture) {
  if (index < 0 || index >= format::kMaxTextures) return;
  if (static_cast<size_t>(index) >= textures_.size())
    textures_.resize(static_cast<size_t>(index) + 1, nullptr);
  // The new reference is taken before the old one is released, so setting the same texture again
  // cannot destroy it in between.
  if (texture) texture->AddRef();
  if (textures_[static_cast<size_t>(index)]) textures_[static_cast<size_t>(index)]->Release();
  textures_[static_cast<size_t>(index)] = texture;
}

// Returns the pointer without adding a reference, so a caller that keeps it must add its own.
IDirect3DTexture9* Live2DModelD3D::getTexture(int index) const {
  return index < 0 || static_cast<size_t>(index) >= textures_.size() ? nullptr
                                                                     : textures_[static_cast<size_t>(index)];
}

// Textures come from the program's cache in the managed pool and survive a
// reset; the model holds nothing else on the device (its vertices go up
// with each draw), so only the device pointer is dropped.
void Live2DModelD3D::deleteDeviceObjects() { device_ = nullptr; }

namespace {
// Borrowed pointers without a reference of their own; whoever sets them must keep the objects
// alive. draw() uses this device when the model has none.
struct shared_device_t {
  IDirect3DDevice9* device = nullptr;
  IDirect3DSurface9* maskSurface = nullptr;
  IDirect3DTexture9* maskTexture = nullptr;
} g_shared;
}  // namespace

void Live2DModelD3D::setDeviceAll(IDirect3DDevice9* device, IDirect3DSurface9* maskSurface,
                                  IDirect3DTexture9* maskTexture) {
  g_shared = {device, maskSurface, maskTexture};
}

void Live2DModelD3D::releaseDeviceAll() { g_shared.maskSurface = nullptr; }

void Live2DModelD3D::restoreDeviceAll() {}

// The index is not checked here, so callers must pass a valid one. The colour applies to every
// vertex and z is the depth used for masking.
void Live2DModelD3D::drawMesh(IDirect3DDevice9* device, int index, DWORD color, float z) {
  const format::DrawableDef& def = data_->drawables[static_cast<size_t>(index)];
  const std::vector<float>& points = points_[static_cast<size_t>(index)];
  const size_t count = points.size() / 2;
  if (count == 0 || def.triangles.empty()) return;
  scratch_.resize(count);  // grows to the largest drawable once, then reused
  for (size_t v = 0; v < count; ++v)
    scratch_[v] = {points[2 * v], points[2 * v + 1], z, color, def.uvs[2 * v], def.uvs[2 * v + 1]};
  // The call consumes the vertices before it returns, so scratch_ can be refilled for the next
  // drawable at once.
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(count),
                                 static_cast<UINT>(def.triangles.size() / 3), def.triangles.data(),
                                 D3DFMT_INDEX16, scratch_.data(), sizeof(Vertex));
}

void Live2DModelD3D::draw() {
  IDirect3DDevice9* device = device_ ? device_ : g_shared.device;
  if (!device) return;
  // States the caller does not keep are put back afterwards.
  DWORD lighting = 0, zenable = 0, zwrite = 0, blend = 0, fvf = 0;
  DWORD colorOp = 0, colorArg1 = 0, colorArg2 = 0, alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
  device->GetRenderState(D3DRS_LIGHTING, &lighting);
  device->GetRenderState(D3DRS_ZENABLE, &zenable);
  device->GetRenderState(D3DRS_ZWRITEENABLE, &zwrite);
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  device->GetFVF(&fvf);
  device->GetTextureStageState(0, D3DTSS_COLOROP, &colorOp);
  device->GetTextureStageState(0, D3DTSS_COLORARG1, &colorArg1);
  device->GetTextureStageState(0, D3DTSS_COLORARG2, &colorArg2);
  device->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp);
  device->GetTextureStageState(0, D3DTSS_ALPHAARG1, &alphaArg1);
  device->GetTextureStageState(0, D3DTSS_ALPHAARG2, &alphaArg2);

  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // The blend factors, the cull mode and the filters below are not among the saved states, so they
  // stay set after draw() returns.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // This format has to match the member order of Vertex as drawMesh fills it: position, colour,
  // one pair of texture coordinates.
  device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);

  // Clip masks go through the depth buffer, which every device here has
  // (the Direct3D 9 layer cannot render into an A8 texture): the clip
  // shapes' opaque texels are written at depth 0 with colour writes off,
  // then the clipped drawable is drawn at depth 0.5 where the depth is less.
  IDirect3DSurface9* depth = nullptr;
  // Only the presence of a depth buffer matters, so the reference this call adds is released right
  // away. Without one, clipped drawables are drawn unmasked.
  const bool canClip = SUCCEEDED(device->GetDepthStencilSurface(&depth)) && depth;
  if (depth) depth->Release();
  DWORD zfunc = 0, colorWrite = 0, alphaTest = 0, alphaRef = 0, alphaFunc = 0;
  bool clipStatesSaved = false;

  IDirect3DTexture9* bound = nullptr;
  // Skips the device call when the texture is already bound, as neighbouring drawables often share
  // one.
  auto bind = [&](IDirect3DTexture9* texture) {
    if (texture != bound) device->SetTexture(0, texture);
    bound = texture;
  };
  for (int i = 0; i < getDrawDataCount(); ++i) {
    const format::DrawableDef& def = data_->drawables[static_cast<size_t>(i)];
    const float opacity = drawOpacity_[static_cast<size_t>(i)];
    IDirect3DTexture9* texture = getTexture(def.texture);
    // Written as a negated comparison so that NaN is skipped too.
    if (!(opacity > 0.0f) || !texture) continue;
    // The added 0.5 rounds to nearest: opacity 0.5 gives 128. White in the colour channels leaves
    // the texture's own colours unchanged.
    const DWORD alpha = static_cast<DWORD>(std::min(opacity, 1.0f) * 255.0f + 0.5f);
    const DWORD color = (alpha << 24) | 0x00FFFFFFu;
    if (def.clips.empty() || !canClip) {
      bind(texture);
      drawMesh(device, i, color, 0.0f);
      continue;
    }
    // Saved at the first clipped drawable, before anything below changes these states, so models
    // without clips skip the queries.
    if (!clipStatesSaved) {
      clipStatesSaved = true;
      device->GetRenderState(D3DRS_ZFUNC, &zfunc);
      device->GetRenderState(D3DRS_COLORWRITEENABLE, &colorWrite);
      device->GetRenderState(D3DRS_ALPHATESTENABLE, &alphaTest);
      device->GetRenderState(D3DRS_ALPHAREF, &alphaRef);
      device->GetRenderState(D3DRS_ALPHAFUNC, &alphaFunc);
    }
    // Sets the whole depth buffer to 1 so that the previous drawable's mask does not carry over.
    // Depth values the caller had there are lost.
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // Every clip shape writes its depth whatever is already there, so several clips add up to
    // their union.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 0);
    // With reference 0, any texel whose alpha is above zero counts as part of the mask, even a
    // faint one.
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    for (int32_t c : def.clips) {
      IDirect3DTexture9* clipTexture = getTexture(data_->drawables[static_cast<size_t>(c)].texture);
      if (!clipTexture) continue;
      bind(clipTexture);
      // Full alpha is used instead of the clip drawable's own opacity, so a hidden drawable still
      // masks. If no clip has a texture, the depth stays at 1 and the clipped drawable does not
      // appear.
      drawMesh(device, c, 0xFFFFFFFFu, 0.0f);
    }
    device->SetRenderState(D3DRS_COLORWRITEENABLE, colorWrite);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // Depth 0.5 passes where the mask wrote 0 and fails where the cleared 1 remains.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    bind(texture);
    drawMesh(device, i, color, 0.5f);
    // Turns the test off again so that a following unclipped drawable is not cut by this mask.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  }
  if (clipStatesSaved) {
    device->SetRenderState(D3DRS_ZFUNC, zfunc);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, colorWrite);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest);
    device->SetRenderState(D3DRS_ALPHAREF, alphaRef);
    device->SetRenderState(D3DRS_ALPHAFUNC, alphaFunc);
  }

  // Unbinding makes the device give up its reference to the last texture.
  device->SetTexture(0, nullptr);
  device->SetRenderState(D3DRS_LIGHTING, lighting);
  device->SetRenderState(D3DRS_ZENABLE, zenable);
  device->SetRenderState(D3DRS_ZWRITEENABLE, zwrite);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
  device->SetFVF(fvf);
  device->SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, colorArg1);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, colorArg2);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, alphaArg1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, alphaArg2);
}

}  // namespace live2d
