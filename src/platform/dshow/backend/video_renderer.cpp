// The video renderer in both of its guises (VMR9 windowless, EVR): each new
// frame goes into a dynamic texture of the Direct3D device, which is
// stretched into the destination rectangle of a black back buffer and
// presented. The destination is given in the window's client coordinates and
// scaled to the back buffer when the two differ.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/d3d9.h"
#include "platform/dshow/backend/dshow_service.h"
#include "platform/dshow/backend/filters.h"
#include "platform/win32/window.h"

namespace platform::dshow {

// The caller must cast to the wanted interface first: with several bases each interface has its
// own address, and void** keeps no type to correct it later. The reference added here belongs to
// whoever receives the pointer.
template <class I>
static HRESULT hand_out(I* object, void** out) {
  object->AddRef();
  *out = object;
  return S_OK;
}

video_renderer_t::~video_renderer_t() { ReleaseDeviceObjects(); }

// The answer depends on the guise: the VMR9 interfaces are refused to an EVR and the reverse.
// IUnknown goes through IBaseFilter so that it yields one and the same pointer each time, as COM
// identity requires.
HRESULT video_renderer_t::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IBaseFilter) return hand_out(static_cast<IBaseFilter*>(this), out);
  if (!evr_ && iid == IID_IVMRFilterConfig9) return hand_out(static_cast<IVMRFilterConfig9*>(this), out);
  if (!evr_ && iid == IID_IVMRWindowlessControl9)
    return hand_out(static_cast<IVMRWindowlessControl9*>(this), out);
  if (evr_ && iid == IID_IMFGetService) return hand_out(static_cast<IMFGetService*>(this), out);
  return kNoInterface;
}

// The decoder is held without ownership, so it must outlive the connection; passing null ends it
// and frees the texture.
void video_renderer_t::Connect(media_decoder_t* source) {
  source_ = source;
  uploaded_ = false;
  if (!source) ReleaseDeviceObjects();
}

// The texture is in the default pool, which must be empty before a Direct3D 9 device can be reset.
// Clearing uploaded_ makes the next Draw create and fill it again.
void video_renderer_t::ReleaseDeviceObjects() {
  if (texture_) texture_->Release();
  texture_ = nullptr;
  uploaded_ = false;
}

// ---- VMR9 ----

HRESULT video_renderer_t::SetRenderingMode(DWORD mode) {
  // Only the windowless mode draws here; the windowed mode would need a
  // window of the renderer's own.
  return mode == VMR9Mode_Windowless ? S_OK : E_NOTIMPL;
}

// Null outputs are skipped, so a caller may ask for just the values it needs.
HRESULT video_renderer_t::GetNativeVideoSize(LONG* width, LONG* height, LONG* aspect_x, LONG* aspect_y) {
  if (!source_) return VFW_E_NOT_CONNECTED;
  if (width) *width = source_->width();
  if (height) *height = source_->height();
  if (aspect_x) *aspect_x = source_->aspect_x();
  if (aspect_y) *aspect_y = source_->aspect_y();
  return S_OK;
}

// Either rectangle may be null, but not both. A null source selects the whole picture when
// connected; a null destination keeps the earlier one.
HRESULT video_renderer_t::SetVideoPosition(const RECT* source, const RECT* destination) {
  if (!source && !destination) return E_POINTER;
  if (source) {
    if (source->left < 0 || source->top < 0 || source->right <= source->left || source->bottom <= source->top)
      return E_INVALIDARG;
    source_rect_ = *source;
  } else if (source_) {
    source_rect_ = {0, 0, source_->width(), source_->height()};
  }
  if (destination) {
    // An empty destination is accepted; Draw then shows only black.
    if (destination->right < destination->left || destination->bottom < destination->top) return E_INVALIDARG;
    destination_ = *destination;
  }
  position_set_ = true;
  return S_OK;
}

// Null is allowed and makes Draw measure by the back buffer instead of a window.
HRESULT video_renderer_t::SetClippingWindow(HWND window) {
  if (window && !IsWindow(window)) return E_INVALIDARG;
  window_ = window;
  return S_OK;
}

HRESULT video_renderer_t::RepaintVideo(HWND window, HDC) {
  if (window != window_) return E_INVALIDARG;
  return Draw();
}

// ---- EVR ----

HRESULT video_renderer_t::GetService(REFGUID service, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The display control is reached only through this service; QueryInterface does not offer it.
  if (!(service == MR_VIDEO_RENDER_SERVICE)) return kNoInterface;
  if (iid == IID_IMFVideoDisplayControl) return hand_out(static_cast<IMFVideoDisplayControl*>(this), out);
  return kNoInterface;
}

HRESULT video_renderer_t::GetNativeVideoSize(SIZE* video, SIZE* aspect) {
  if (!video && !aspect) return E_POINTER;
  if (!source_) return VFW_E_NOT_CONNECTED;
  if (video) *video = {source_->width(), source_->height()};
  if (aspect) *aspect = {source_->aspect_x(), source_->aspect_y()};
  return S_OK;
}

HRESULT video_renderer_t::SetVideoWindow(HWND window) { return SetClippingWindow(window); }

HRESULT video_renderer_t::SetVideoPosition(const MFVideoNormalizedRect* source, const RECT* destination) {
  // The cast picks the pixel overload, which would be ambiguous with a plain null.
  if (!source) return SetVideoPosition(static_cast<const RECT*>(nullptr), destination);
  // Written as a negated conjunction so that NaN, which fails every comparison, is rejected too.
  if (!(source->left >= 0.0f && source->top >= 0.0f && source->right <= 1.0f && source->bottom <= 1.0f &&
        source->left < source->right && source->top < source->bottom))
    return E_INVALIDARG;
  if (!source_) return VFW_E_NOT_CONNECTED;
  const float w = static_cast<float>(source_->width()), h = static_cast<float>(source_->height());
  // Fractions become pixels, rounded to the nearest: on a picture 1920 wide, 0.25 to 0.75 becomes
  // 480 to 1440. A sliver that rounds to no width or height is refused by the pixel overload.
  const RECT pixels = {static_cast<LONG>(source->left * w + 0.5f), static_cast<LONG>(source->top * h + 0.5f),
                       static_cast<LONG>(source->right * w + 0.5f),
                       static_cast<LONG>(source->bottom * h + 0.5f)};
  return SetVideoPosition(&pixels, destination);
}

HRESULT video_renderer_t::RepaintVideo() { return Draw(); }

// ---- Drawing ----

void video_renderer_t::ShowNewFrame() {
  // Forces a fresh upload. The repaint calls go straight to Draw and reuse the texture already
  // filled.
  uploaded_ = false;
  Draw();
}

bool video_renderer_t::Upload(IDirect3DDevice9* device) {
  const video_frame_t* frame = source_ ? source_->current_frame() : nullptr;
  if (!frame) return false;
  const UINT w = static_cast<UINT>(source_->width()), h = static_cast<UINT>(source_->height());
  // StretchRect needs a source in the default pool, and a default-pool texture must be dynamic to
  // be locked. The X8 format ignores the alpha byte of the BGRA data.
  if (!texture_ && FAILED(device->CreateTexture(w, h, 1, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                                &texture_, nullptr))) {
    texture_ = nullptr;
    return false;
  }
  D3DLOCKED_RECT locked;
  if (FAILED(texture_->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD))) return false;
  const size_t row = size_t{w} * 4;
  // Copied row by row because the texture's pitch may be wider than the picture's packed rows.
  for (UINT y = 0; y < h; ++y)
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t{y} * locked.Pitch, frame->bgra.data() + y * row,
                row);
  texture_->UnlockRect(0);
  uploaded_ = true;
  return true;
}

// Having no device, or one that is lost, counts as success: there is nothing to draw on for now,
// and a later call tries again.
HRESULT video_renderer_t::Draw() {
  IDirect3DDevice9* device = render_device();
  if (!source_) return VFW_E_NOT_CONNECTED;
  if (!device) return S_OK;
  if (device->TestCooperativeLevel() != D3D_OK) {
    // A lost device keeps nothing of the default pool.
    ReleaseDeviceObjects();
    return S_OK;
  }
  if (!uploaded_ && !Upload(device)) return texture_ || !source_->current_frame() ? E_FAIL : S_OK;

  IDirect3DSurface9* back = nullptr;
  // GetBackBuffer adds a reference, released below before the result is examined.
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return E_FAIL;
  D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  RECT client{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
  if (window_) {
    RECT r;
    // A minimised window has an empty client area; keeping the back buffer's size then also keeps
    // zero out of the divisions below.
    if (GetClientRect(window_, &r) && r.right > r.left && r.bottom > r.top) client = r;
  }
  RECT dst = position_set_ ? destination_ : client;
  const int64_t cw = client.right - client.left, ch = client.bottom - client.top;
  // Multiplies before dividing, in 64 bits, to keep precision without overflow: x = 320 in a
  // client 1280 wide lands at 480 on a back buffer 1920 wide.
  auto scale = [](LONG v, int64_t to, int64_t from) { return static_cast<LONG>(int64_t{v} * to / from); };
  dst = {scale(dst.left, desc.Width, cw), scale(dst.top, desc.Height, ch), scale(dst.right, desc.Width, cw),
         scale(dst.bottom, desc.Height, ch)};
  RECT src = position_set_ ? source_rect_ : RECT{0, 0, source_->width(), source_->height()};
  // StretchRect fails on a source beyond the surface, and the caller's rectangle was not checked
  // against the picture's size.
  src.right = std::min<LONG>(src.right, source_->width());
  src.bottom = std::min<LONG>(src.bottom, source_->height());

  // Black must be laid down on each draw, since the picture may not cover the whole buffer and old
  // contents may remain around it.
  HRESULT hr = device->ColorFill(back, nullptr, 0xFF000000u);
  IDirect3DSurface9* level = nullptr;
  if (SUCCEEDED(hr)) hr = texture_->GetSurfaceLevel(0, &level);
  // With an empty rectangle the stretch is skipped and the black buffer is still presented.
  if (SUCCEEDED(hr) && dst.right > dst.left && dst.bottom > dst.top && src.right > src.left &&
      src.bottom > src.top)
    hr = device->StretchRect(level, &src, back, &dst, D3DTEXF_LINEAR);
  if (level) level->Release();
  back->Release();
  if (FAILED(hr)) return hr;
  hr = device->Present(nullptr, nullptr, nullptr, nullptr);
  // A device lost during Present is not reported as an error; the cooperative level test in the
  // next Draw handles it.
  return hr == D3DERR_DEVICELOST ? S_OK : hr;
}

}  // namespace platform::dshow
