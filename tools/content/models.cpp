// The "model" family: the sample's model character, its .x text checked by
// the game's own .x document reader and copied, and its picture drawn here.
#include <cstdio>
#include <string>

#include "commands.h"
#include "output.h"
#include "picture.h"
#include "platform/d3dx9/d3dx9xof.h"

namespace content {

bool CheckModelText(const std::string& bytes, const char* name) {
  ID3DXFile* file = nullptr;
  if (FAILED(D3DXFileCreate(&file))) return false;
  ID3DXFileEnumObject* document = nullptr;
  HRESULT hr = file->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES);
  const D3DXF_FILELOADMEMORY memory{bytes.data(), bytes.size()};
  if (SUCCEEDED(hr)) hr = file->CreateEnumObject(&memory, D3DXF_FILELOAD_FROMMEMORY, &document);
  size_t objects = 0;
  if (SUCCEEDED(hr)) hr = document->GetChildren(&objects);
  if (document) document->Release();
  file->Release();
  if (FAILED(hr) || objects == 0) {
    std::fprintf(stderr, "%s:1: not an .x document the game reads (0x%08X)\n", name,
                 static_cast<unsigned>(hr));
    return false;
  }
  return true;
}

int CompileModel(const char* source_path, const char* output_path) {
  std::string bytes;
  if (!ReadSourceFile(source_path, &bytes) || !CheckModelText(bytes, source_path)) return 1;
  return WriteContentFile(output_path, std::vector<uint8_t>(bytes.begin(), bytes.end())) ? 0 : 1;
}

int DrawModelPicture(const char* output_path) {
  // Left half a red tunic with a darker belt, right half a face with eyes.
  constexpr int kSize = 64;
  picture_t p(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      rgba_t c;
      if (x < kSize / 2)
        c = (y >= 38 && y < 44) ? rgba_t{90, 40, 20, 255} : rgba_t{210, 40, 35, 255};
      else
        c = ((y >= 24 && y < 30) && ((x >= 38 && x < 42) || (x >= 54 && x < 58)))
                ? rgba_t{30, 30, 40, 255}
                : rgba_t{240, 200, 165, 255};
      p.at(x, y) = c;
    }
  const std::vector<uint8_t> png = EncodePng(p);
  if (png.empty() || !WriteContentFile(output_path, png)) {
    std::fprintf(stderr, "%s: cannot be written\n", output_path);
    return 1;
  }
  return 0;
}

}  // namespace content
