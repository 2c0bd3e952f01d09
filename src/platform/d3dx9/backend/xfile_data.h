// File-object wrappers over a parsed .x document, for the loaders that hand
// data objects to the program's callbacks.
#pragma once

#include <memory>

#include "platform/d3dx9/backend/xfile_reader.h"
#include "platform/d3dx9/d3dx9xof.h"

namespace platform::d3dx9::xfile {

struct parsed_file_t {
  document_t document;
  template_set_t templates;
};

// `file` may be null (GetFile then fails).
ID3DXFileEnumObject* CreateEnumObject(std::shared_ptr<parsed_file_t> parsed, ID3DXFile* file);
// `owner` must come from CreateEnumObject; the data holds a reference to it.
ID3DXFileData* CreateFileData(ID3DXFileEnumObject* owner, const object_t* object);

}  // namespace platform::d3dx9::xfile
