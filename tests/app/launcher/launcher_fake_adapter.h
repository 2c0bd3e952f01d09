// A Direct3D object with a chosen desktop, mode list and capabilities, put
// in place of the application's own while a test runs.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include "framework/graphics/d3d_application.h"
#include "platform/d3d9/d3d9.h"

// A mode by size and rate; the adapter gives it the format asked for.
struct fake_mode_t {
  // The order matters: tests write modes as {width, height, rate}.
  UINT width, height, rate;
};
// Keeps the order given. The format stays unknown because EnumAdapterModes fills it in for each
// query.
inline std::vector<D3DDISPLAYMODE> Modes(std::initializer_list<fake_mode_t> modes) {
  std::vector<D3DDISPLAYMODE> out;
  for (const fake_mode_t& m : modes) out.push_back({m.width, m.height, m.rate, D3DFMT_UNKNOWN});
  return out;
}

// Answers capability questions from its public fields, which are read at every call, so a change
// made by a test shows at the next query. It cannot create a device.
class fake_adapter_t final : public IDirect3D9 {
 public:
  D3DDISPLAYMODE desktop{1920, 1080, 60, D3DFMT_X8R8G8B8};
  // The adapter's modes in its own order, by format.
  std::vector<D3DDISPLAYMODE> modes_x8r8g8b8;
  std::vector<D3DDISPLAYMODE> modes_r5g6b5;
  // When false, full-screen X8R8G8B8 is refused while R5G6B5 still passes, even if both list the
  // same modes.
  bool full_screen_x8r8g8b8 = true;
  DWORD pixel_shader_version = 0xFFFF0300;
  DWORD cursor_caps = D3DCURSORCAPS_COLOR;
  // Only membership counts; the order has no effect on CheckDepthStencilMatch.
  std::vector<D3DFORMAT> depth_formats{D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24X8};

  // Both formats offer the same sizes unless a test says otherwise.
  void offer(std::initializer_list<fake_mode_t> modes) {
    modes_x8r8g8b8 = Modes(modes);
    modes_r5g6b5 = modes_x8r8g8b8;
  }

  // References are not counted and Release never deletes, so the test keeps ownership and may hold
  // the adapter as a local variable.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER9*) override { return E_FAIL; }
  UINT GetAdapterModeCount(UINT, D3DFORMAT format) override { return static_cast<UINT>(list(format).size()); }
  HRESULT EnumAdapterModes(UINT, D3DFORMAT format, UINT index, D3DDISPLAYMODE* out) override {
    const auto& modes = list(format);
    // With three modes, indexes 0 to 2 are valid and 3 is refused without touching the output.
    if (index >= modes.size()) return D3DERR_INVALIDCALL;
    *out = modes[index];
    out->Format = format;
    return D3D_OK;
  }
  HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE* mode) override {
    *mode = desktop;
    return D3D_OK;
  }
  HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT adapter_format, D3DFORMAT, BOOL windowed) override {
    // A window shares the desktop's format, so with the default desktop X8R8G8B8 passes and R5G6B5
    // does not.
    if (windowed) return adapter_format == desktop.Format ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (adapter_format == D3DFMT_X8R8G8B8) return full_screen_x8r8g8b8 ? D3D_OK : D3DERR_NOTAVAILABLE;
    // Other full-screen formats pass here even when their mode list is empty.
    return D3D_OK;
  }
  HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT) override {
    return D3D_OK;
  }
  HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE type,
                                     DWORD*) override {
    return type == D3DMULTISAMPLE_NONE ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT depth) override {
    return std::find(depth_formats.begin(), depth_formats.end(), depth) != depth_formats.end()
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDeviceFormatConversion(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT) override { return E_FAIL; }
  HRESULT GetDeviceCaps(UINT, D3DDEVTYPE type, D3DCAPS9* caps) override {
    *caps = D3DCAPS9{};
    // The structure was cleared first, so capabilities not set here read as zero.
    caps->DeviceType = type;
    caps->PixelShaderVersion = pixel_shader_version;
    caps->CursorCaps = cursor_caps;
    return D3D_OK;
  }
  HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice9**) override {
    return E_FAIL;
  }

 private:
  const std::vector<D3DDISPLAYMODE>& list(D3DFORMAT format) const {
    // Static, because a reference to it is returned and must outlive the call.
    static const std::vector<D3DDISPLAYMODE> none;
    if (format == D3DFMT_X8R8G8B8) return modes_x8r8g8b8;
    if (format == D3DFMT_R5G6B5) return modes_r5g6b5;
    return none;
  }
};

// Puts an application object over the fake adapter in g_D3DApp for a scope,
// with the presentation parameters at their start-up values.
class scoped_fake_adapter_t {
 public:
  // The adapter is kept by pointer and must outlive this scope. The previous g_D3DApp is
  // remembered, so nested scopes unwind correctly in reverse order.
  explicit scoped_fake_adapter_t(fake_adapter_t& adapter) : saved_(g_D3DApp) {
    app_ = std::make_unique<D3DApp>();
    app_->direct3d = &adapter;
    app_->device = nullptr;
    app_->adapter = 0;
    app_->device_type = D3DDEVTYPE_HAL;
    g_D3DApp = app_.get();
    PresentParameters = DefaultPresentParameters();
  }
  ~scoped_fake_adapter_t() {
    // app_ is destroyed after this body. By then it no longer points to the test's adapter, and
    // g_D3DApp no longer points to it.
    app_->direct3d = nullptr;
    g_D3DApp = saved_;
    PresentParameters = DefaultPresentParameters();
  }
  // A second copy would put the saved pointer back twice.
  scoped_fake_adapter_t(const scoped_fake_adapter_t&) = delete;
  scoped_fake_adapter_t& operator=(const scoped_fake_adapter_t&) = delete;

 private:
  D3DApp* saved_;
  std::unique_ptr<D3DApp> app_;
};
