// The Direct3D object: adapter, modes, capabilities, format checks and device
// creation.
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/d3d9/backend/adapter.h"
#include "platform/d3d9/backend/device.h"
#include "platform/d3d9/backend/formats.h"
#include "platform/d3d9/device_extras.h"
#include "platform/win32/video.h"

namespace platform::d3d9 {
namespace {

// CreateDevice reads this at the time of the call, so a change applies to devices created after
// it.
std::atomic<backend_t> g_hal_backend{backend_t::gl};
// Counts the live users of the video subsystem; g_video holds whether the start made for the first
// of them succeeded. Both are plain variables, so acquire and release must not run on two threads
// at once.
int g_video_users = 0;
bool g_video = false;

constexpr D3DDISPLAYMODE kFallbackModes[] = {
    {640, 480, 60, D3DFMT_X8R8G8B8},  {800, 600, 60, D3DFMT_X8R8G8B8},   {1024, 768, 60, D3DFMT_X8R8G8B8},
    {1280, 720, 60, D3DFMT_X8R8G8B8}, {1280, 768, 60, D3DFMT_X8R8G8B8},  {1280, 800, 60, D3DFMT_X8R8G8B8},
    {1280, 960, 60, D3DFMT_X8R8G8B8}, {1280, 1024, 60, D3DFMT_X8R8G8B8}, {1366, 768, 60, D3DFMT_X8R8G8B8},
    {1600, 900, 60, D3DFMT_X8R8G8B8}, {1680, 1050, 60, D3DFMT_X8R8G8B8}, {1920, 1080, 60, D3DFMT_X8R8G8B8},
};

// The formats that have a mode list. X1R5G5B5 is absent, so it enumerates no modes; the device
// checks that accept it name it separately.
bool display_format(D3DFORMAT format) { return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5; }

// The back-buffer formats a display format can present.
bool back_buffer_matches(D3DFORMAT display, D3DFORMAT back_buffer) {
  // The back buffer may differ from the display only by having alpha in place of the unused bits.
  // X8R8G8B8 accepts an A8R8G8B8 back buffer, but A8R8G8B8 as the display format falls to the
  // default and matches nothing.
  switch (display) {
    case D3DFMT_X8R8G8B8:
      return back_buffer == D3DFMT_X8R8G8B8 || back_buffer == D3DFMT_A8R8G8B8;
    case D3DFMT_R5G6B5:
      return back_buffer == D3DFMT_R5G6B5;
    case D3DFMT_X1R5G5B5:
      return back_buffer == D3DFMT_X1R5G5B5 || back_buffer == D3DFMT_A1R5G5B5;
    default:
      return false;
  }
}

// Stateless apart from its claim on the video subsystem: answers are worked out anew for each call
// from SDL, the format table and the free functions below. The one adapter is number 0. Argument
// errors give D3DERR_INVALIDCALL, while a valid question with a negative answer gives
// D3DERR_NOTAVAILABLE.
class direct3d_t final : public com_object_t<IDirect3D9> {
 public:
  // Video is claimed for the object's whole life, so that the mode queries and the driver name can
  // use SDL. The destructor gives the claim back.
  direct3d_t() { adapter_acquire_video(); }
  ~direct3d_t() override { adapter_release_video(); }

  UINT GetAdapterCount() override { return 1; }

  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* id) override {
    if (adapter != 0 || !id) return D3DERR_INVALIDCALL;
    // Fields not set below read as zero or as empty strings.
    std::memset(id, 0, sizeof *id);
    std::snprintf(id->Driver, sizeof id->Driver, "%s", "opengl");
    // SDL has a current driver only while its video part runs, hence the check first and the "no
    // display" text for null.
    const char* driver = adapter_video_ready() ? SDL_GetCurrentVideoDriver() : nullptr;
    std::snprintf(id->Description, sizeof id->Description, "OpenGL 3.3 Core (%s)",
                  driver ? driver : "no display");
    std::snprintf(id->DeviceName, sizeof id->DeviceName, "%s", "\\\\.\\DISPLAY1");
    // 9.0.0.0: the driver generation this device stands for.
    id->DriverVersion.QuadPart = LONGLONG{9} << 48;
    // No certification level to report, whether or not it was asked for.
    (void)flags;
    id->WHQLLevel = 0;
    return D3D_OK;
  }

  // An index for EnumAdapterModes is valid only with the same format as was counted here, since
  // both build their list from it.
  UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
    if (adapter != 0) return 0;
    return static_cast<UINT>(display_modes(format).size());
  }

  HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* out) override {
    if (adapter != 0 || !out) return D3DERR_INVALIDCALL;
    auto modes = display_modes(format);
    // An unlisted format and an index past the end give different errors, so a caller that loops
    // until failure can tell them apart.
    if (modes.empty()) return D3DERR_NOTAVAILABLE;
    if (index >= modes.size()) return D3DERR_INVALIDCALL;
    *out = modes[index];
    return D3D_OK;
  }

  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    if (adapter != 0 || !mode) return D3DERR_INVALIDCALL;
    // The result is ignored on purpose of the fallback: without a display the caller still gets
    // 1280x720 at 60 Hz.
    desktop_mode(mode);
    return D3D_OK;
  }

  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format,
                          D3DFORMAT back_buffer_format, BOOL windowed) override {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (!device_type_supported(type)) return D3DERR_NOTAVAILABLE;
    if (!display_format(adapter_format) && adapter_format != D3DFMT_X1R5G5B5) return D3DERR_NOTAVAILABLE;
    if (windowed) {
      // A window shows in the desktop's format.
      D3DDISPLAYMODE desktop;
      desktop_mode(&desktop);
      // desktop_mode reports X8R8G8B8 in both its outcomes, so a windowed R5G6B5 or X1R5G5B5
      // request stops here.
      if (adapter_format != desktop.Format) return D3DERR_NOTAVAILABLE;
      // An unknown back-buffer format is allowed for a window, where it means the desktop's own.
      // In full screen it goes on to back_buffer_matches and is refused.
      if (back_buffer_format == D3DFMT_UNKNOWN) return D3D_OK;
    }
    return back_buffer_matches(adapter_format, back_buffer_format) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                            D3DRESOURCETYPE resource_type, D3DFORMAT check_format_value) override {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (!device_type_supported(type)) return D3DERR_NOTAVAILABLE;
    if (!display_format(adapter_format) && adapter_format != D3DFMT_X1R5G5B5) return D3DERR_NOTAVAILABLE;
    // The adapter format has been checked for validity and has no further say: the answer depends
    // on usage, resource type and the format asked about.
    return check_format(usage, resource_type, check_format_value);
  }

  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format, BOOL,
                                     D3DMULTISAMPLE_TYPE multisample, DWORD* quality_levels) override {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (!device_type_supported(type) || !find_format(format)) return D3DERR_NOTAVAILABLE;
    // No multisampling is offered. The plain case has one quality level, and quality_levels is
    // left untouched on failure.
    if (multisample != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
    if (quality_levels) *quality_levels = 1;
    return D3D_OK;
  }

  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format,
                                 D3DFORMAT render_target_format, D3DFORMAT depth_stencil_format) override {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (!device_type_supported(type) || !display_format(adapter_format)) return D3DERR_NOTAVAILABLE;
    const format_info_t* rt = find_format(render_target_format);
    const format_info_t* ds = find_format(depth_stencil_format);
    // Colour and depth formats pair freely: each has to be usable in its own role, and no bit
    // depths are compared.
    return rt && rt->render_target && ds && ds->depth ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE type, D3DFORMAT source,
                                      D3DFORMAT target) override {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    const format_info_t* s = find_format(source);
    const format_info_t* t = find_format(target);
    // Conversion needs an uncompressed colour source and a target that can be rendered to. Null
    // lookups are tested before the fields are read.
    if (!device_type_supported(type) || !s || !t || s->depth || t->depth || is_compressed(*s) ||
        !t->render_target)
      return D3DERR_NOTAVAILABLE;
    return D3D_OK;
  }

  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
    if (adapter != 0 || !caps) return D3DERR_INVALIDCALL;
    if (!device_type_supported(type)) return D3DERR_NOTAVAILABLE;
    fill_caps(caps, type, adapter);
    return D3D_OK;
  }

  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus_window, DWORD behavior,
                       D3DPRESENT_PARAMETERS* presentation, IDirect3DDevice9** device) override {
    // The output pointer is cleared before the other checks, so a caller that ignores the error
    // code finds null and not an old value.
    if (!device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != 0 || !presentation) return D3DERR_INVALIDCALL;
    if (!device_type_supported(type)) return D3DERR_NOTAVAILABLE;
    // Recording can be asked for by the device type or switched on for the whole process through
    // set_hal_backend. The switch is not limited to HAL: it turns a REF request into a recording
    // device too.
    const bool recording = type == D3DDEVTYPE_RECORDING || hal_backend() == backend_t::recording;
    return device_t::create(this, adapter, type, focus_window, behavior, presentation, recording, device);
  }
};

}  // namespace

void set_hal_backend(backend_t backend) { g_hal_backend = backend; }
backend_t hal_backend() { return g_hal_backend; }

bool device_type_supported(D3DDEVTYPE type) {
  return type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF || type == D3DDEVTYPE_RECORDING;
}

bool adapter_video_ready() { return g_video; }

void adapter_acquire_video() {
  // Only the step from zero to one user starts video. If that start fails, later users do not try
  // again until the count has gone back to zero.
  if (g_video_users++ == 0) g_video = platform::win32::StartVideo();
}

void adapter_release_video() {
  // Must pair with one earlier acquire. The last user stops video only if it did start, and
  // clearing the flag makes the queries below use their fallbacks.
  if (--g_video_users == 0 && g_video) {
    platform::win32::StopVideo();
    g_video = false;
  }
}

// The mode is filled in either way; the result tells whether it describes a real desktop.
// display_modes relies on this to decide whether to limit its list.
bool desktop_mode(D3DDISPLAYMODE* mode) {
  *mode = {1280, 720, 60, D3DFMT_X8R8G8B8};
  SDL_DisplayMode desktop;
  if (!g_video || SDL_GetDesktopDisplayMode(0, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0)
    return false;
  mode->Width = static_cast<UINT>(desktop.w);
  mode->Height = static_cast<UINT>(desktop.h);
  // A negative rate becomes 0, which Direct3D reads as the adapter's default rate, instead of
  // wrapping to a huge unsigned number.
  mode->RefreshRate = static_cast<UINT>(std::max(desktop.refresh_rate, 0));
  return true;
}

// Collects SDL's modes for display 0, or the common ones if there are none, then sorts and removes
// repeats. The order is by width, height and rate, so indices are stable while the display setup
// is unchanged.
std::vector<D3DDISPLAYMODE> display_modes(D3DFORMAT format) {
  std::vector<D3DDISPLAYMODE> modes;
  if (!display_format(format)) return modes;
  if (g_video) {
    // SDL returns a negative count on error; the loop then does not run and the fallback list
    // takes over.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
      modes.push_back({static_cast<UINT>(m.w), static_cast<UINT>(m.h),
                       static_cast<UINT>(std::max(m.refresh_rate, 0)), format});
    }
  }
  if (modes.empty()) {
    // No real display (the offscreen driver): common modes up to the desktop.
    D3DDISPLAYMODE desktop;
    const bool known = desktop_mode(&desktop);
    for (D3DDISPLAYMODE m : kFallbackModes) {
      // A mode must fit in both directions. On a 1366x768 desktop, 1280x768 stays but 1280x800
      // goes, being 32 lines too tall. With no known desktop, the whole table is kept.
      if (known && (m.Width > desktop.Width || m.Height > desktop.Height)) continue;
      m.Format = format;
      modes.push_back(m);
    }
    if (known)
      modes.push_back(
          {desktop.Width, desktop.Height, desktop.RefreshRate ? desktop.RefreshRate : 60, format});
  }
  // Sorting has to come first, because std::unique removes equal neighbours only.
  std::sort(modes.begin(), modes.end(), [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
    if (a.Width != b.Width) return a.Width < b.Width;
    if (a.Height != b.Height) return a.Height < b.Height;
    return a.RefreshRate < b.RefreshRate;
  });
  // SDL can list one size and rate several times for different pixel formats; they become
  // identical once the requested format is written in. The desktop added above can also repeat a
  // table entry.
  modes.erase(std::unique(modes.begin(), modes.end(),
                          [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
                            return a.Width == b.Width && a.Height == b.Height &&
                                   a.RefreshRate == b.RefreshRate;
                          }),
              modes.end());
  return modes;
}

// Buffers are settled first because they use formats of their own and ignore the usage flags.
// Textures and surfaces then pass through a series of refusals, and what is left is supported.
HRESULT check_format(DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format) {
  if (type == D3DRTYPE_VERTEXBUFFER) return format == D3DFMT_VERTEXDATA ? D3D_OK : D3DERR_NOTAVAILABLE;
  if (type == D3DRTYPE_INDEXBUFFER)
    return format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32 ? D3D_OK : D3DERR_NOTAVAILABLE;
  if (type == D3DRTYPE_VOLUME || type == D3DRTYPE_VOLUMETEXTURE) return D3DERR_NOTAVAILABLE;
  const format_info_t* info = find_format(format);
  if (!info) return D3DERR_NOTAVAILABLE;
  // Features that are not offered: one of these bits is enough to refuse the whole query, whatever
  // the format.
  if (usage & (D3DUSAGE_QUERY_SRGBREAD | D3DUSAGE_QUERY_SRGBWRITE | D3DUSAGE_QUERY_VERTEXTEXTURE |
               D3DUSAGE_QUERY_LEGACYBUMPMAP | D3DUSAGE_DMAP))
    return D3DERR_NOTAVAILABLE;
  // Depth formats and the depth-stencil usage must come together. A depth format asked for as a
  // plain texture is refused, and so is a depth cube map.
  if (usage & D3DUSAGE_DEPTHSTENCIL) {
    if (!info->depth || type == D3DRTYPE_CUBETEXTURE) return D3DERR_NOTAVAILABLE;
  } else if (info->depth) {
    return D3DERR_NOTAVAILABLE;
  }
  // Blending happens in a render target, so the blending query needs a format that can be one.
  if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING)) && !info->render_target)
    return D3DERR_NOTAVAILABLE;
  // D3DOK_NOAUTOGEN is a success code: the resource can be made but gets no generated mipmaps. It
  // comes last so that a real refusal wins over it.
  if ((usage & D3DUSAGE_AUTOGENMIPMAP) && (is_compressed(*info) || info->depth)) return D3DOK_NOAUTOGEN;
  return D3D_OK;
}

// Capabilities must agree with what the checks above and the shader generator accept, since a
// program picks its path from them. Whatever is not set here stays zero and reads as unsupported.
void fill_caps(D3DCAPS9* c, D3DDEVTYPE type, UINT adapter) {
  std::memset(c, 0, sizeof *c);
  c->DeviceType = type;
  c->AdapterOrdinal = adapter;
  c->Caps2 = D3DCAPS2_DYNAMICTEXTURES | D3DCAPS2_CANAUTOGENMIPMAP | D3DCAPS2_FULLSCREENGAMMA;
  c->Caps3 = D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD | D3DCAPS3_COPY_TO_VIDMEM | D3DCAPS3_COPY_TO_SYSTEMMEM;
  c->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
  c->CursorCaps = D3DCURSORCAPS_COLOR;
  c->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
               D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP |
               D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT |
               D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_PUREDEVICE;
  // TSSARGTEMP and PERSTAGECONSTANT promise the temporary register and the per-stage constant that
  // the generated pixel shaders implement.
  c->PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW |
                         D3DPMISCCAPS_CULLCCW | D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_CLIPTLVERTS |
                         D3DPMISCCAPS_TSSARGTEMP | D3DPMISCCAPS_BLENDOP | D3DPMISCCAPS_PERSTAGECONSTANT |
                         D3DPMISCCAPS_FOGANDSPECULARALPHA | D3DPMISCCAPS_SEPARATEALPHABLEND;
  c->RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX |
                  D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_FOGRANGE |
                  D3DPRASTERCAPS_ANISOTROPY | D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG |
                  D3DPRASTERCAPS_COLORPERSPECTIVE | D3DPRASTERCAPS_SCISSORTEST |
                  D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS | D3DPRASTERCAPS_DEPTHBIAS;
  c->ZCmpCaps = c->AlphaCmpCaps = 0xFF;
  c->SrcBlendCaps = c->DestBlendCaps = 0x3FFF;
  c->ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB |
                 D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
  // No power-of-two or square-only flag is set, which tells programs that texture sizes are free.
  // No volume flag is set either, in line with check_format.
  c->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                   D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
  c->TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                         D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MIPFPOINT |
                         D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR |
                         D3DPTFILTERCAPS_MAGFANISOTROPIC;
  c->CubeTextureFilterCaps = c->TextureFilterCaps;
  c->TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                          D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV |
                          D3DPTADDRESSCAPS_MIRRORONCE;
  c->LineCaps =
      D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP | D3DLINECAPS_FOG;
  c->MaxTextureWidth = c->MaxTextureHeight = 8192;
  c->MaxTextureRepeat = 8192;
  c->MaxTextureAspectRatio = 8192;
  c->MaxAnisotropy = 16;
  c->MaxVertexW = 1e10f;
  c->GuardBandLeft = c->GuardBandTop = -32768.0f;
  c->GuardBandRight = c->GuardBandBottom = 32767.0f;
  c->StencilCaps = 0x1FF;
  c->FVFCaps = 8 | D3DFVFCAPS_DONOTSTRIPELEMENTS;
  c->TextureOpCaps = 0x03FFFFFF;
  c->MaxTextureBlendStages = D3D_MAX_TEXTURE_STAGES;
  c->MaxSimultaneousTextures = D3D_MAX_TEXTURE_STAGES;
  c->VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                            D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
  c->MaxActiveLights = D3D_MAX_LIGHTS;
  c->MaxUserClipPlanes = D3D_MAX_CLIP_PLANES;
  // Vertex blending is not emulated: meshes are skinned on the CPU.
  c->MaxVertexBlendMatrices = 0;
  c->MaxVertexBlendMatrixIndex = 0;
  c->MaxPointSize = 64.0f;
  c->MaxPrimitiveCount = 0xFFFFF;
  // A limit above 0xFFFF announces 32-bit indices, which check_format accepts as D3DFMT_INDEX32.
  c->MaxVertexIndex = 0xFFFFFF;
  c->MaxStreams = D3D_MAX_STREAMS;
  c->MaxStreamStride = 255;
  c->VertexShaderVersion = D3DVS_VERSION(3, 0);
  c->MaxVertexShaderConst = D3D_MAX_VS_CONSTANTS_F;
  c->PixelShaderVersion = D3DPS_VERSION(3, 0);
  c->PixelShader1xMaxValue = 65504.0f;
  c->DevCaps2 = 0x1 | 0x40;  // stream offsets; elements may share a stream offset
  c->MasterAdapterOrdinal = 0;
  c->AdapterOrdinalInGroup = 0;
  c->NumberOfAdaptersInGroup = 1;
  c->DeclTypes = 0x3FF;
  c->NumSimultaneousRTs = 1;
  c->StretchRectFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                             D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  // Filled by position: Caps, DynamicFlowControlDepth, NumTemps, StaticFlowControlDepth. The pixel
  // version has NumInstructionSlots as a fifth field.
  c->VS20Caps = {1, 24, 32, 4};
  c->PS20Caps = {0x1F, 24, 32, 4, 512};
  c->MaxVShaderInstructionsExecuted = 65535;
  c->MaxPShaderInstructionsExecuted = 65535;
  c->MaxVertexShader30InstructionSlots = 512;
  c->MaxPixelShader30InstructionSlots = 512;
}

}  // namespace platform::d3d9

IDirect3D9* Direct3DCreate9(UINT sdk_version) {
  // A caller built for another interface version gets null, before video is started. Otherwise the
  // caller owns the object and gives it back with Release.
  if (sdk_version != D3D_SDK_VERSION) return nullptr;
  return new platform::d3d9::direct3d_t();
}
