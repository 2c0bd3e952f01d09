// What the mesh tests share: the vertices and indices a model's buffers hold,
// read back from the recording device.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effect/meshes/mesh_model.h"

namespace mesh_test_support {

// The elements of a buffer (vertex or index), read under a lock.
template <typename Element, typename Buffer>
std::vector<Element> read_buffer(const Buffer& buffer) {
  std::vector<Element> out(buffer.count);
  void* data = nullptr;
  if (!buffer.get() || FAILED(buffer.get()->Lock(0, 0, &data, D3DLOCK_READONLY)) || !data) {
    ADD_FAILURE() << "the buffer cannot be read";
    return {};
  }
  std::memcpy(out.data(), data, out.size() * sizeof(Element));
  buffer.get()->Unlock();
  return out;
}

inline std::vector<MeshVertex> vertices_of(const C3DModel& model) {
  if (!model.buffers()) return {};
  return read_buffer<MeshVertex>(model.buffers()->vertices);
}

inline std::vector<uint16_t> indices_of(const C3DModel& model) {
  if (!model.buffers()) return {};
  return read_buffer<uint16_t>(model.buffers()->indices);
}

// The alpha byte of each row's first vertex.
inline std::vector<uint32_t> row_alphas(const C3DModel& model) {
  std::vector<uint32_t> out;
  const std::vector<MeshVertex> v = vertices_of(model);
  for (uint32_t r = 0; r <= model.rows() && !v.empty(); ++r)
    out.push_back(v[r * (model.segments() + 1)].diffuse >> 24);
  return out;
}

}  // namespace mesh_test_support
