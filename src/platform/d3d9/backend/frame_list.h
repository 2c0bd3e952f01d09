// A frame's device calls written down in order as bytes: enough to compare a
// frame with the one before it and to make the calls again later. Arguments
// are copied (what a pointer argument points at included), so two frames
// that made the same calls with the same data have the same bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform::d3d9 {

// The calls a frame list holds; each is followed by its arguments in the
// order of the method's parameters.
enum class frame_op_t : uint32_t {
  set_render_state,
  set_sampler_state,
  set_texture_stage_state,
  set_texture,
  set_transform,
  set_viewport,
  set_scissor_rect,
  set_material,
  set_light,
  light_enable,
  set_clip_plane,
  set_fvf,
  set_vertex_declaration,
  set_stream_source,
  set_indices,
  set_vertex_shader,
  set_pixel_shader,
  set_vs_constant_f,
  set_vs_constant_i,
  set_vs_constant_b,
  set_ps_constant_f,
  set_ps_constant_i,
  set_ps_constant_b,
  set_render_target,
  set_depth_stencil_surface,
  clear,
  begin_scene,
  end_scene,
  draw_primitive,
  draw_indexed_primitive,
  draw_primitive_up,
  draw_indexed_primitive_up,
  stretch_rect,
};

// A span of caller memory copied into the list; null stays null.
struct frame_blob_t {
  const void* data;
  size_t size;
};

class frame_list_t {
 public:
  size_t size() const { return size_; }
  const uint8_t* data() const { return bytes_.data(); }
  void clear() { size_ = 0; }
  void swap(frame_list_t& other) {
    bytes_.swap(other.bytes_);
    std::swap(size_, other.size_);
  }

  template <class T>
  void put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>,
                  "a value whose bytes are all its own");
    append(&value, sizeof value);
  }
  void put(float value) { append(&value, sizeof value); }
  // The copy starts at a multiple of 16 bytes, so a replayed call reads
  // matrices and vertices from aligned memory.
  void put(const frame_blob_t& blob) {
    put(static_cast<uint32_t>(blob.data ? blob.size : kNoBlob));
    if (!blob.data) return;
    // The padding is written too: equal calls give equal bytes.
    static constexpr uint8_t kZeros[16] = {};
    append(kZeros, (16 - size_ % 16) % 16);
    append(blob.data, blob.size);
  }
  static constexpr uint32_t kNoBlob = 0xFFFFFFFFu;

  // Whether `count` bytes from `from` are the same in both lists.
  bool same_span(const frame_list_t& other, size_t from, size_t count) const {
    return other.size() >= from + count && size() >= from + count &&
           std::memcmp(data() + from, other.data() + from, count) == 0;
  }

 private:
  // The storage grows by doubling and is kept when the list is cleared, so
  // a call's bytes are copied in place without resizing the vector.
  void append(const void* p, size_t n) {
    if (bytes_.size() - size_ < n) bytes_.resize(std::max(bytes_.size() * 2, size_ + n));
    if (n) std::memcpy(bytes_.data() + size_, p, n);
    size_ += n;
  }
  std::vector<uint8_t> bytes_;
  size_t size_ = 0;  // bytes in use, at the front of bytes_
};

// Reads a list back in the order it was written.
class frame_reader_t {
 public:
  frame_reader_t(const frame_list_t& list, size_t end)
      : base_(list.data()), at_(list.data()), end_(list.data() + end) {}
  bool done() const { return at_ >= end_; }
  // Bytes read so far.
  size_t offset() const { return static_cast<size_t>(at_ - base_); }
  // The size of the last blob read (0 for a null one).
  uint32_t blob_size() const { return blob_size_; }
  template <class T>
  T get() {
    T value;
    std::memcpy(&value, at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  // The copy of a blob, or null where the caller passed null.
  const void* blob() {
    const uint32_t size = get<uint32_t>();
    blob_size_ = size == frame_list_t::kNoBlob ? 0 : size;
    if (size == frame_list_t::kNoBlob) return nullptr;
    at_ = base_ + (static_cast<size_t>(at_ - base_) + 15) / 16 * 16;
    const void* data = at_;
    at_ += size;
    return data;
  }

 private:
  const uint8_t* base_;
  const uint8_t* at_;
  const uint8_t* end_;
  uint32_t blob_size_ = 0;
};

}  // namespace platform::d3d9
