// Device creation and end, the swap chain, reset, presentation, the cursor
// and the resource list.
#include "platform/d3d9/backend/device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/d3d9/backend/adapter.h"
#include "platform/d3d9/backend/diagnostics.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/presented_picture.h"
#include "platform/win32/window.h"

namespace platform::d3d9 {
namespace {

// Completes the presentation parameters as Direct3D does (zero sizes take
// the window's client area, an unknown windowed format the desktop's) and
// checks them.
HRESULT complete_presentation(D3DPRESENT_PARAMETERS* p, HWND window, bool recording) {
  // The parameters are edited in place, so a failure can leave them partly filled in. Reset works
  // on a copy for this call, while initialise passes the caller's structure directly.
  if (p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
  if (p->BackBufferCount > 3) return D3DERR_INVALIDCALL;
  if (p->BackBufferCount == 0) p->BackBufferCount = 1;
  if (p->MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
  if (p->Windowed) {
    // Only the missing dimension is filled in: 0x480 in an 800x600 client area becomes 800x480.
    // The minimum of 1 keeps an empty client area from producing a zero-sized buffer.
    if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0) {
      RECT client{};
      if (!window || !GetClientRect(window, &client)) {
        if (!recording) return D3DERR_INVALIDCALL;
        // A recording device can do without a window, so it gets a fixed size where a drawing
        // device would fail.
        client = {0, 0, 1280, 720};
      }
      if (p->BackBufferWidth == 0) p->BackBufferWidth = static_cast<UINT>(std::max<LONG>(client.right, 1));
      if (p->BackBufferHeight == 0) p->BackBufferHeight = static_cast<UINT>(std::max<LONG>(client.bottom, 1));
    }
    if (p->BackBufferFormat == D3DFMT_UNKNOWN) p->BackBufferFormat = D3DFMT_X8R8G8B8;
  } else if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0 || p->BackBufferFormat == D3DFMT_UNKNOWN) {
    // Full screen borrows nothing from the window or the desktop: width, height and format must
    // all be given.
    return D3DERR_INVALIDCALL;
  }
  // Checked after the zero sizes are filled in, so a size taken from the window is bounded too.
  if (p->BackBufferWidth > 8192 || p->BackBufferHeight > 8192) return D3DERR_INVALIDCALL;
  const format_info_t* back = find_format(p->BackBufferFormat);
  if (!back || !back->display) return D3DERR_INVALIDCALL;
  if (p->EnableAutoDepthStencil) {
    const format_info_t* depth = find_format(p->AutoDepthStencilFormat);
    if (!depth || !depth->depth) return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

}  // namespace

namespace {

// Exclusive full screen in the back buffer's mode when the display offers
// that size; otherwise the display's own mode, the picture scaled into it.
void EnterFullScreen(SDL_Window* window, const SDL_DisplayMode& mode) {
  SDL_DisplayMode closest{};
  const int display = SDL_GetWindowDisplayIndex(window);
  // SDL may answer with a larger mode than the one asked for, so the size is compared again:
  // 640x480 answered by 800x600 counts as not offered.
  const bool offered = display >= 0 && SDL_GetClosestDisplayMode(display, &mode, &closest) != nullptr &&
                       closest.w == mode.w && closest.h == mode.h;
  if (offered) {
    // The mode is set first because SDL_WINDOW_FULLSCREEN switches to the window's display mode.
    SDL_SetWindowDisplayMode(window, &mode);
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
  } else {
    // Without a window manager to make it so, the window covers the display
    // itself.
    SDL_Rect bounds{};
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
      SDL_SetWindowPosition(window, bounds.x, bounds.y);
      SDL_SetWindowSize(window, bounds.w, bounds.h);
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
}

}  // namespace

// Scales by the smaller of the two ratios, so the whole picture fits and keeps its shape. A
// 640x480 picture in 1920x1080 takes min(3, 2.25) = 2.25, becoming 1440x1080 with its left edge at
// 240.
RECT FitCentred(const RECT& picture, const RECT& area) {
  const LONG pw = picture.right - picture.left, ph = picture.bottom - picture.top;
  const LONG aw = area.right - area.left, ah = area.bottom - area.top;
  // An empty picture would divide by zero below, and one of equal size needs no scaling; both take
  // the whole area.
  if (pw <= 0 || ph <= 0 || (pw == aw && ph == ah)) return area;
  const double scale = std::min(static_cast<double>(aw) / pw, static_cast<double>(ah) / ph);
  const auto w = static_cast<LONG>(pw * scale), h = static_cast<LONG>(ph * scale);
  const LONG left = area.left + (aw - w) / 2, top = area.top + (ah - h) / 2;
  return {left, top, left + w, top + h};
}

HRESULT device_t::create(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, HWND window, DWORD behavior,
                         D3DPRESENT_PARAMETERS* presentation, bool recording, IDirect3DDevice9** out) {
  *out = nullptr;
  device_t* device = new device_t();
  HRESULT hr = device->initialise(direct3d, adapter, type, window, behavior, presentation, recording);
  if (FAILED(hr)) {
    // The device may be only half built here, so its destructor has to cope with members that
    // initialise never reached.
    device->Release();
    return hr;
  }
  *out = device;
  return D3D_OK;
}

HRESULT device_t::initialise(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, HWND window, DWORD behavior,
                             D3DPRESENT_PARAMETERS* presentation, bool recording) {
  direct3d_ = direct3d;
  // The reference is taken before the first early return, so the destructor's Release balances it
  // on failure as well.
  direct3d_->AddRef();
  // The window named in the presentation parameters wins for drawing, while creation_ keeps the
  // one passed to the call.
  window_ = presentation->hDeviceWindow ? presentation->hDeviceWindow : window;
  creation_ = {adapter, type, window, behavior};
  fill_caps(&caps_, type, adapter);
  if (!recording && !platform::win32::SdlWindow(window_)) return D3DERR_INVALIDCALL;
  if (!(behavior & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                    D3DCREATE_MIXED_VERTEXPROCESSING)))
    return D3DERR_INVALIDCALL;
  HRESULT hr = complete_presentation(presentation, window_, recording);
  if (FAILED(hr)) return hr;
  // Copied only after completion, so the stored sizes and format are the filled-in ones.
  presentation_ = *presentation;
  software_vp_ = (behavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
  if (recording) {
    recording_log_ = true;
  } else {
    std::string error;
    gl_ = gl_renderer_t::create(platform::win32::SdlWindow(window_), &error);
    if (!gl_) {
      diagnostic("d3d9: CreateDevice: %s", error.c_str());
      return D3DERR_NOTAVAILABLE;
    }
    if (!presentation_.Windowed) {
      SDL_DisplayMode mode{SDL_PIXELFORMAT_RGB888, static_cast<int>(presentation_.BackBufferWidth),
                           static_cast<int>(presentation_.BackBufferHeight),
                           static_cast<int>(presentation_.FullScreen_RefreshRateInHz), nullptr};
      EnterFullScreen(platform::win32::SdlWindow(window_), mode);
    }
  }
  // The defaults come before the swap chain, because make_swap_chain stores the target, viewport
  // and scissor in the same state_.
  reset_state_values(&state_, presentation_.EnableAutoDepthStencil != 0);
  // Needs a renderer, so a recording device never sets it.
  listing_ = frame_reuse_default() && gl_ != nullptr;
  return make_swap_chain(presentation_);
}

// Expects back_buffer_ and auto_depth_ to have been released, as it overwrites them without a
// Release. The formats must have passed complete_presentation, because the find_format results are
// dereferenced unchecked.
HRESULT device_t::make_swap_chain(const D3DPRESENT_PARAMETERS& p) {
  D3DSURFACE_DESC desc{};
  desc.Format = p.BackBufferFormat;
  desc.Type = D3DRTYPE_SURFACE;
  desc.Usage = D3DUSAGE_RENDERTARGET;
  desc.Pool = D3DPOOL_DEFAULT;
  desc.Width = p.BackBufferWidth;
  desc.Height = p.BackBufferHeight;
  back_buffer_ = new surface_t(this, surface_kind_t::back_buffer, desc, *find_format(desc.Format),
                               (p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0);
  // The binding takes its own reference beside the one back_buffer_ holds, and sets the viewport
  // and scissor to the whole buffer.
  set_render_target_internal(back_buffer_);
  if (p.EnableAutoDepthStencil) {
    // The description is reused, so the depth surface has the back buffer's size and pool.
    desc.Format = p.AutoDepthStencilFormat;
    desc.Usage = D3DUSAGE_DEPTHSTENCIL;
    auto_depth_ = new surface_t(this, surface_kind_t::auto_depth, desc, *find_format(desc.Format), false);
    set_depth_stencil_internal(auto_depth_);
  }
  // A new back buffer starts black.
  if (gl_)
    gl_->fill(back_buffer_->gl_image(), back_buffer_->info(),
              {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)}, 0xFF000000u);
  dirty_ = kDirtyAll;
  return D3D_OK;
}

// Order matters: held frames and batched draws are dealt with while the renderer exists, bindings
// are released next, and the remaining resources let go of their GL objects before gl_ is
// destroyed.
device_t::~device_t() {
  drop_frames();
  delete_capture_keeps();
  flush_batch();
  reset_bindings_and_state();
  if (back_buffer_) back_buffer_->Release();
  if (auto_depth_) auto_depth_->Release();
  back_buffer_ = auto_depth_ = nullptr;
  // Objects the game still holds outlive the device: they lose their GL
  // objects and their device.
  while (resources_) {
    resource_node_t* node = resources_;
    // Called while the node still has its device_. Unlinking the head on each turn is what ends
    // the loop.
    node->on_device_gone();
    unlink(node);
    node->device_ = nullptr;
  }
  if (cursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor_));
  gl_.reset();
  if (direct3d_) direct3d_->Release();
}

// Inserts at the head in constant time. The list takes no reference, so a resource must be
// unlinked before it is destroyed.
void device_t::link(resource_node_t* node) {
  node->prev_ = nullptr;
  node->next_ = resources_;
  if (resources_) resources_->prev_ = node;
  resources_ = node;
}

// A node outside the list has no neighbours and is not the head, so nothing changes. Clearing its
// pointers afterwards makes a second unlink harmless in the same way.
void device_t::unlink(resource_node_t* node) {
  if (node->prev_)
    node->prev_->next_ = node->next_;
  else if (resources_ == node)
    resources_ = node->next_;
  if (node->next_) node->next_->prev_ = node->prev_;
  node->prev_ = node->next_ = nullptr;
}

// Leaves out the back buffer and the automatic depth surface, which Reset releases itself; what
// remains is held by others and earns the warning there.
UINT device_t::default_pool_count() const {
  UINT count = 0;
  for (const resource_node_t* node = resources_; node; node = node->next_) {
    if (node->pool() != D3DPOOL_DEFAULT) continue;
    if (auto* surface = dynamic_cast<const surface_t*>(node);
        surface &&
        (surface->kind() == surface_kind_t::back_buffer || surface->kind() == surface_kind_t::auto_depth))
      continue;
    ++count;
  }
  return count;
}

// Releases the bound objects and clears their slots, but leaves the plain render state values;
// Reset restores those afterwards with reset_state_values. The destructor uses it too, which is
// why it must work on slots that were never filled.
void device_t::reset_bindings_and_state() {
  for (DWORD i = 0; i < D3D_MAX_SAMPLERS; ++i) {
    if (state_.textures[i]) state_.textures[i]->Release();
    state_.textures[i] = nullptr;
    // Kept in step with state_.textures, so that no pointer to a released texture stays behind.
    texture_cores_[i] = nullptr;
  }
  for (auto& stream : state_.streams) {
    if (stream.buffer) stream.buffer->Release();
    stream = {};
  }
  if (state_.indices) state_.indices->Release();
  state_.indices = nullptr;
  if (state_.declaration) state_.declaration->Release();
  state_.declaration = nullptr;
  if (state_.vertex_shader) state_.vertex_shader->Release();
  state_.vertex_shader = nullptr;
  if (state_.pixel_shader) state_.pixel_shader->Release();
  state_.pixel_shader = nullptr;
  set_render_target_internal(nullptr);
  set_depth_stencil_internal(nullptr);
  layout_valid_ = false;
}

void device_t::set_render_target_internal(surface_t* surface) {
  // The new surface is referenced before the old one is released. When both are the same surface,
  // the reverse order could destroy it in between.
  if (surface) surface->AddRef();
  if (state_.render_target) state_.render_target->Release();
  state_.render_target = surface;
  if (surface) {
    // Setting a render target resets the viewport and the scissor rectangle
    // to the whole target.
    const D3DSURFACE_DESC& d = surface->desc();
    state_.viewport = {0, 0, d.Width, d.Height, 0.0f, 1.0f};
    state_.scissor = {0, 0, static_cast<LONG>(d.Width), static_cast<LONG>(d.Height)};
    // Drawing into a level of such a texture leaves its generated smaller levels out of date. A
    // surface that belongs to no texture has no container.
    if (surface->container() && (surface->container()->usage() & D3DUSAGE_AUTOGENMIPMAP))
      surface->container()->note_mipmaps_stale();
  }
  dirty_ |= kDirtyTargets | kDirtyViewport | kDirtyScissor | kDirtyUniforms;
}

// Takes the new reference first, as for the render target, but leaves the viewport and scissor
// alone.
void device_t::set_depth_stencil_internal(surface_t* surface) {
  if (surface) surface->AddRef();
  if (state_.depth_stencil) state_.depth_stencil->Release();
  state_.depth_stencil = surface;
  dirty_ |= kDirtyTargets | kDirtyDepth | kDirtyStencil;
}

void device_t::log_error(const char* call, HRESULT hr) const {
  diagnostic("d3d9: %s: %s", call, DXGetErrorStringA(hr));
}

// With a count of 2, TestCooperativeLevel answers "lost" twice and then "not reset" until Reset
// succeeds. A count of zero or less goes straight to "not reset".
void device_t::simulate_lost(int lost_polls) {
  drop_frames();
  lost_polls_ = std::max(lost_polls, 0);
  needs_reset_ = true;
}

HRESULT device_t::TestCooperativeLevel() {
  // Polling is what ends the lost state: each call uses up one count, and Reset refuses while any
  // are left.
  if (lost_polls_ > 0) {
    --lost_polls_;
    return D3DERR_DEVICELOST;
  }
  return needs_reset_ ? D3DERR_DEVICENOTRESET : D3D_OK;
}

// A fixed 512 MiB, 536,870,912 bytes, whatever has been allocated.
UINT device_t::GetAvailableTextureMem() { return 512u << 20; }

HRESULT device_t::EvictManagedResources() {
  content_changing();
  // Batched draws are made before the resources they may use are evicted.
  flush_batch();
  for (resource_node_t* node = resources_; node; node = node->next_) node->on_evict();
  dirty_ |= kDirtyTextures;
  return D3D_OK;
}

HRESULT device_t::GetDirect3D(IDirect3D9** direct3d) {
  if (!direct3d) return D3DERR_INVALIDCALL;
  *direct3d = direct3d_;
  // The caller receives a reference of its own and must release it.
  direct3d_->AddRef();
  return D3D_OK;
}

HRESULT device_t::GetDeviceCaps(D3DCAPS9* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = caps_;
  return D3D_OK;
}

HRESULT device_t::GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) {
  if (swap_chain != 0 || !mode) return D3DERR_INVALIDCALL;
  // A windowed device reports the desktop's mode; a full-screen one reports what was asked for,
  // with the alpha format given as X8R8G8B8 because a display mode has no alpha.
  if (presentation_.Windowed) {
    desktop_mode(mode);
  } else {
    *mode = {
        presentation_.BackBufferWidth, presentation_.BackBufferHeight,
        presentation_.FullScreen_RefreshRateInHz,
        presentation_.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8 : presentation_.BackBufferFormat};
  }
  return D3D_OK;
}

HRESULT device_t::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) {
  if (!parameters) return D3DERR_INVALIDCALL;
  *parameters = creation_;
  return D3D_OK;
}

HRESULT device_t::SetCursorProperties(UINT hot_spot_x, UINT hot_spot_y, IDirect3DSurface9* image) {
  if (!image) return D3DERR_INVALIDCALL;
  surface_t* surface = static_cast<surface_t*>(image);
  const D3DSURFACE_DESC& d = surface->desc();
  // The hot spot must lie inside the image: a 32-pixel-wide cursor accepts 0 to 31.
  if (d.Format != D3DFMT_A8R8G8B8 || d.Width > 256 || d.Height > 256 || hot_spot_x >= d.Width ||
      hot_spot_y >= d.Height)
    return D3DERR_INVALIDCALL;
  // A recording device checks the arguments like any other but has no cursor to make.
  if (!gl_) return D3D_OK;
  // Reading a GL surface must find this frame's draws made; a CPU copy's
  // pixels are already what they are, and a cursor is no part of the frame.
  if (!surface->cpu_backed()) content_changing();
  // Rows are packed at Width * 4 bytes, the pitch given to both the GL read and SDL.
  std::vector<uint8_t> pixels(size_t{d.Width} * d.Height * 4);
  if (surface->cpu_backed()) {
    std::memcpy(pixels.data(), surface->pixels(), pixels.size());
  } else if (!gl_->read(surface->gl_image(), surface->info(),
                        {0, 0, static_cast<LONG>(d.Width), static_cast<LONG>(d.Height)}, pixels.data(),
                        d.Width * 4)) {
    return D3DERR_INVALIDCALL;
  }
  // The SDL surface borrows this memory instead of copying it, so pixels must outlive it. The
  // cursor keeps its own copy, which is why the surface can be freed at once.
  SDL_Surface* sdl =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), static_cast<int>(d.Width), static_cast<int>(d.Height),
                                         32, static_cast<int>(d.Width * 4), SDL_PIXELFORMAT_ARGB8888);
  if (!sdl) return D3DERR_INVALIDCALL;
  SDL_Cursor* cursor = SDL_CreateColorCursor(sdl, static_cast<int>(hot_spot_x), static_cast<int>(hot_spot_y));
  SDL_FreeSurface(sdl);
  if (!cursor) return D3DERR_INVALIDCALL;
  // The new cursor is made active before the old one is freed, so SDL is not left using a freed
  // cursor. While hidden, it is only stored for ShowCursor.
  if (cursor_shown_) SDL_SetCursor(cursor);
  if (cursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor_));
  cursor_ = cursor;
  return D3D_OK;
}

void device_t::SetCursorPosition(int, int, DWORD) {
  // The system places the cursor of a windowed device; nothing to move.
}

BOOL device_t::ShowCursor(BOOL show) {
  const BOOL previous = cursor_shown_;
  cursor_shown_ = show ? TRUE : FALSE;
  // Hiding brings back the system's default cursor rather than showing none. The flag is stored
  // even without an image, and SetCursorProperties reads it later.
  if (gl_ && cursor_ && previous != cursor_shown_)
    SDL_SetCursor(cursor_shown_ ? static_cast<SDL_Cursor*>(cursor_) : SDL_GetDefaultCursor());
  return previous;
}

HRESULT device_t::Reset(D3DPRESENT_PARAMETERS* presentation) {
  record(call_t::reset);
  if (!presentation) return D3DERR_INVALIDCALL;
  // A lost device must first be polled until its count runs out.
  if (lost_polls_ > 0) return D3DERR_DEVICELOST;
  // Work on a copy leaves the caller's structure and the current swap chain as they were when the
  // check fails.
  D3DPRESENT_PARAMETERS p = *presentation;
  HRESULT hr = complete_presentation(&p, p.hDeviceWindow ? p.hDeviceWindow : window_, recording());
  if (FAILED(hr)) return hr;
  *presentation = p;
  // Nothing drawn before is kept: the next frames start afresh.
  drop_frames();
  // Batched draws refer to the current bindings and surfaces, so they go out before those are
  // released.
  flush_batch();
  if (UINT alive = default_pool_count())
    diagnostic("d3d9: Reset with %u default-pool resources alive; their contents are lost", alive);
  // A reset in the middle of a scene ends it, so the next BeginScene is accepted.
  in_scene_ = false;
  // The bindings hold references to the back buffer and depth surface beside the device's own, and
  // both sets must go before the surfaces can.
  reset_bindings_and_state();
  if (back_buffer_) back_buffer_->Release();
  if (auto_depth_) auto_depth_->Release();
  back_buffer_ = auto_depth_ = nullptr;
  for (resource_node_t* node = resources_; node; node = node->next_) node->on_reset();
  // Changed only when a window is given; otherwise the device keeps drawing to the one it has.
  if (p.hDeviceWindow) window_ = p.hDeviceWindow;
  if (gl_) {
    SDL_Window* window = platform::win32::SdlWindow(window_);
    if (window) {
      if (p.Windowed) {
        SDL_SetWindowFullscreen(window, 0);
      } else {
        SDL_DisplayMode mode{SDL_PIXELFORMAT_RGB888, static_cast<int>(p.BackBufferWidth),
                             static_cast<int>(p.BackBufferHeight),
                             static_cast<int>(p.FullScreen_RefreshRateInHz), nullptr};
        EnterFullScreen(window, mode);
      }
    }
    gl_->invalidate();
  }
  presentation_ = p;
  // Same order as in initialise: the defaults first, then the swap chain, which adds its target
  // and viewport to them.
  reset_state_values(&state_, p.EnableAutoDepthStencil != 0);
  ++vs_version_;
  ++ps_version_;
  hr = make_swap_chain(presentation_);
  needs_reset_ = false;
  return hr;
}

HRESULT device_t::Present(const RECT* source, const RECT* destination, HWND override_window, const RGNDATA*) {
  record(call_t::present);
  // A frame the same as the one before is not drawn: its picture is in the
  // back buffer already. Otherwise what was held back is drawn now.
  struct next_frame_t {
    // The destructor reports the frame on every return path, so a failed Present still ends the
    // frame, with shown left false. frame_presenting runs as the object is built, before any of
    // the checks below.
    device_t* device;
    bool reused;
    bool shown = false;
    ~next_frame_t() { device->frame_presented(reused, shown); }
  } next{this, frame_presenting()};
  // A device that is only waiting for Reset also answers "lost" here; TestCooperativeLevel tells
  // the two apart.
  if (lost_polls_ > 0 || needs_reset_) return D3DERR_DEVICELOST;
  if (!back_buffer_) return D3DERR_INVALIDCALL;
  RECT src;
  if (!back_buffer_->clip_rect(source, &src)) return D3DERR_INVALIDCALL;
  // A recording device stops here, after the same argument checks as a drawing one.
  if (!gl_) return D3D_OK;
  HWND window = override_window ? override_window : window_;
  RECT dst;
  if (destination) {
    // An explicit rectangle is taken as given: it is not fitted to the surface, and the mouse
    // mapping is left as it was.
    dst = *destination;
  } else if (!GetClientRect(window, &dst)) {
    return D3DERR_INVALIDCALL;
  } else if (!presentation_.Windowed) {
    // A full screen that the display could not give the back buffer's size
    // shows the picture scaled to fit, centred between black bars; the
    // mouse is then told in the picture's pixels. The surface's own size
    // counts: the window's may lag behind a change the display made.
    int surface_width = 0, surface_height = 0;
    if (SDL_Window* sdl = platform::win32::SdlWindow(window))
      SDL_GL_GetDrawableSize(sdl, &surface_width, &surface_height);
    // If the drawable size is unknown, the client rectangle found above is used instead.
    if (surface_width > 0 && surface_height > 0) dst = {0, 0, surface_width, surface_height};
    dst = FitCentred(src, dst);
    platform::win32::SetPresentedPicture(window, dst, src.right - src.left, src.bottom - src.top);
  } else {
    platform::win32::SetPresentedPicture(window, dst, dst.right - dst.left, dst.bottom - dst.top);
  }
  // A captioned window with a menu shows the bar as a strip above the client
  // area; in full screen the bar slides in over the picture.
  const int client_top = platform::win32::ClientTopInWindow(window);
  // Turns client coordinates into window coordinates: below a 20-pixel strip, rows 0 to 600 become
  // 20 to 620.
  dst.top += client_top;
  dst.bottom += client_top;
  // The back buffer must hold all batched draws before it is copied or compared with what the
  // window shows.
  flush_batch();
  const gl_renderer_t::overlay_t* overlay = nullptr;
  // Lives on the stack, so the pointer to it is good only for the present calls below; the pixels
  // and rectangles belong to the device.
  gl_renderer_t::overlay_t bar;
  // The bar is painted again only when a menu, the bar's state or the
  // window's size changed.
  int window_width = 0, window_height = 0;
  if (SDL_Window* sdl = platform::win32::SdlWindow(window))
    SDL_GetWindowSize(sdl, &window_width, &window_height);
  const uint32_t menu_version = platform::win32::MenuBarVersion();
  if (!menu_cached_ || menu_window_ != window || menu_version != menu_version_ ||
      window_width != menu_window_width_ || window_height != menu_window_height_) {
    // The key is stored whether or not there is a bar, so a window without one is not asked again
    // each frame.
    menu_cached_ = true;
    menu_window_ = window;
    menu_version_ = menu_version;
    menu_window_width_ = window_width;
    menu_window_height_ = window_height;
    menu_shown_ = platform::win32::RenderMenuBar(window, &menu_picture_);
    menu_rects_.clear();
    if (menu_shown_) {
      const platform::win32::menu_layout_t layout = platform::win32::MenuBarLayout(window);
      // The first rectangle is the bar's own strip; one for each open popup follows.
      menu_rects_.push_back(RECT{0, 0, menu_picture_.width, platform::win32::MenuBarHitHeight(window)});
      for (const auto& popup : layout.popups) menu_rects_.push_back(popup.frame);
      // A new picture every time it is painted: the presenter uploads it again.
      menu_picture_.version = ++menu_uploads_;
    }
  }
  if (menu_shown_) {
    bar.pixels = menu_picture_.pixels.data();
    bar.width = menu_picture_.width;
    bar.height = menu_picture_.height;
    bar.version = menu_picture_.version;
    bar.rects = menu_rects_.data();
    bar.rect_count = static_cast<int>(menu_rects_.size());
    overlay = &bar;
  }
  // A kept picture the window still shows (same place, same bar, nothing
  // exposed since) needs no copy and no swap: the frame is only held to the
  // display's refresh.
  const uint32_t exposures = platform::win32::SdlWindow(window) ? window->exposures : 0;
  const bool window_shows_before =
      window_current_ && window == shown_window_ && exposures == shown_exposures_ &&
      std::memcmp(&src, &shown_src_, sizeof src) == 0 && std::memcmp(&dst, &shown_dst_, sizeof dst) == 0 &&
      menu_shown_ == shown_menu_ && (!menu_shown_ || bar.version == shown_menu_version_);
  // Set before the three endings below, so each of them counts as a shown frame.
  next.shown = true;
  // The shown_ fields need no update on this path or the next, because the test has just found
  // them equal to the current values.
  if (next.reused && window_shows_before) {
    gl_->hold_frame();
    ++presents_left_out_;
    return D3D_OK;
  }
  // A frame drawn in part over the picture the window shows updates only
  // that part of the window, where the window system can.
  const bool unscaled =
      src.right - src.left == dst.right - dst.left && src.bottom - src.top == dst.bottom - dst.top;
  // damage_clip_ is in back buffer pixels, so it fits the window by a plain shift only when
  // nothing is scaled.
  if (drew_in_part_ && window_shows_before && unscaled && gl_->can_present_part()) {
    gl_->present_part(back_buffer_->gl_image(), src, dst, damage_clip_, overlay);
    ++presents_in_part_;
    return D3D_OK;
  }
  gl_->present(back_buffer_->gl_image(), src, dst, presentation_.PresentationInterval, overlay);
  // Without an SDL window nothing counts as shown, and the next frame takes the full path again.
  window_current_ = platform::win32::SdlWindow(window) != nullptr;
  shown_window_ = window;
  shown_exposures_ = exposures;
  shown_src_ = src;
  shown_dst_ = dst;
  shown_menu_ = menu_shown_;
  // Without a bar this value means nothing, and the comparison above skips it when no menu is
  // shown.
  shown_menu_version_ = bar.version;
  return D3D_OK;
}

HRESULT device_t::GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type,
                                IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // There is one swap chain with one reachable back buffer, whatever BackBufferCount asked for, so
  // both indexes must be 0.
  if (swap_chain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO || !back_buffer_)
    return D3DERR_INVALIDCALL;
  back_buffer_->AddRef();
  *surface = back_buffer_;
  return D3D_OK;
}

HRESULT device_t::SetDialogBoxMode(BOOL enable) {
  dialog_box_mode_ = enable ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT device_t::BeginScene() {
  record(call_t::begin_scene);
  // The call is passed on before it is checked, so rejected calls go through frame_call too. The
  // result is named so that it lasts until the function returns.
  const gl_hold_t held = frame_call(frame_op_t::begin_scene);
  // Scenes do not nest: a second BeginScene fails and leaves the first one open.
  if (in_scene_) return D3DERR_INVALIDCALL;
  in_scene_ = true;
  return D3D_OK;
}

HRESULT device_t::EndScene() {
  record(call_t::end_scene);
  const gl_hold_t held = frame_call(frame_op_t::end_scene);
  if (!in_scene_) return D3DERR_INVALIDCALL;
  in_scene_ = false;
  if (gl_) gl_->end_scene();
  return D3D_OK;
}

HRESULT device_t::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  record(call_t::set_render_target, index, surface != nullptr);
  const gl_hold_t held = frame_call(frame_op_t::set_render_target, index, surface);
  // Clearing a slot the device lacks is accepted up to index 3. If the capabilities allow one
  // target, index 1 with null succeeds, index 1 with a surface fails, and index 4 fails either
  // way.
  if (index >= caps_.NumSimultaneousRTs) return index < 4 && !surface ? D3D_OK : D3DERR_INVALIDCALL;
  if (!surface) return D3DERR_INVALIDCALL;
  surface_t* s = static_cast<surface_t*>(surface);
  if (!(s->desc().Usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
  // Earlier batched draws belong to the old target and must reach it before the switch.
  flush_batch();
  set_render_target_internal(s);
  return D3D_OK;
}

HRESULT device_t::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (index >= 4) return D3DERR_INVALIDCALL;
  // A slot that could exist but is empty gives "not found", while an index of 4 or more is an
  // invalid call.
  if (index != 0 || !state_.render_target) return D3DERR_NOTFOUND;
  state_.render_target->AddRef();
  *surface = state_.render_target;
  return D3D_OK;
}

HRESULT device_t::SetDepthStencilSurface(IDirect3DSurface9* surface) {
  record(call_t::set_depth_stencil_surface, surface != nullptr);
  const gl_hold_t held = frame_call(frame_op_t::set_depth_stencil_surface, surface);
  surface_t* s = static_cast<surface_t*>(surface);
  if (s && !(s->desc().Usage & D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
  // Setting the same surface again costs no flush. SetRenderTarget has no such shortcut, because
  // setting even the same target resets the viewport and scissor.
  if (s == state_.depth_stencil) return D3D_OK;
  flush_batch();
  set_depth_stencil_internal(s);
  return D3D_OK;
}

HRESULT device_t::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = state_.depth_stencil;
  // The caller's pointer has already been set to null at this point.
  if (!state_.depth_stencil) return D3DERR_NOTFOUND;
  state_.depth_stencil->AddRef();
  return D3D_OK;
}

HRESULT device_t::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) {
  record(call_t::clear, flags, color, count);
  const gl_hold_t held =
      frame_call(frame_op_t::clear, count, frame_blob_t{count > 0 ? rects : nullptr, sizeof(D3DRECT) * count},
                 flags, color, z, stencil);
  if ((count > 0 && !rects) || !(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
    return D3DERR_INVALIDCALL;
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !state_.depth_stencil) return D3DERR_INVALIDCALL;
  // The line before has ensured that a depth surface exists, so it can be dereferenced here.
  if ((flags & D3DCLEAR_STENCIL) && !state_.depth_stencil->info().stencil) return D3DERR_INVALIDCALL;
  surface_t* target = state_.render_target;
  if (!target) return D3DERR_INVALIDCALL;
  // The viewport bounds a clear, and the scissor rectangle when it is on.
  const D3DVIEWPORT9& v = state_.viewport;
  RECT area{static_cast<LONG>(v.X), static_cast<LONG>(v.Y), static_cast<LONG>(v.X + v.Width),
            static_cast<LONG>(v.Y + v.Height)};
  // The result can be inside out: a viewport of 0 to 640 with a scissor of 700 to 800 gives left
  // 700 and right 640. clear_area drops such rectangles.
  if (state_.render[D3DRS_SCISSORTESTENABLE]) {
    area.left = std::max(area.left, state_.scissor.left);
    area.top = std::max(area.top, state_.scissor.top);
    area.right = std::min(area.right, state_.scissor.right);
    area.bottom = std::min(area.bottom, state_.scissor.bottom);
  }
  // A clear of all of an 8-bit colour target leaves one known colour, which
  // the presenter can show without copying.
  const D3DFORMAT target_format = target->info().format;
  const bool plain_target = target_format == D3DFMT_A8R8G8B8 || target_format == D3DFMT_X8R8G8B8;
  const D3DSURFACE_DESC& target_desc = target->desc();
  auto clear_area = [&](RECT r) {
    // A frame drawn in part clears only within its damage.
    if (clipping_ && target == back_buffer_)
      r = {std::max(r.left, damage_clip_.left), std::max(r.top, damage_clip_.top),
           std::min(r.right, damage_clip_.right), std::min(r.bottom, damage_clip_.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (gl_) {
      // Judged after the damage clip, so a frame drawn in part claims a whole clear only if its
      // damage covers the target.
      const bool whole = plain_target && r.left <= 0 && r.top <= 0 &&
                         r.right >= static_cast<LONG>(target_desc.Width) &&
                         r.bottom >= static_cast<LONG>(target_desc.Height);
      gl_->clear(state_, draw_inputs((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0), flags, color, z,
                 stencil, r, whole, target_format == D3DFMT_X8R8G8B8);
    } else if ((flags & D3DCLEAR_TARGET) && target->cpu_backed()) {
      // One row filled pixel by pixel, the others copied from it.
      uint8_t pixel[16];
      const size_t size = encode_color(target->info(), color, pixel);
      // In a 4-byte format, columns 10 to 20 make row_bytes 40. Rows are stepped by pitch, which
      // may differ from the bytes filled.
      const size_t pitch = target->pitch(), row_bytes = static_cast<size_t>(r.right - r.left) * size;
      uint8_t* first =
          target->pixels() + static_cast<size_t>(r.top) * pitch + static_cast<size_t>(r.left) * size;
      for (size_t x = 0; x < row_bytes; x += size) std::memcpy(first + x, pixel, size);
      for (LONG y = r.top + 1; y < r.bottom; ++y)
        std::memcpy(first + static_cast<size_t>(y - r.top) * pitch, first, row_bytes);
    }
  };
  // Receives the area before the damage clip, which clear_area applies later.
  note_frame_clear(count, flags, area);
  if (count == 0) {
    clear_area(area);
  } else {
    for (DWORD i = 0; i < count; ++i) {
      // Each rectangle is cut to the viewport and scissor area, so one that lies outside clears
      // nothing and the call still succeeds.
      RECT r{std::max(area.left, rects[i].x1), std::max(area.top, rects[i].y1),
             std::min(area.right, rects[i].x2), std::min(area.bottom, rects[i].y2)};
      clear_area(r);
    }
  }
  return D3D_OK;
}

}  // namespace platform::d3d9
