// D3DX image functions: reading image files held in memory (PNG, JPEG, BMP,
// TGA, GIF, PPM/PGM, HDR and DDS) into textures and surfaces, copying between
// surfaces with format conversion and scaling, and saving surfaces and
// textures as image files.
//
// Damaged or unknown image data gives D3DXERR_INVALIDDATA and a log line;
// bad arguments give D3DERR_INVALIDCALL.
#pragma once

#include "platform/base/win_palette.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9core.h"

// Filters of the loading and mip-map functions: the low byte picks the
// filter, the upper bits add options.
constexpr DWORD D3DX_FILTER_NONE =
    1;  // no scaling: what does not fit is cut, what is missing is transparent black
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;  // every source pixel weighs in proportion to its area
constexpr DWORD D3DX_FILTER_BOX = 5;       // 2×2 averages, for halving
constexpr DWORD D3DX_FILTER_MIRROR_U = 0x00010000;
constexpr DWORD D3DX_FILTER_MIRROR_V = 0x00020000;
constexpr DWORD D3DX_FILTER_MIRROR_W = 0x00040000;
constexpr DWORD D3DX_FILTER_MIRROR = 0x00070000;
constexpr DWORD D3DX_FILTER_DITHER = 0x00080000;
constexpr DWORD D3DX_FILTER_DITHER_DIFFUSION = 0x00100000;
constexpr DWORD D3DX_FILTER_SRGB_IN = 0x00200000;
constexpr DWORD D3DX_FILTER_SRGB_OUT = 0x00400000;
constexpr DWORD D3DX_FILTER_SRGB = 0x00600000;

// In a mip filter: the number of a DDS file's largest levels to leave out.
constexpr DWORD D3DX_SKIP_DDS_MIP_LEVELS_MASK = 0x1F;
constexpr DWORD D3DX_SKIP_DDS_MIP_LEVELS_SHIFT = 26;
constexpr DWORD D3DX_SKIP_DDS_MIP_LEVELS(DWORD levels, DWORD filter) {
  return ((levels & D3DX_SKIP_DDS_MIP_LEVELS_MASK) << D3DX_SKIP_DDS_MIP_LEVELS_SHIFT) |
         (filter == D3DX_DEFAULT ? D3DX_FILTER_BOX : filter);
}

enum D3DXIMAGE_FILEFORMAT : DWORD {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
  D3DXIFF_HDR = 7,
  D3DXIFF_PFM = 8,
  // Our own: GIF pictures are read too (never written).
  D3DXIFF_GIF = 9,
  D3DXIFF_FORCE_DWORD = 0x7FFFFFFF,
};

struct D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;  // the pixel format as stored (R8G8B8 for 24-bit pictures, P8 for palettised ones)
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

// ---- Image information ----
// Only the header is read: the first bytes of a file are enough.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info);
HRESULT D3DXGetImageInfoFromFileA(const char* path, D3DXIMAGE_INFO* info);
HRESULT D3DXGetImageInfoFromFileW(const wchar_t* path, D3DXIMAGE_INFO* info);

// ---- Textures ----
// Adjusts a request to what the device can create: D3DX_DEFAULT sizes (256,
// or the other side), power-of-two and square rules of the caps, the largest
// size, full mip chains for 0 or D3DX_DEFAULT levels, and the nearest
// supported format for one the device refuses.
HRESULT D3DXCheckTextureRequirements(IDirect3DDevice9* device, UINT* width, UINT* height, UINT* levels,
                                     DWORD usage, D3DFORMAT* format, D3DPOOL pool);
HRESULT D3DXCheckCubeTextureRequirements(IDirect3DDevice9* device, UINT* size, UINT* levels, DWORD usage,
                                         D3DFORMAT* format, D3DPOOL pool);
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);
HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* device, UINT size, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DCubeTexture9** texture);

// Sizes: D3DX_DEFAULT takes the image's size rounded up to a power of two;
// 0, D3DX_DEFAULT_NONPOW2 and D3DX_FROM_FILE take it as it is. Levels:
// D3DX_FROM_FILE takes the file's, 0 and D3DX_DEFAULT a full chain. Format:
// D3DFMT_UNKNOWN and D3DFMT_FROM_FILE take the file's. Filter: D3DX_DEFAULT
// is D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER; mip filter: D3DX_DEFAULT is
// D3DX_FILTER_BOX. A colour key other than 0 turns pixels of exactly that
// ARGB colour transparent black. Levels the file does not hold are made with
// the mip filter.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mip_levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mip_filter, D3DCOLOR color_key,
                                            D3DXIMAGE_INFO* source_info, PALETTEENTRY* palette,
                                            IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* path, UINT width, UINT height,
                                     UINT mip_levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     DWORD filter, DWORD mip_filter, D3DCOLOR color_key,
                                     D3DXIMAGE_INFO* source_info, PALETTEENTRY* palette,
                                     IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* path, IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileW(IDirect3DDevice9* device, const wchar_t* path,
                                   IDirect3DTexture9** texture);

// A DDS cube map fills the faces it stores; any other image fills all six.
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT data_size,
                                                UINT size, UINT mip_levels, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool, DWORD filter, DWORD mip_filter,
                                                D3DCOLOR color_key, D3DXIMAGE_INFO* source_info,
                                                PALETTEENTRY* palette, IDirect3DCubeTexture9** texture);
HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT data_size,
                                              IDirect3DCubeTexture9** texture);

// Rebuilds the levels below `source_level` from it (source_level D3DX_DEFAULT
// is 0; filter D3DX_DEFAULT is D3DX_FILTER_BOX).
HRESULT D3DXFilterTexture(IDirect3DBaseTexture9* texture, const PALETTEENTRY* palette, UINT source_level,
                          DWORD filter);

// ---- Surfaces ----
// A null rectangle is the whole surface or image. When the source and
// destination rectangles differ in size the filter scales.
HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* destination,
                                        const PALETTEENTRY* destination_palette, const RECT* destination_rect,
                                        const void* data, UINT size, const RECT* source_rect, DWORD filter,
                                        D3DCOLOR color_key, D3DXIMAGE_INFO* source_info);
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* destination, const PALETTEENTRY* destination_palette,
                                  const RECT* destination_rect, const void* source, D3DFORMAT source_format,
                                  UINT source_pitch, const PALETTEENTRY* source_palette,
                                  const RECT* source_rect, DWORD filter, D3DCOLOR color_key);
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destination, const PALETTEENTRY* destination_palette,
                                   const RECT* destination_rect, IDirect3DSurface9* source,
                                   const PALETTEENTRY* source_palette, const RECT* source_rect, DWORD filter,
                                   D3DCOLOR color_key);

// ---- Saving ----
// BMP and DIB files are 24-bit, or 32-bit for formats with alpha; JPEG is
// written at quality 90; PNG, TGA keep alpha; DDS keeps the surface format
// (with every level and face of a texture). Paths use backslashes as the
// game writes them; the file is replaced only once it is complete.
HRESULT D3DXSaveSurfaceToFileInMemory(ID3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT format,
                                      IDirect3DSurface9* surface, const PALETTEENTRY* palette,
                                      const RECT* source_rect);
HRESULT D3DXSaveSurfaceToFileA(const char* path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const PALETTEENTRY* palette, const RECT* source_rect);
HRESULT D3DXSaveSurfaceToFileW(const wchar_t* path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const PALETTEENTRY* palette, const RECT* source_rect);
HRESULT D3DXSaveTextureToFileInMemory(ID3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT format,
                                      IDirect3DBaseTexture9* texture, const PALETTEENTRY* palette);
HRESULT D3DXSaveTextureToFileA(const char* path, D3DXIMAGE_FILEFORMAT format, IDirect3DBaseTexture9* texture,
                               const PALETTEENTRY* palette);
HRESULT D3DXSaveTextureToFileW(const wchar_t* path, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DBaseTexture9* texture, const PALETTEENTRY* palette);

// This layer's own addition, for callers without a device (an image cache):
// decodes a picture file held in memory (its first surface) and writes it
// again as a BMP file. Opaque colour pictures become 24-bit rows; everything
// else (alpha, grey levels, palettes, 16-bit channels) becomes 32-bit rows
// whose header carries the alpha mask, so readers take them as A8R8G8B8 and
// keep every alpha value. `source_info` is filled whenever the data decodes.
// DDS, HDR and PFM files and volume or cube pictures give D3DERR_NOTAVAILABLE
// (a BMP cannot keep their formats or range); data that does not decode gives
// D3DXERR_INVALIDDATA without a log line, as the caller falls back on the
// file as it is.
HRESULT D3DXSavePictureToBitmapInMemory(ID3DXBuffer** buffer, const void* data, UINT size,
                                        D3DXIMAGE_INFO* source_info);
