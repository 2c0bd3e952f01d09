// Copy-on-write of shared records: a holder about to write into its record
// first gets one of its own, so records shared by others (the static
// defaults among them) never change under them.
#pragma once

#include <memory>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::graphic {

// An empty holder gets a new zeroed record; one sharing its record (use count
// above 1) gets a copy; a sole owner keeps its record. Returns the record the
// holder now owns alone.
template <class T>
T& shared_unique(std::shared_ptr<T>& record) {
  if (!record)
    record = std::make_shared<T>();
  else if (record.use_count() > 1)
    record = std::make_shared<T>(*record);
  return *record;
}

inline D3DXMATRIXA16& shared_matrix_unique(std::shared_ptr<D3DXMATRIXA16>& matrix) {
  return shared_unique(matrix);
}

inline D3DVIEWPORT9& shared_viewport_unique(std::shared_ptr<D3DVIEWPORT9>& viewport) {
  return shared_unique(viewport);
}

}  // namespace plovik::graphic
