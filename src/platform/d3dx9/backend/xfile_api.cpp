// ID3DXFile and its enumeration objects over the .x reader.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/report.h"
#include "platform/d3dx9/backend/com_ref.h"
#include "platform/d3dx9/backend/file_io.h"
#include "platform/d3dx9/backend/xfile_data.h"
#include "platform/d3dx9/backend/xfile_reader.h"
#include "platform/d3dx9/d3dx9xof.h"

namespace {

using platform::d3dx9::com_object_t;
using namespace platform::d3dx9::xfile;

// The last eight bytes go into Data4 exactly as given, so the arguments read in the same order as
// the text form: the TID_D3DRMMesh values below spell 3D82AB44-62DA-11CF-AB39-0020AF71E433. Being
// constexpr, it lets those constants be initialised before any run-time initialisers run.
constexpr GUID make_guid(DWORD a, WORD b, WORD c, BYTE d0, BYTE d1, BYTE d2, BYTE d3, BYTE d4, BYTE d5,
                         BYTE d6, BYTE d7) {
  return GUID{a, b, c, {d0, d1, d2, d3, d4, d5, d6, d7}};
}

using shared_document_t = parsed_file_t;

// Enumerates the objects of one parsed document. It shares ownership of the document and keeps a
// counted reference on the file object, if there is one. Every file_data_t holds a reference back
// to its enumerator, so a caller may release the enumerator first and go on using the data
// objects.
class enum_object_t final : public com_object_t<ID3DXFileEnumObject> {
 public:
  enum_object_t(ID3DXFile* file, std::shared_ptr<shared_document_t> doc);
  ~enum_object_t() override;
  HRESULT GetFile(ID3DXFile** file) override;
  // Counts only the objects listed directly in the document; those nested inside them are reached
  // through file_data_t::GetChildren.
  HRESULT GetChildren(size_t* count) override {
    if (!count) return E_POINTER;
    *count = doc_->document.objects.size();
    return S_OK;
  }
  HRESULT GetChild(size_t index, ID3DXFileData** data) override;
  HRESULT GetDataObjectByName(const char* name, ID3DXFileData** data) override;

  const std::shared_ptr<shared_document_t>& document() const { return doc_; }

 private:
  // Counted by hand: the constructor adds a reference and the destructor releases it. May be null,
  // so each use checks it.
  ID3DXFile* file_;
  std::shared_ptr<shared_document_t> doc_;
};

// A view of one object inside the owner's document. object_ is a plain pointer into that document,
// and the reference on owner_ is what keeps it valid. Name, id and type are read from the object
// itself, while data and children go through target().
class file_data_t final : public com_object_t<ID3DXFileData> {
 public:
  file_data_t(enum_object_t* owner, const object_t* object) : owner_(owner), object_(object) {
    owner_->AddRef();
  }
  ~file_data_t() override { owner_->Release(); }

  HRESULT GetEnum(ID3DXFileEnumObject** enum_object) override {
    if (!enum_object) return E_POINTER;
    owner_->AddRef();
    *enum_object = owner_;
    return S_OK;
  }
  // Meant for two calls: with a null name it stores the size needed, terminator included, and with
  // a buffer it copies the text. For "Box" the size is 4, so a buffer of 3 is refused and *size is
  // left unchanged. An object with an empty name reports 1.
  HRESULT GetName(char* name, size_t* size) override {
    if (!size) return E_POINTER;
    const std::string& n = object_->name;
    if (!name) {
      *size = n.size() + 1;
      return S_OK;
    }
    if (*size < n.size() + 1) return D3DXFERR_BADVALUE;
    std::memcpy(name, n.c_str(), n.size() + 1);
    *size = n.size() + 1;
    return S_OK;
  }
  HRESULT GetId(GUID* id) override {
    if (!id) return E_POINTER;
    *id = object_->id;
    return S_OK;
  }
  // Gives out a pointer straight into the document's own buffer, without a copy. It stays valid
  // only while something keeps the document alive, such as this object, and Unlock has nothing to
  // undo.
  HRESULT Lock(size_t* size, const void** data) override {
    if (!size || !data) return E_POINTER;
    const object_t& target = object_->target();
    *size = target.data.size();
    *data = target.data.data();
    return S_OK;
  }
  HRESULT Unlock() override { return S_OK; }
  HRESULT GetType(GUID* type) override {
    if (!type) return E_POINTER;
    *type = object_->type->guid;
    return S_OK;
  }
  BOOL IsReference() override { return object_->reference ? TRUE : FALSE; }
  HRESULT GetChildren(size_t* count) override {
    if (!count) return E_POINTER;
    *count = object_->target().children.size();
    return S_OK;
  }
  // The child takes its reference on the enumerator rather than on this object, so it outlives its
  // parent without trouble.
  HRESULT GetChild(size_t index, ID3DXFileData** data) override {
    if (!data) return E_POINTER;
    const object_t& target = object_->target();
    if (index >= target.children.size()) return D3DXFERR_NOMOREOBJECTS;
    *data = new file_data_t(owner_, target.children[index].get());
    return S_OK;
  }

 private:
  enum_object_t* owner_;
  const object_t* object_;
};

// Owns the set of known templates and turns a memory block or a file on disk into an enumerator.
// Each enumerator gets its own copy of the set, so templates registered later do not affect
// documents already parsed.
class file_t final : public com_object_t<ID3DXFile> {
 public:
  HRESULT CreateEnumObject(const void* source, D3DXF_FILELOADOPTIONS options,
                           ID3DXFileEnumObject** enum_object) override {
    // Once this check passes, the output is cleared first, so every later failure leaves the
    // caller with null instead of a stale pointer.
    if (!source || !enum_object) return E_POINTER;
    *enum_object = nullptr;
    std::vector<uint8_t> bytes;
    const void* data = nullptr;
    size_t size = 0;
    // Used only in the parse error report; a file source replaces it with its path.
    std::string name = platform::d3dx9::MemorySourceName();
    if (options == D3DXF_FILELOAD_FROMMEMORY) {
      const auto* memory = static_cast<const D3DXF_FILELOADMEMORY*>(source);
      data = memory->lpMemory;
      size = memory->dSize;
    } else if (options == D3DXF_FILELOAD_FROMFILE) {
      name = static_cast<const char*>(source);
      if (FAILED(platform::d3dx9::ReadWholeFile("ID3DXFile::CreateEnumObject", name.c_str(), &bytes)))
        return D3DXFERR_FILENOTFOUND;
      // data points into bytes, which therefore has to stay in scope and unchanged until
      // ParseDocument has returned.
      data = bytes.data();
      size = bytes.size();
    } else {
      return E_NOTIMPL;
    }
    auto doc = std::make_shared<shared_document_t>();
    // The parser receives a pointer to this copy, so whatever it does to the templates stays with
    // this document and never reaches templates_.
    doc->templates = templates_;
    std::string error;
    if (!ParseDocument(data, size, &doc->templates, &doc->document, &error)) {
      platform::Report("%s: %s: %s", "ID3DXFile::CreateEnumObject", name.c_str(), error.c_str());
      return D3DXFERR_PARSEERROR;
    }
    *enum_object = new enum_object_t(this, std::move(doc));
    return S_OK;
  }
  HRESULT RegisterTemplates(const void* data, size_t size) override {
    if (!data) return E_POINTER;
    std::string error;
    // Registration works on a copy that is moved into place only on success, so input that fails
    // halfway leaves the current set as it was.
    template_set_t added = templates_;
    if (!added.Register(data, size, &error)) {
      platform::Report("%s: %s", "ID3DXFile::RegisterTemplates", error.c_str());
      return D3DXFERR_PARSEERROR;
    }
    templates_ = std::move(added);
    return S_OK;
  }

 private:
  // Standard templates are known from the start; registering them again is
  // harmless.
  template_set_t templates_ = StandardTemplates();
};

enum_object_t::enum_object_t(ID3DXFile* file, std::shared_ptr<shared_document_t> doc)
    : file_(file), doc_(std::move(doc)) {
  if (file_) file_->AddRef();
}
enum_object_t::~enum_object_t() {
  if (file_) file_->Release();
}

HRESULT enum_object_t::GetFile(ID3DXFile** file) {
  if (!file) return E_POINTER;
  // An enumerator built through the free CreateEnumObject function may have no file object to
  // return.
  if (!file_) return E_NOTIMPL;
  file_->AddRef();
  *file = file_;
  return S_OK;
}

HRESULT enum_object_t::GetChild(size_t index, ID3DXFileData** data) {
  if (!data) return E_POINTER;
  if (index >= doc_->document.objects.size()) return D3DXFERR_NOMOREOBJECTS;
  *data = new file_data_t(this, doc_->document.objects[index].get());
  return S_OK;
}

// Looks the name up in the document's by_name index instead of walking the object list. On a miss
// *data is not written, so callers must test the result before using it.
HRESULT enum_object_t::GetDataObjectByName(const char* name, ID3DXFileData** data) {
  if (!name || !data) return E_POINTER;
  auto it = doc_->document.by_name.find(name);
  if (it == doc_->document.by_name.end()) return D3DXFERR_NOTFOUND;
  *data = new file_data_t(this, it->second);
  return S_OK;
}

}  // namespace

namespace platform::d3dx9::xfile {

ID3DXFileEnumObject* CreateEnumObject(std::shared_ptr<parsed_file_t> parsed, ID3DXFile* file) {
  return new enum_object_t(file, std::move(parsed));
}

// The cast is unchecked, which is why the owner's origin matters. The object must also belong to
// that owner's document, since that is the only document the new reference keeps alive.
ID3DXFileData* CreateFileData(ID3DXFileEnumObject* owner, const object_t* object) {
  return new file_data_t(static_cast<enum_object_t*>(owner), object);
}

}  // namespace platform::d3dx9::xfile

HRESULT D3DXFileCreate(ID3DXFile** file) {
  if (!file) return E_POINTER;
  *file = new file_t;
  return S_OK;
}

// These ids have the same form as the ones file_data_t::GetType returns, so a loader can compare
// the two to recognise an object's type.
const GUID TID_D3DRMMesh =
    make_guid(0x3D82AB44, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
const GUID TID_D3DRMFrame =
    make_guid(0x3D82AB46, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
const GUID TID_D3DRMMaterial =
    make_guid(0x3D82AB4D, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
const GUID TID_D3DRMMeshMaterialList =
    make_guid(0xF6F23F42, 0x7686, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
const GUID TID_D3DRMFrameTransformMatrix =
    make_guid(0xF6F23F41, 0x7686, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
const GUID TID_D3DRMMeshNormals =
    make_guid(0xF6F23F43, 0x7686, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
const GUID TID_D3DRMMeshTextureCoords =
    make_guid(0xF6F23F40, 0x7686, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
const GUID TID_D3DRMMeshVertexColors =
    make_guid(0x1630B821, 0x7842, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
const GUID TID_D3DRMTextureFilename =
    make_guid(0xA42790E1, 0x7810, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
const GUID TID_D3DRMAnimationSet =
    make_guid(0x3D82AB50, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
const GUID TID_D3DRMAnimation =
    make_guid(0x3D82AB4F, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
const GUID TID_D3DRMAnimationKey =
    make_guid(0x10DD46A8, 0x775B, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
const GUID TID_D3DRMAnimationOptions =
    make_guid(0xE2BF56C0, 0x840F, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
const GUID DXFILEOBJ_XSkinMeshHeader =
    make_guid(0x3CF169CE, 0xFF7C, 0x44AB, 0x93, 0xC0, 0xF7, 0x8F, 0x62, 0xD1, 0x72, 0xE2);
const GUID DXFILEOBJ_SkinWeights =
    make_guid(0x6F0D123B, 0xBAD2, 0x4167, 0xA0, 0xD0, 0x80, 0x22, 0x4F, 0x25, 0xFA, 0xBB);
const GUID DXFILEOBJ_AnimTicksPerSecond =
    make_guid(0x9E415A43, 0x7BA6, 0x4A73, 0x87, 0x43, 0xB7, 0x3D, 0x47, 0xE8, 0x84, 0x76);
const GUID DXFILEOBJ_VertexDuplicationIndices =
    make_guid(0xB8D65549, 0xD7C9, 0x4995, 0x89, 0xCF, 0x53, 0xA9, 0xA8, 0xB0, 0x31, 0xE3);
const GUID DXFILEOBJ_DeclData =
    make_guid(0xBF22E553, 0x292C, 0x4781, 0x9F, 0xEA, 0x62, 0xBD, 0x55, 0x4B, 0xDD, 0x93);
