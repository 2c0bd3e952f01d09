// The Direct3D 9 interfaces the game uses: the Direct3D object, the device and
// its resources, with the calling contract of the original. They are backed
// by OpenGL 3.3 core (or by a recording device that draws nothing); see
// platform/d3d9/device_extras.h for what this layer offers beyond the original.
#pragma once

#include "platform/base/com_object.h"
#include "platform/d3d9/d3d9caps.h"
#include "platform/d3d9/d3d9types.h"

// The aliases and methods below name these interfaces before their definitions, so they are
// declared first.
struct IDirect3D9;
struct IDirect3DDevice9;
struct IDirect3DResource9;
struct IDirect3DBaseTexture9;
struct IDirect3DTexture9;
struct IDirect3DCubeTexture9;
struct IDirect3DSurface9;
struct IDirect3DVertexBuffer9;
struct IDirect3DIndexBuffer9;
struct IDirect3DVertexDeclaration9;
struct IDirect3DVertexShader9;
struct IDirect3DPixelShader9;

using LPDIRECT3D9 = IDirect3D9*;
using LPDIRECT3DDEVICE9 = IDirect3DDevice9*;
using LPDIRECT3DBASETEXTURE9 = IDirect3DBaseTexture9*;
using LPDIRECT3DTEXTURE9 = IDirect3DTexture9*;
using LPDIRECT3DCUBETEXTURE9 = IDirect3DCubeTexture9*;
using LPDIRECT3DSURFACE9 = IDirect3DSurface9*;
using LPDIRECT3DVERTEXBUFFER9 = IDirect3DVertexBuffer9*;
using LPDIRECT3DINDEXBUFFER9 = IDirect3DIndexBuffer9*;
using LPDIRECT3DVERTEXDECLARATION9 = IDirect3DVertexDeclaration9*;
using LPDIRECT3DVERTEXSHADER9 = IDirect3DVertexShader9*;
using LPDIRECT3DPIXELSHADER9 = IDirect3DPixelShader9*;

// Creates the Direct3D object; null when sdk_version is not D3D_SDK_VERSION.
IDirect3D9* Direct3DCreate9(UINT sdk_version);

// The symbolic name of a result code ("D3DERR_DEVICELOST", "E_FAIL", "S_OK"
// ...), or "Unknown" for codes this layer does not know.
const char* DXGetErrorStringA(HRESULT hr);

// Questions about an adapter are asked here before a device exists; a caller settles on a mode and
// formats, then makes the device with CreateDevice. Adapters are numbered from 0 to
// GetAdapterCount() - 1.
struct IDirect3D9 : IUnknown {
  virtual UINT GetAdapterCount() = 0;
  virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
  virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
  // mode runs from 0 to one below GetAdapterModeCount for the same format: a count of 5 makes 4
  // the last valid index.
  virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) = 0;
  virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
  virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format,
                                  D3DFORMAT back_buffer_format, BOOL windowed) = 0;
  // The answer holds for one combination: a format that can be sampled as a texture may still be
  // refused with D3DUSAGE_RENDERTARGET, so ask for each use.
  virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                                    D3DRESOURCETYPE resource_type, D3DFORMAT check_format) = 0;
  // In Direct3D quality_levels receives how many quality values the type has, and the quality
  // given when a surface is created must be below it: 2 levels allow 0 and 1.
  virtual HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surface_format,
                                             BOOL windowed, D3DMULTISAMPLE_TYPE multisample,
                                             DWORD* quality_levels) = 0;
  virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format,
                                         D3DFORMAT render_target_format, D3DFORMAT depth_stencil_format) = 0;
  virtual HRESULT CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE type, D3DFORMAT source,
                                              D3DFORMAT target) = 0;
  virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
  // presentation is not const because Direct3D writes back what it filled in, such as a windowed
  // back buffer size given as 0 and taken from the window.
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus_window, DWORD behavior_flags,
                               D3DPRESENT_PARAMETERS* presentation, IDirect3DDevice9** device) = 0;
};

// Common to surfaces, textures and buffers; declarations and shaders derive from IUnknown directly
// and so have no priority or type. The classes in backend/resources.h answer 0 to both priority
// calls and do nothing in PreLoad, since changed data goes to GL when a draw needs it.
struct IDirect3DResource9 : IUnknown {
  // By COM rules the caller gets a reference to the device and must release it, or the device
  // outlives its last user.
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
  virtual DWORD SetPriority(DWORD priority) = 0;
  virtual DWORD GetPriority() = 0;
  virtual void PreLoad() = 0;
  // Tells which derived interface a base pointer stands for: check for D3DRTYPE_CUBETEXTURE before
  // a cast to IDirect3DCubeTexture9.
  virtual D3DRESOURCETYPE GetType() = 0;
};

// SetTexture, GetTexture and UpdateTexture work on this type, so 2-D and cube textures go through
// the same calls.
struct IDirect3DBaseTexture9 : IDirect3DResource9 {
  // Names the most detailed level to use and, in Direct3D, returns the earlier setting. With 2, a
  // 256x256 texture is sampled from its 64x64 level down.
  virtual DWORD SetLOD(DWORD lod) = 0;
  virtual DWORD GetLOD() = 0;
  virtual DWORD GetLevelCount() = 0;
  // Textures in backend/resources.h start with D3DTEXF_LINEAR until this is called.
  virtual HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) = 0;
  virtual D3DTEXTUREFILTERTYPE GetAutoGenFilterType() = 0;
  virtual void GenerateMipSubLevels() = 0;
};

struct IDirect3DTexture9 : IDirect3DBaseTexture9 {
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
  // The level's surface, with a reference for the caller.
  virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
  // Rows are locked->Pitch bytes apart, which can be more than the width needs, so step from row
  // to row by Pitch. A null rect locks the whole level, and the lock ends with UnlockRect on the
  // same level.
  virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect(UINT level) = 0;
  // In Direct3D the rectangle is in pixels of level 0, and null marks the whole texture.
  virtual HRESULT AddDirtyRect(const RECT* rect) = 0;
};

// Six square faces, each with its own chain of levels. backend/resources.h finds a surface at face
// * levels + level: with 5 levels, level 1 of face 2 is entry 11.
struct IDirect3DCubeTexture9 : IDirect3DBaseTexture9 {
  // No face is asked for, since the faces share one size and format at a given level.
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
  virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) = 0;
  virtual HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                           DWORD flags) = 0;
  virtual HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) = 0;
  virtual HRESULT AddDirtyRect(D3DCUBEMAP_FACES face, const RECT* rect) = 0;
};

// Either one level of a texture or an image of its own, such as a render target. Locking a surface
// whose pixels are in GL can mean reading them back, which costs much more than locking CPU
// memory.
struct IDirect3DSurface9 : IDirect3DResource9 {
  virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
  virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

struct IDirect3DVertexBuffer9 : IDirect3DResource9 {
  // offset and size are in bytes; Direct3D takes 0 for both as the whole buffer. The pointer is
  // good until Unlock. The backend lets it write into a CPU copy, whose changed range reaches GL
  // before the next draw that reads the buffer.
  virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

struct IDirect3DIndexBuffer9 : IDirect3DResource9 {
  // Bytes again, unlike start_index in a draw: index 100 of a D3DFMT_INDEX16 buffer starts at byte
  // 200.
  virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

// Call GetDeclaration twice: with null elements to learn the size, then with an array that large.
// Three elements give a count of 4.
struct IDirect3DVertexDeclaration9 : IUnknown {
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
  // With a null `elements`, only the count (the end marker included).
  virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) = 0;
};

// Shaders are GLSL programs made by platform::d3d9::CreateVertexShaderGLSL and
// CreatePixelShaderGLSL (platform/d3d9/device_extras.h); compiled Direct3D
// shader byte code is not accepted.
struct IDirect3DVertexShader9 : IUnknown {
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
};

// A type of its own, so the compiler refuses a vertex shader handed to SetPixelShader.
struct IDirect3DPixelShader9 : IUnknown {
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
};

// A state machine: Set calls store state and a draw uses what is set at that moment, so textures,
// streams, shaders and render states must be in place before it. Get calls that hand out an
// interface pointer add a reference, as COM asks, and the caller releases it.
struct IDirect3DDevice9 : IUnknown {
  // Device and presentation.
  virtual HRESULT TestCooperativeLevel() = 0;
  virtual UINT GetAvailableTextureMem() = 0;
  // Managed resources drop their GL copies but keep the CPU ones, from which GL can be filled
  // again.
  virtual HRESULT EvictManagedResources() = 0;
  virtual HRESULT GetDirect3D(IDirect3D9** direct3d) = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;
  virtual HRESULT GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) = 0;
  virtual HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) = 0;
  virtual HRESULT SetCursorProperties(UINT hot_spot_x, UINT hot_spot_y, IDirect3DSurface9* image) = 0;
  virtual void SetCursorPosition(int x, int y, DWORD flags) = 0;
  virtual BOOL ShowCursor(BOOL show) = 0;
  // Default-pool contents are lost and must be filled again afterwards; managed ones reach GL
  // again from their CPU copy.
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* presentation) = 0;
  // Source and destination rectangles select the part of the back buffer and
  // of the window's client area; null means the whole of each.
  virtual HRESULT Present(const RECT* source, const RECT* destination, HWND override_window,
                          const RGNDATA* dirty_region) = 0;
  virtual HRESULT GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type,
                                IDirect3DSurface9** surface) = 0;
  virtual HRESULT SetDialogBoxMode(BOOL enable) = 0;

  // Resources.
  virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) = 0;
  // In Direct3D, 0 levels asks for the full chain: an edge of 64 gives 7 levels, from 64 down to
  // 1.
  virtual HRESULT CreateCubeTexture(UINT edge_length, UINT levels, DWORD usage, D3DFORMAT format,
                                    D3DPOOL pool, IDirect3DCubeTexture9** texture, HANDLE* shared) = 0;
  // fvf may be 0 when the vertices are described by a declaration instead.
  virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** buffer, HANDLE* shared) = 0;
  virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** buffer, HANDLE* shared) = 0;
  virtual HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                     D3DMULTISAMPLE_TYPE multisample, DWORD quality, BOOL lockable,
                                     IDirect3DSurface9** surface, HANDLE* shared) = 0;
  virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE multisample, DWORD quality, BOOL discard,
                                            IDirect3DSurface9** surface, HANDLE* shared) = 0;
  virtual HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9** surface, HANDLE* shared) = 0;
  // System-memory source to default-pool destination, same format, no scaling.
  virtual HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect,
                                IDirect3DSurface9* destination, const POINT* destination_point) = 0;
  virtual HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) = 0;
  // Render target (or back buffer) to a system-memory surface of the same size and format.
  virtual HRESULT GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* destination) = 0;
  // Unlike UpdateSurface this can scale, when the two rectangles differ in size; filter then says
  // how pixels are combined.
  virtual HRESULT StretchRect(IDirect3DSurface9* source, const RECT* source_rect,
                              IDirect3DSurface9* destination, const RECT* destination_rect,
                              D3DTEXTUREFILTERTYPE filter) = 0;
  virtual HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) = 0;

  // Targets.
  virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;
  virtual HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) = 0;
  // A null surface means drawing without a depth buffer.
  virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
  virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) = 0;

  // Frame.
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // With count 0 and null rects the whole viewport is cleared. color, z and stencil matter only
  // when flags names their buffer.
  virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) = 0;

  // Fixed-function state.
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
  // Puts matrix in front of the current one: with Direct3D's row vectors, a vertex goes through
  // matrix first and then through what was set before.
  virtual HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
  // Direct3D resets the viewport to the full target when render target 0 changes, so a smaller
  // viewport has to be set after SetRenderTarget.
  virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
  virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
  virtual HRESULT GetMaterial(D3DMATERIAL9* material) = 0;
  // Defines the light without switching it on; LightEnable does that.
  virtual HRESULT SetLight(DWORD index, const D3DLIGHT9* light) = 0;
  virtual HRESULT GetLight(DWORD index, D3DLIGHT9* light) = 0;
  virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
  virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;
  // plane holds four floats a, b, c, d, and points with ax + by + cz + dw >= 0 are kept. The plane
  // works once its bit is set in D3DRS_CLIPPLANEENABLE: value 4 for index 2.
  virtual HRESULT SetClipPlane(DWORD index, const float* plane) = 0;
  virtual HRESULT GetClipPlane(DWORD index, float* plane) = 0;
  // Float states are passed as their bits, not as a converted number: 1.0f goes in as 0x3F800000.
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
  virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) = 0;
  virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
  virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
  virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) = 0;
  virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
  virtual HRESULT ValidateDevice(DWORD* passes) = 0;
  // Has an effect on drawing while D3DRS_SCISSORTESTENABLE is on.
  virtual HRESULT SetScissorRect(const RECT* rect) = 0;
  virtual HRESULT GetScissorRect(RECT* rect) = 0;
  virtual HRESULT SetSoftwareVertexProcessing(BOOL software) = 0;
  virtual BOOL GetSoftwareVertexProcessing() = 0;

  // Drawing.
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) = 0;
  // base_vertex is added to each index read: index 5 with base 100 fetches vertex 105. start_index
  // counts indices, so two listed triangles from 12 read indices 12 to 17. min_index and
  // vertex_count give the range of vertices used, before base_vertex is added.
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_index,
                                       UINT vertex_count, UINT start_index, UINT primitive_count) = 0;
  // The count is of primitives, not vertices: two triangles with a stride of 32 read 6 vertices,
  // 192 bytes, as a list, but 4 vertices, 128 bytes, as a strip. Direct3D leaves stream 0 unset
  // afterwards, so set it again before DrawPrimitive.
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices,
                                  UINT stride) = 0;
  // Direct3D unsets the index buffer as well as stream 0 after this call.
  virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_index, UINT vertex_count,
                                         UINT primitive_count, const void* indices, D3DFORMAT index_format,
                                         const void* vertices, UINT stride) = 0;
  // elements must end with the marker element, stream 0xFF, because no count is passed.
  virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                          IDirect3DVertexDeclaration9** declaration) = 0;
  virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
  virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) = 0;
  // Replaces the vertex declaration as the source of the layout; of the two calls, the later one
  // holds.
  virtual HRESULT SetFVF(DWORD fvf) = 0;
  virtual HRESULT GetFVF(DWORD* fvf) = 0;
  // offset and stride are in bytes: with offset 64 and stride 32, vertex 3 starts at 160.
  virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) = 0;
  virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                  UINT* stride) = 0;
  virtual HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) = 0;
  virtual HRESULT GetIndices(IDirect3DIndexBuffer9** buffer) = 0;

  // Shaders (null: the fixed-function pipeline) and their constants.
  virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
  virtual HRESULT GetVertexShader(IDirect3DVertexShader9** shader) = 0;
  // Both start and count are in registers of four floats: start 4 with a count of 2 reads 8 floats
  // into registers 4 and 5.
  virtual HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT vector4_count) = 0;
  virtual HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT vector4_count) = 0;
  virtual HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT vector4_count) = 0;
  virtual HRESULT GetVertexShaderConstantI(UINT start, int* data, UINT vector4_count) = 0;
  // Here count is in single BOOL values, not in groups of four.
  virtual HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) = 0;
  virtual HRESULT GetVertexShaderConstantB(UINT start, BOOL* data, UINT count) = 0;
  virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
  virtual HRESULT GetPixelShader(IDirect3DPixelShader9** shader) = 0;
  // Pixel shader constants are a set apart from the vertex shader's, so a value needed by both
  // must be set twice.
  virtual HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT vector4_count) = 0;
  virtual HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT vector4_count) = 0;
  virtual HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT vector4_count) = 0;
  virtual HRESULT GetPixelShaderConstantI(UINT start, int* data, UINT vector4_count) = 0;
  virtual HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) = 0;
  virtual HRESULT GetPixelShaderConstantB(UINT start, BOOL* data, UINT count) = 0;
};
