// The .x file object interfaces: a document opened from memory or a file,
// enumerated as data objects with their names, types, packed data and
// children. Packed data is laid out as platform/d3dx9/xfile_reader.h
// describes (strings inline with their terminating zero).
#pragma once

#include <cstddef>

#include "platform/base/com_object.h"
#include "platform/base/guid.h"
#include "platform/base/win_types.h"

using D3DXF_FILEFORMAT = DWORD;
constexpr D3DXF_FILEFORMAT D3DXF_FILEFORMAT_BINARY = 0;
constexpr D3DXF_FILEFORMAT D3DXF_FILEFORMAT_TEXT = 1;
constexpr D3DXF_FILEFORMAT D3DXF_FILEFORMAT_COMPRESSED = 2;

using D3DXF_FILELOADOPTIONS = DWORD;
// Plain values, not bits: exactly one tells CreateEnumObject how to read its untyped `source`, so
// an option that does not match the pointer makes it read the wrong kind of object.
constexpr D3DXF_FILELOADOPTIONS D3DXF_FILELOAD_FROMFILE = 0;
constexpr D3DXF_FILELOADOPTIONS D3DXF_FILELOAD_FROMRESOURCE = 1;
constexpr D3DXF_FILELOADOPTIONS D3DXF_FILELOAD_FROMMEMORY = 2;

struct D3DXF_FILELOADMEMORY {
  const void* lpMemory;
  size_t dSize;
};

// These codes run without a gap from 0x88760384 to 0x88760395. The top bit marks a failure, so
// FAILED() holds for each; the rest is facility 0x876 with code 900 (0x384) and up. The literals
// do not fit a signed 32-bit value, hence the cast.
constexpr HRESULT D3DXFERR_BADOBJECT = static_cast<HRESULT>(0x88760384u);
constexpr HRESULT D3DXFERR_BADVALUE = static_cast<HRESULT>(0x88760385u);
constexpr HRESULT D3DXFERR_BADTYPE = static_cast<HRESULT>(0x88760386u);
constexpr HRESULT D3DXFERR_NOTFOUND = static_cast<HRESULT>(0x88760387u);
constexpr HRESULT D3DXFERR_NOTDONEYET = static_cast<HRESULT>(0x88760388u);
constexpr HRESULT D3DXFERR_FILENOTFOUND = static_cast<HRESULT>(0x88760389u);
constexpr HRESULT D3DXFERR_RESOURCENOTFOUND = static_cast<HRESULT>(0x8876038Au);
constexpr HRESULT D3DXFERR_BADRESOURCE = static_cast<HRESULT>(0x8876038Bu);
constexpr HRESULT D3DXFERR_BADFILETYPE = static_cast<HRESULT>(0x8876038Cu);
constexpr HRESULT D3DXFERR_BADFILEVERSION = static_cast<HRESULT>(0x8876038Du);
constexpr HRESULT D3DXFERR_BADFILEFLOATSIZE = static_cast<HRESULT>(0x8876038Eu);
constexpr HRESULT D3DXFERR_BADFILE = static_cast<HRESULT>(0x8876038Fu);
constexpr HRESULT D3DXFERR_PARSEERROR = static_cast<HRESULT>(0x88760390u);
constexpr HRESULT D3DXFERR_BADARRAYSIZE = static_cast<HRESULT>(0x88760391u);
constexpr HRESULT D3DXFERR_BADDATAREFERENCE = static_cast<HRESULT>(0x88760392u);
constexpr HRESULT D3DXFERR_NOMOREOBJECTS = static_cast<HRESULT>(0x88760393u);
constexpr HRESULT D3DXFERR_NOMOREDATA = static_cast<HRESULT>(0x88760394u);
constexpr HRESULT D3DXFERR_BADCACHEFILE = static_cast<HRESULT>(0x88760395u);

// The standard templates as an .x text document.
extern const unsigned char* const D3DRM_XTEMPLATES;
// D3DRM_XTEMPLATES is a pointer, not an array, so sizeof cannot give the document's length. Pass
// this count with it to RegisterTemplates.
extern const UINT D3DRM_XTEMPLATE_BYTES;

struct ID3DXFile;
struct ID3DXFileEnumObject;
struct ID3DXFileData;

struct ID3DXFile : IUnknown {
  // `source` is a path (FROMFILE) or a D3DXF_FILELOADMEMORY (FROMMEMORY).
  virtual HRESULT CreateEnumObject(const void* source, D3DXF_FILELOADOPTIONS options,
                                   ID3DXFileEnumObject** enum_object) = 0;
  // D3DX parses data objects by their templates, so register those a document does not define
  // itself before opening it with CreateEnumObject.
  virtual HRESULT RegisterTemplates(const void* data, size_t size) = 0;
};

struct ID3DXFileEnumObject : IUnknown {
  virtual HRESULT GetFile(ID3DXFile** file) = 0;
  virtual HRESULT GetChildren(size_t* count) = 0;
  // `index` counts from zero and stays below the GetChildren count. As usual in COM, the object
  // handed out carries a reference the caller must release.
  virtual HRESULT GetChild(size_t index, ID3DXFileData** data) = 0;
  virtual HRESULT GetDataObjectByName(const char* name, ID3DXFileData** data) = 0;
};

// One node of the document tree: the same GetChildren and GetChild pair repeats here, so a loader
// can walk to any depth by recursion, using GetType to choose how to read the packed bytes.
struct ID3DXFileData : IUnknown {
  virtual HRESULT GetEnum(ID3DXFileEnumObject** enum_object) = 0;
  // With a null `name`, only the size (terminating zero included).
  virtual HRESULT GetName(char* name, size_t* size) = 0;
  virtual HRESULT GetId(GUID* id) = 0;
  // By D3DX's rule the pointer holds only until Unlock, so pair each successful Lock with one and
  // copy what must last.
  virtual HRESULT Lock(size_t* size, const void** data) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetType(GUID* type) = 0;
  virtual BOOL IsReference() = 0;
  virtual HRESULT GetChildren(size_t* count) = 0;
  virtual HRESULT GetChild(size_t index, ID3DXFileData** data) = 0;
};

using LPD3DXFILE = ID3DXFile*;
using LPD3DXFILEENUMOBJECT = ID3DXFileEnumObject*;
using LPD3DXFILEDATA = ID3DXFileData*;

// The way in: create the file object, register templates, open a document, then walk its objects.
HRESULT D3DXFileCreate(ID3DXFile** file);

// Identifiers of the standard templates the loaders look for.
extern const GUID TID_D3DRMMesh;
extern const GUID TID_D3DRMFrame;
extern const GUID TID_D3DRMMaterial;
extern const GUID TID_D3DRMMeshMaterialList;
extern const GUID TID_D3DRMFrameTransformMatrix;
extern const GUID TID_D3DRMMeshNormals;
extern const GUID TID_D3DRMMeshTextureCoords;
extern const GUID TID_D3DRMMeshVertexColors;
extern const GUID TID_D3DRMTextureFilename;
extern const GUID TID_D3DRMAnimationSet;
extern const GUID TID_D3DRMAnimation;
extern const GUID TID_D3DRMAnimationKey;
extern const GUID TID_D3DRMAnimationOptions;
extern const GUID DXFILEOBJ_XSkinMeshHeader;
extern const GUID DXFILEOBJ_SkinWeights;
extern const GUID DXFILEOBJ_AnimTicksPerSecond;
extern const GUID DXFILEOBJ_VertexDuplicationIndices;
extern const GUID DXFILEOBJ_DeclData;
