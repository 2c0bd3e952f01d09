// The program's one owner of the Direct3D interface and device: creation from
// the presentation parameters the settings prepared, reset with the release and
// rebuild of every default-pool resource, present, and the small cache of
// viewport, camera and transforms the 3-D code reads back.
#pragma once

#include <vector>

#include "platform/base/win_rect.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"
#include "plib/critical_section.h"

// Capability flag bits of the application object.
constexpr DWORD kD3DCapsFullscreenX8R8G8B8 = 1u << 0;
constexpr DWORD kD3DCapsWindowedDesktop = 1u << 1;

struct D3DApplication {
  IDirect3D9* direct3d;
  IDirect3DDevice9* device;
  UINT adapter;
  D3DPRESENT_PARAMETERS presentation;
  D3DDEVTYPE device_type;
  DWORD capability_flags;
  D3DCAPS9 caps;
  D3DADAPTER_IDENTIFIER9 identifier;
  // Inputs of the last D3D_SetPerspective.
  float field_of_view, aspect_ratio, near_plane, far_plane;
  // Arguments of the last D3D_SetLookAt.
  D3DXVECTOR3 eye, target, up;
  D3DXMATRIX world, view, projection;
  D3DVIEWPORT9 viewport;
  // Derived by D3D_UpdateViewMatrices.
  D3DXVECTOR3 view_direction;
  float pixel_scale;
  D3DXMATRIX viewport_matrix, view_projection, screen_matrix, screen_matrix_inverse;
  // &screen_matrix_inverse, or null when the screen matrix is singular.
  D3DXMATRIX* screen_inverse;
  // The window the device presents into (the start-up code sets it before
  // D3DApp::SetDevice; a device window in the presentation wins).
  HWND main_window;

  // Fills caps, capability flags, adapter and device type.
  HRESULT CheckDevice(UINT adapter_ordinal, D3DDEVTYPE type);
  // Resets the device with new parameters, or the current ones when null.
  HRESULT Reset(const D3DPRESENT_PARAMETERS* parameters);
  HRESULT Present();
  void LogDisplayMode();
};

// The application object and the device creation.
struct D3DApp : D3DApplication {
  HRESULT SetDevice(UINT adapter_ordinal, D3DDEVTYPE type);
};

// The one application object; null before CreateD3DApplication and after a
// failed one.
extern D3DApp* g_D3DApp;

// The parameters the settings code fills before the device is created or reset.
extern D3DPRESENT_PARAMETERS PresentParameters;
// The initial values of PresentParameters (1280 x 720, windowed, D16 depth).
D3DPRESENT_PARAMETERS DefaultPresentParameters();

// The z of every screen-space quad built by D3D_ColorFill and the texture
// drawing; callers that need another depth set it, draw, and put it back.
extern float ScreenDepth;

// Guards the resource lists (textures, planes, surfaces, effects, the decoded
// image cache), the device reset and the teardown. Main thread only.
critical_section_t& D3DResourceLock();

// Reset handlers: called with (false, false, context) before and (true,
// succeeded, context) after every reset that reaches the device.
using device_reset_handler_t = void (*)(bool after, bool succeeded, void* context);
void AddDeviceResetHandler(device_reset_handler_t handler, void* context);
// Unlinks the first equal pair: 1, or 0 when there is none.
int RemoveDeviceResetHandler(device_reset_handler_t handler, void* context);

// A kind of device resource (textures, planes, surfaces, effects, X-file
// objects, the decoded image cache) as the device owner sees it. Each kind
// registers itself when its code is linked in, so this code names none of them;
// a null entry is skipped.
struct device_resource_kind_t {
  int release_rank;       // lost before a reset and released at teardown in ascending rank
  int restore_rank;       // made again after a reset in ascending rank
  void (*lost)();         // before a reset: give up what lives in the default pool
  HRESULT (*restore)();   // after a successful reset; a failure stops the kinds after it
  void (*release_all)();  // teardown: drop every record until none is left
};
// The order of the kinds around a reset and at teardown, in one place.
namespace device_resource_rank {
constexpr int kObjects = 1, kEffects = 2, kSurfaces = 3, kPlanes = 4, kSpriteTextures = 5, kTextures = 6,
              kImageCache = 7;
constexpr int kRestoreEffects = 1, kRestoreTextures = 2, kRestorePlanes = 3, kRestoreSurfaces = 4;
}  // namespace device_resource_rank
// Adds a kind; returns true so a file can register from a static initialiser.
bool RegisterDeviceResourceKind(const device_resource_kind_t& kind);

// Drops references of the first record of a list until it is destroyed (and
// thereby leaves the list), whatever references others still hold.
template <typename Record>
void DropAllRecords(std::vector<Record*>& list) {
  while (!list.empty()) {
    Record* record = list.front();
    while (record->Release() != 0) {
    }
  }
}

// Releases an existing object, then makes a new one with the Direct3D
// interface. False (and no object) when Direct3DCreate9 fails.
bool CreateD3DApplication();
// The teardown: every registered resource kind in rank order (objects,
// effects, surfaces, planes, textures, the image cache), then the device and
// the interface; the object itself stays.
void ReleaseD3DApplication(D3DApplication* application);
// ReleaseD3DApplication and freeing of the global object.
void DestroyD3DApplication();

// The logical 1280 x 720 screen scaled by min(W / 1280, H / 720) and centred in
// a W x H back buffer.
struct scene_geometry_t {
  double scale;
  RECT rect;
  double aspect;
};
scene_geometry_t ComputeSceneGeometry(UINT width, UINT height);
// The scene rectangle of the current back buffer (set when the device is made
// and after every successful reset; 0, 0, 1280, 720 before).
extern RECT SceneRect;
extern double SceneScale;

// Device helpers.
HRESULT D3D_SetViewport(const D3DVIEWPORT9& viewport);
HRESULT D3D_ColorFill(const float* rect, D3DCOLOR color);
HRESULT D3D_ColorFill(const RECT* rect, D3DCOLOR color);
void D3D_SetLookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up);
void D3D_SetPerspective(float field_of_view, float aspect, float near_plane, float far_plane);
void D3D_UpdateViewMatrices();
// The video-memory report for the log.
void LogVideoMemory();

// "%s: %s" with the operation and the result's symbolic name.
void LogD3DError(const char* operation, HRESULT hr);
// "%s: %s \"%s\"" with the resource's name or `missing` when it has none.
void LogD3DError(const char* operation, HRESULT hr, const char* name, const char* missing);
