// The cursor's device side: the source plane loaded from the chosen image,
// the hardware cursor plane ("HW Cursor") and the software texture ("SW
// Cursor"), and the system pointer.
#include <string>

#include "app/cursor/cursor.h"
#include "app/frame/main_loop.h"
#include "app/hooks/disguise_hooks.h"
#include "app/window/main_window.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_plane.h"
#include "framework/graphics/d3d_texture.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "platform/win32/system_cursor.h"
#include "plib/resource_path.h"

namespace {

// Owned here and null until load_source succeeds. UpdateMouseCursor asks has_source() first, so
// one loaded picture serves every kind and frame of the chosen image until release() drops it.
D3DPlane* source_plane = nullptr;

IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

bool device_exists() { return g_D3DApp != nullptr; }
bool disguise_active() { return DisguiseHooks().active && DisguiseHooks().active(); }
bool windowed_style() { return WindowedStyle != 0; }
bool dialog_box_mode() { return DialogBoxMode != 0; }

// Both calls give screen coordinates, and the right and bottom edges lie outside. A failed query
// counts as outside, which makes UpdateMouseCursor return in windowed style before its clock
// moves.
bool pointer_in_window() {
  POINT p{};
  RECT r{};
  if (!GetCursorPos(&p) || !GetWindowRect(g_MainWindow, &r)) return false;
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A failed read leaves the point at 0, 0 before the conversion. In windowed style a pointer left
// of or above the client area comes out negative, and DrawSoftwareCursor then draws nothing.
POINT pointer() {
  POINT p{};
  GetCursorPos(&p);
  if (WindowedStyle) ScreenToClient(g_MainWindow, &p);
  return p;
}

// Must stay the inverse of pointer(): MoveCursorTowardTarget compares its next reading with the
// position it set here, and takes a difference as the user moving the mouse.
void set_pointer(int x, int y) {
  POINT p{x, y};
  if (WindowedStyle) ClientToScreen(g_MainWindow, &p);
  SetCursorPos(p.x, p.y);
}

bool has_source() { return source_plane != nullptr; }

// The picture folder's own row supplies "bmp\" and the extension.
bool load_source(const char* image_name) {
  const char* path = GetResourcePath(RESOURCE_FOLDER::PICTURE, image_name);
  if (!path) return false;
  D3DPlane* plane = nullptr;
  // UpdateSurface needs a system-memory source in the same format as its target, hence this pool
  // and the A8R8G8B8 that build_hardware also uses.
  const HRESULT hr = LoadD3DPlane(path, &plane, false, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
  if (FAILED(hr)) {
    if (plane) plane->Release();
    return false;
  }
  source_plane = plane;
  return true;
}

LONG width_of(const RECT& r) { return r.right - r.left; }
LONG height_of(const RECT& r) { return r.bottom - r.top; }

// The plane is created at the first cell's size and then reused. That holds because a record has
// one cell size for all its kinds, and UpdateMouseCursor releases everything when the chosen image
// changes.
HRESULT build_hardware(const RECT& source, int hot_x, int hot_y) {
  if (!device() || !source_plane || !source_plane->surface) return E_FAIL;
  HRESULT hr = S_OK;
  if (!CursorSurfacePlane) {
    hr = CreateCursorSurfacePlane(static_cast<UINT>(width_of(source)), static_cast<UINT>(height_of(source)),
                                  D3DFMT_A8R8G8B8);
    if (SUCCEEDED(hr)) hr = SetResourceName(CursorSurfacePlane, "HW Cursor");
    if (FAILED(hr)) return hr;
  }
  const POINT origin{0, 0};
  // Copies one cell unscaled to the plane's corner. With 32 x 32 cells, kind 2 at frame 3 arrives
  // as the rectangle 64, 96 to 96, 128.
  hr = device()->UpdateSurface(source_plane->surface, &source, CursorSurfacePlane->surface, &origin);
  if (SUCCEEDED(hr))
    hr = device()->SetCursorProperties(static_cast<UINT>(hot_x), static_cast<UINT>(hot_y),
                                       CursorSurfacePlane->surface);
  return hr;
}

HRESULT build_software(const RECT& source) {
  if (!device() || !source_plane || !source_plane->surface) return E_FAIL;
  HRESULT hr = S_OK;
  if (!CursorTexture) {
    hr = CreateD3DTexture(&CursorTexture, static_cast<UINT>(width_of(source)),
                          static_cast<UINT>(height_of(source)), 0, D3DFMT_A1R5G5B5, D3DPOOL_MANAGED);
    if (SUCCEEDED(hr)) hr = SetResourceName(CursorTexture, "SW Cursor");
    if (FAILED(hr)) return hr;
  }
  IDirect3DTexture9* texture = CursorTexture->texture2d();
  if (!texture) return E_FAIL;
  IDirect3DSurface9* level = nullptr;
  hr = texture->GetSurfaceLevel(0, &level);
  if (SUCCEEDED(hr)) {
    // The target has 16 bits a pixel with a single alpha bit, so D3DX converts the cell here where
    // UpdateSurface could not; without a filter it is not scaled.
    hr = D3DXLoadSurfaceFromSurface(level, nullptr, nullptr, source_plane->surface, nullptr, &source,
                                    D3DX_FILTER_NONE, 0);
    // GetSurfaceLevel added a reference, which must be given back whether or not the copy
    // succeeded.
    level->Release();
  }
  return hr;
}

bool has_software() { return CursorTexture != nullptr; }

void draw_software(int x, int y) {
  IDirect3DDevice9* d = device();
  if (!d) return;
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  DrawCursorTexture(static_cast<float>(x), static_cast<float>(y), 0.0f);
}

// Clearing each pointer makes has_source() and has_software() report false, so the next update
// loads and builds again, and a repeated call does nothing.
void release() {
  if (CursorTexture) {
    CursorTexture->Release();
    CursorTexture = nullptr;
  }
  if (CursorSurfacePlane) {
    CursorSurfacePlane->Release();
    CursorSurfacePlane = nullptr;
  }
  if (source_plane) {
    source_plane->Release();
    source_plane = nullptr;
  }
}

void show_device_cursor(bool show) {
  if (IDirect3DDevice9* d = device()) d->ShowCursor(show ? TRUE : FALSE);
}

void set_system_cursor(bool arrow) { SetCursor(arrow ? LoadCursorA(nullptr, IDC_ARROW) : nullptr); }

void log_failure(const char* operation, HRESULT hr) { LogD3DError(operation, hr); }

}  // namespace

// CursorBackend starts with null members, so this table has to be stored there before the cursor
// code can reach the device or the pointer.
cursor_backend_t DefaultCursorBackend() {
  cursor_backend_t b{};
  b.device_exists = device_exists;
  b.disguise_active = disguise_active;
  b.windowed_style = windowed_style;
  b.dialog_box_mode = dialog_box_mode;
  b.pointer_in_window = pointer_in_window;
  b.pointer = pointer;
  b.set_pointer = set_pointer;
  b.has_source = has_source;
  b.load_source = load_source;
  b.build_hardware = build_hardware;
  b.build_software = build_software;
  b.has_software = has_software;
  b.draw_software = draw_software;
  b.release = release;
  b.show_device_cursor = show_device_cursor;
  b.set_system_cursor = set_system_cursor;
  b.log_failure = log_failure;
  return b;
}
