/*
 * Turns a model name into one counted reference held by the caller. The cache name is tried first,
 * then the object folder, then the enemy folder, and a fresh object is named only after its load
 * has succeeded. release_model_ref gives the reference back.
 */
#include "effect/resources/effect_model.h"

#include <cstring>
#include <memory>
#include <string>

#include "effect/resources/reduce_scope.h"
#include "framework/graphics/xobject/d3d_object.h"
#include "plib/archive.h"
#include "plib/resource_path.h"

namespace {

std::string mesh_path(RESOURCE_FOLDER folder, const char* name) {
  const char* path = GetResourcePath(folder, name);
  // Null cannot build a std::string, so it becomes an empty one that the caller tests for.
  return path ? path : std::string();
}

}  // namespace

bool LoadEffectModel(D3DObject** out, const char* name, const char* cache_name) {
  if (!out) return false;
  *out = nullptr;
  if (cache_name) {
    if (D3DObject* found = D3DObject::Find(cache_name)) {
      found->AddRef();
      *out = found;
      return true;
    }
  }
  // Checked only after the cache, so a null name still succeeds when the cache name is known.
  if (!name) return false;
  std::string path = mesh_path(RESOURCE_FOLDER::OBJECT_MESH, name);
  if (path.empty() || !FileExists(path.c_str())) path = mesh_path(RESOURCE_FOLDER::ENEMY_MESH, name);
  if (path.empty()) return false;
  const texture_reduce_scope_t reduce(FieldReduceDivisor());
  if (FAILED(D3DObject::Load(out, path.c_str())) || !*out) {
    *out = nullptr;
    return false;
  }
  if (cache_name) {
    // The extra byte copies the terminating zero.
    const size_t length = std::strlen(cache_name);
    (*out)->name = std::make_unique<char[]>(length + 1);
    std::memcpy((*out)->name.get(), cache_name, length + 1);
  }
  return true;
}

void release_model_ref(D3DObject** model) {
  if (!model || !*model) return;
  // The destructor clears the object when the last reference goes.
  (*model)->DropReference();
  *model = nullptr;
}
