// Damage between two frame lists. Both lists are read side by side, one call
// of each at a time (the reading follows what device_t::replay_call reads).
// A state call that differs "taints" its slot (the render state, the stage
// and type, the texture stage ...) until both lists set the slot alike
// again; a draw that differs, or any draw while a slot is tainted, adds
// where it reaches in either frame. Blending, depth and stencil tests work
// pixel by pixel, so pixels no differing draw reaches come out the same.
#include "platform/d3d9/backend/frame_damage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace platform::d3d9 {
namespace frame_damage_walk {

enum class kind_t { state, target, clear, draw, copy, other };

// One call as the walk needs it.
struct listed_call_t {
  frame_op_t op{};
  size_t begin = 0, end = 0;
  kind_t kind = kind_t::other;
  uint64_t slot = 0;                       // with the op, which state the call sets
  DWORD value = 0;                         // a render state's value, a target's index, an FVF
  const void* object = nullptr;            // a set object, a copy's source
  const void* destination = nullptr;       // a copy's destination
  const void* destination_area = nullptr;  // a copy's destination rectangle
  const void* data = nullptr;              // a matrix, a viewport, the vertices of a *UP draw
  uint32_t data_size = 0;
  D3DPRIMITIVETYPE type{};
  UINT stride = 0;
};

listed_call_t read_call(frame_reader_t& in) {
  listed_call_t c;
  c.begin = in.offset();
  c.op = in.get<frame_op_t>();
  auto d = [&in] { return in.get<DWORD>(); };
  auto blob = [&in, &c] {
    c.data = in.blob();
    c.data_size = in.blob_size();
  };
  c.kind = kind_t::state;
  switch (c.op) {
    case frame_op_t::set_render_state:
      c.slot = in.get<D3DRENDERSTATETYPE>();
      c.value = d();
      break;
    case frame_op_t::set_sampler_state:
    case frame_op_t::set_texture_stage_state:
      c.slot = uint64_t{d()} << 32;
      c.slot |= d();
      d();
      break;
    case frame_op_t::set_texture:
      c.slot = d();
      c.object = in.get<const void*>();
      break;
    case frame_op_t::set_transform:
      c.slot = in.get<D3DTRANSFORMSTATETYPE>();
      blob();
      break;
    case frame_op_t::set_viewport:
      blob();
      break;
    case frame_op_t::set_scissor_rect:
    case frame_op_t::set_material:
      in.blob();
      break;
    case frame_op_t::set_light:
    case frame_op_t::set_clip_plane:
      c.slot = d();
      in.blob();
      break;
    case frame_op_t::light_enable:
      c.slot = d();
      in.get<BOOL>();
      break;
    case frame_op_t::set_fvf:
      c.value = d();
      break;
    case frame_op_t::set_vertex_declaration:
    case frame_op_t::set_indices:
    case frame_op_t::set_vertex_shader:
    case frame_op_t::set_pixel_shader:
      c.object = in.get<const void*>();
      break;
    case frame_op_t::set_stream_source:
      c.slot = in.get<UINT>();
      in.get<const void*>();
      in.get<UINT>();
      in.get<UINT>();
      break;
    case frame_op_t::set_vs_constant_f:
    case frame_op_t::set_vs_constant_i:
    case frame_op_t::set_vs_constant_b:
    case frame_op_t::set_ps_constant_f:
    case frame_op_t::set_ps_constant_i:
    case frame_op_t::set_ps_constant_b:
      c.slot = uint64_t{in.get<UINT>()} << 32;
      in.blob();
      c.slot |= in.get<UINT>();
      break;
    case frame_op_t::set_render_target:
      c.kind = kind_t::target;
      c.value = d();
      c.object = in.get<const void*>();
      break;
    case frame_op_t::set_depth_stencil_surface:
      c.kind = kind_t::target;
      in.get<const void*>();
      break;
    case frame_op_t::clear:
      c.kind = kind_t::clear;
      d();
      in.blob();
      d();
      d();
      in.get<float>();
      d();
      break;
    case frame_op_t::begin_scene:
    case frame_op_t::end_scene:
      c.kind = kind_t::other;
      break;
    case frame_op_t::draw_primitive:
      c.kind = kind_t::draw;
      c.type = in.get<D3DPRIMITIVETYPE>();
      d();
      d();
      break;
    case frame_op_t::draw_indexed_primitive:
      c.kind = kind_t::draw;
      c.type = in.get<D3DPRIMITIVETYPE>();
      in.get<INT>();
      for (int i = 0; i < 4; ++i) in.get<UINT>();
      break;
    case frame_op_t::draw_primitive_up:
      c.kind = kind_t::draw;
      c.type = in.get<D3DPRIMITIVETYPE>();
      in.get<UINT>();
      blob();
      c.stride = in.get<UINT>();
      break;
    case frame_op_t::draw_indexed_primitive_up:
      c.kind = kind_t::draw;
      c.type = in.get<D3DPRIMITIVETYPE>();
      for (int i = 0; i < 3; ++i) in.get<UINT>();
      in.blob();
      in.get<D3DFORMAT>();
      blob();  // every vertex from the first, a superset of those indexed
      c.stride = in.get<UINT>();
      break;
    case frame_op_t::stretch_rect:
      c.kind = kind_t::copy;
      c.object = in.get<const void*>();
      blob();  // the source's rectangle
      c.destination = in.get<const void*>();
      c.destination_area = in.blob();
      if (in.blob_size() != sizeof(RECT)) c.destination_area = nullptr;
      in.get<D3DTEXTUREFILTERTYPE>();
      break;
  }
  c.end = in.offset();
  return c;
}

RECT bounds(const RECT& a, const RECT& b) {
  if (a.right <= a.left || a.bottom <= a.top) return b;
  if (b.right <= b.left || b.bottom <= b.top) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

D3DMATRIX product(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX p;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      p.m[i][j] =
          a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return p;
}

// What one list's calls have set so far, where it places draws.
struct placing_t {
  damage_start_t s;
  D3DMATRIX transform{};  // world * view * projection
  bool transform_valid = false;

  void apply(const listed_call_t& c, const damage_target_t& target) {
    switch (c.op) {
      case frame_op_t::set_render_state:
        if (c.slot == D3DRS_VERTEXBLEND || c.slot == D3DRS_INDEXEDVERTEXBLENDENABLE)
          s.vertex_blend = c.value != 0;
        break;
      case frame_op_t::set_transform:
        if (c.data_size != sizeof(D3DMATRIX)) break;
        if (c.slot == D3DTS_WORLD) std::memcpy(&s.world, c.data, sizeof s.world);
        if (c.slot == D3DTS_VIEW) std::memcpy(&s.view, c.data, sizeof s.view);
        if (c.slot == D3DTS_PROJECTION) std::memcpy(&s.projection, c.data, sizeof s.projection);
        transform_valid = false;
        break;
      case frame_op_t::set_viewport:
        if (c.data_size == sizeof(D3DVIEWPORT9)) std::memcpy(&s.viewport, c.data, sizeof s.viewport);
        break;
      case frame_op_t::set_fvf:
        s.fvf = c.value;
        s.declaration = false;
        break;
      case frame_op_t::set_vertex_declaration:
        s.declaration = c.object != nullptr;
        break;
      case frame_op_t::set_vertex_shader:
        s.vertex_shader = c.object != nullptr;
        break;
      case frame_op_t::set_render_target:
        if (c.value == 0 && c.object) {
          s.render_target = c.object;
          // A new target resets the viewport to all of it.
          if (c.object == target.back_buffer)
            s.viewport = {0, 0, static_cast<DWORD>(target.width), static_cast<DWORD>(target.height), 0, 1};
        }
        break;
      default:
        break;
    }
  }

  RECT viewport_area() const {
    return {static_cast<LONG>(s.viewport.X), static_cast<LONG>(s.viewport.Y),
            static_cast<LONG>(s.viewport.X + s.viewport.Width),
            static_cast<LONG>(s.viewport.Y + s.viewport.Height)};
  }

  // Where a draw reaches: the box of its vertices with a pixel's margin,
  // or the viewport where the vertices cannot be placed here.
  RECT reach(const listed_call_t& c) {
    const RECT whole = viewport_area();
    const DWORD position = s.fvf & D3DFVF_POSITION_MASK;
    const bool pretransformed = position == D3DFVF_XYZRHW;
    if (!c.data || c.stride < (pretransformed ? 8u : 12u) || c.type == D3DPT_POINTLIST || s.declaration ||
        s.vertex_shader || (position != D3DFVF_XYZ && !pretransformed) || (!pretransformed && s.vertex_blend))
      return whole;
    if (!pretransformed && !transform_valid) {
      transform = product(product(s.world, s.view), s.projection);
      transform_valid = true;
    }
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    const auto* bytes = static_cast<const uint8_t*>(c.data);
    for (size_t at = 0; at + c.stride <= c.data_size; at += c.stride) {
      float v[3];
      std::memcpy(v, bytes + at, sizeof v);
      float x = v[0], y = v[1];
      if (!pretransformed) {
        const D3DMATRIX& m = transform;
        const float w = v[0] * m._14 + v[1] * m._24 + v[2] * m._34 + m._44;
        // A vertex behind the eye is clipped: the draw may reach anywhere.
        if (!(w > 1e-6f)) return whole;
        const float nx = (v[0] * m._11 + v[1] * m._21 + v[2] * m._31 + m._41) / w;
        const float ny = (v[0] * m._12 + v[1] * m._22 + v[2] * m._32 + m._42) / w;
        x = static_cast<float>(s.viewport.X) + (nx + 1.0f) * 0.5f * static_cast<float>(s.viewport.Width);
        y = static_cast<float>(s.viewport.Y) + (1.0f - ny) * 0.5f * static_cast<float>(s.viewport.Height);
      }
      if (!std::isfinite(x) || !std::isfinite(y)) return whole;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
    if (!(left <= right)) return RECT{};  // no vertex: nothing drawn
    static constexpr float kLimit = 1 << 20;
    auto clamp = [](float f) { return std::clamp(f, -kLimit, kLimit); };
    RECT box{static_cast<LONG>(std::floor(clamp(left))) - 1, static_cast<LONG>(std::floor(clamp(top))) - 1,
             static_cast<LONG>(std::ceil(clamp(right))) + 2, static_cast<LONG>(std::ceil(clamp(bottom))) + 2};
    // Transformed vertices are clipped to the viewport.
    if (!pretransformed)
      box = {std::max(box.left, whole.left), std::max(box.top, whole.top), std::min(box.right, whole.right),
             std::min(box.bottom, whole.bottom)};
    return box;
  }
};

// The slots that differ between the lists at the point reached.
class taint_t {
 public:
  bool any() const { return count_ > 0; }
  bool add(uint64_t key) {
    if (find(key) != count_) return true;
    if (count_ == keys_.size()) return false;
    keys_[count_++] = key;
    return true;
  }
  void remove(uint64_t key) {
    const size_t at = find(key);
    if (at != count_) keys_[at] = keys_[--count_];
  }

 private:
  size_t find(uint64_t key) const {
    return static_cast<size_t>(std::find(keys_.begin(), keys_.begin() + count_, key) - keys_.begin());
  }
  std::array<uint64_t, 64> keys_{};
  size_t count_ = 0;
};

uint64_t slot_key(const listed_call_t& c) { return (uint64_t{static_cast<uint32_t>(c.op)} << 56) ^ c.slot; }

bool meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool holds(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

// The walk over both lists. A target other than the back buffer is drawn
// whole even in a frame drawn in part; a texture drawn into differently makes
// every draw that samples it differ. Copies from the back buffer into a texture
// ("captures", a blur of what lies under a window, say) need more: drawn in
// part, a capture reads the back buffer as the frame left it outside the
// damage, so a draw that samples it within the damage needs all the
// captured area in the damage, unless the device keeps the capture
// (captures_kept); and a capture of an area that differs makes every draw
// sampling it differ.
class walk_t {
 public:
  walk_t(const frame_list_t& before, const frame_list_t& now, const damage_start_t& start,
         const damage_target_t& target, std::vector<capture_damage_t>* captures)
      : before_(before), now_(now), target_(target), captures_out_(captures), old_place_{start},
        new_place_{start} {
    old_bound_ = new_bound_ = start.textures;
  }

  std::optional<RECT> run() {
    frame_reader_t old_in(before_, before_.size()), new_in(now_, now_.size());
    while (!old_in.done() && !new_in.done())
      if (!step(read_call(old_in), read_call(new_in))) return std::nullopt;
    if (!old_in.done() || !new_in.done()) return std::nullopt;
    return on_target(grown());
  }

 private:
  // The damage so far with each capture a draw within it samples, which
  // may bring more draws within it.
  RECT grown() const {
    RECT damage = damage_;
    for (bool grew = true; grew;) {
      grew = false;
      for (size_t i = 0; i < sample_count_; ++i) {
        const sample_t& u = samples_[i];
        if (meets(u.reach, damage) && !holds(damage, u.captured)) {
          damage = bounds(damage, u.captured);
          grew = true;
        }
      }
    }
    return damage;
  }

  RECT on_target(const RECT& damage) const {
    RECT d{std::max<LONG>(damage.left, 0), std::max<LONG>(damage.top, 0), std::min(damage.right, target_.width),
           std::min(damage.bottom, target_.height)};
    if (d.right <= d.left || d.bottom <= d.top) return RECT{};
    return d;
  }

  struct capture_t {
    const void* texture;
    RECT area;
    bool differs;
    bool kept;  // taken within the damage over the whole capture before
  };
  struct sample_t {
    RECT captured, reach;
  };

  bool step(const listed_call_t& o, const listed_call_t& n) {
    if (o.op != n.op) return false;
    const bool same = o.end - o.begin == n.end - n.begin &&
                      std::memcmp(before_.data() + o.begin, now_.data() + n.begin, o.end - o.begin) == 0;
    old_place_.apply(o, target_);
    new_place_.apply(n, target_);
    if (n.op == frame_op_t::set_texture && !(bind(old_bound_, o) && bind(new_bound_, n))) return false;
    const bool on_back_buffer = old_place_.s.render_target == target_.back_buffer &&
                                new_place_.s.render_target == target_.back_buffer;
    switch (n.kind) {
      case kind_t::state:
        if (same)
          taint_.remove(slot_key(n));
        else if (!taint_.add(slot_key(n)))
          return false;
        return true;
      case kind_t::target:
        return same && !(n.op == frame_op_t::set_render_target && n.value != 0);
      case kind_t::clear:
        if (!same) return false;
        if (taint_.any()) {
          if (!on_back_buffer) return changed_elsewhere();
          damage_ = bounds(damage_, bounds(old_place_.viewport_area(), new_place_.viewport_area()));
        }
        return true;
      case kind_t::draw:
        return draw(o, n, same, on_back_buffer);
      case kind_t::copy:
        return copy(n, same);
      case kind_t::other:
        return true;
    }
    return true;
  }

  static bool bind(std::array<const void*, D3D_MAX_SAMPLERS>& bound, const listed_call_t& c) {
    if (c.slot < bound.size()) {
      bound[c.slot] = c.object;
      return true;
    }
    // A vertex sampler: unset, it samples no capture.
    return c.object == nullptr;
  }

  // What another target holds differs: the texture it is a level of is
  // marked, so that a draw sampling it differs. A target of no texture
  // could only be copied, which the walk does not follow.
  bool changed_elsewhere() {
    if (old_place_.s.render_target != new_place_.s.render_target || !target_.texture_of) return false;
    const void* texture = target_.texture_of(new_place_.s.render_target);
    if (!texture) return false;
    if (std::find(changed_.begin(), changed_.begin() + changed_count_, texture) !=
        changed_.begin() + changed_count_)
      return true;
    if (changed_count_ == changed_.size()) return false;
    changed_[changed_count_++] = texture;
    return true;
  }

  bool samples(const void* texture) const {
    return std::find(old_bound_.begin(), old_bound_.end(), texture) != old_bound_.end() ||
           std::find(new_bound_.begin(), new_bound_.end(), texture) != new_bound_.end();
  }

  bool draw(const listed_call_t& o, const listed_call_t& n, bool same, bool on_back_buffer) {
    bool differs = !same || taint_.any();
    for (size_t i = 0; i < changed_count_; ++i) differs |= samples(changed_[i]);
    const capture_t* sampled[D3D_MAX_SAMPLERS];
    size_t sampled_count = 0;
    for (size_t i = 0; i < capture_count_; ++i) {
      const capture_t& c = captures_[i];
      if (!samples(c.texture)) continue;
      differs |= c.differs;
      if (!c.kept && sampled_count < D3D_MAX_SAMPLERS) sampled[sampled_count++] = &c;
    }
    if (!differs && sampled_count == 0) return true;
    // Only draws into the back buffer are clipped when a frame is drawn in
    // part; a capture drawn elsewhere could reach anything.
    if (!on_back_buffer) return sampled_count == 0 && changed_elsewhere();
    const RECT reach = bounds(old_place_.reach(o), new_place_.reach(n));
    if (differs) damage_ = bounds(damage_, reach);
    for (size_t i = 0; i < sampled_count; ++i) {
      if (sample_count_ == samples_.size()) return false;
      samples_[sample_count_++] = {sampled[i]->area, reach};
    }
    return true;
  }

  bool copy(const listed_call_t& n, bool same) {
    if (!same) return false;
    const void* source_texture = target_.texture_of ? target_.texture_of(n.object) : nullptr;
    for (size_t i = 0; i < capture_count_; ++i)
      if (source_texture && captures_[i].texture == source_texture) return false;
    for (size_t i = 0; i < changed_count_; ++i)
      if (source_texture && changed_[i] == source_texture) return false;
    if (n.object != target_.back_buffer) return true;
    // A capture: it must land in a texture this walk can follow.
    const void* texture = target_.texture_of ? target_.texture_of(n.destination) : nullptr;
    if (!texture || n.destination == target_.back_buffer) return false;
    RECT area{0, 0, target_.width, target_.height};
    if (n.data && n.data_size == sizeof(RECT)) std::memcpy(&area, n.data, sizeof area);
    capture_t* slot = nullptr;
    for (size_t i = 0; i < capture_count_ && !slot; ++i)
      if (captures_[i].texture == texture) slot = &captures_[i];
    if (!slot) {
      if (capture_count_ == captures_.size()) return false;
      slot = &captures_[capture_count_++];
    }
    *slot = {texture, area, meets(area, damage_), kept(n, area)};
    if (captures_out_) captures_out_->push_back({n.begin, on_target(grown())});
    return true;
  }

  // Whether the device takes this capture through its keep (as
  // device_t::capture_through_keep decides, from the same rectangles).
  bool kept(const listed_call_t& n, const RECT& area) const {
    if (!target_.captures_kept || !n.destination_area) return false;
    RECT into;
    std::memcpy(&into, n.destination_area, sizeof into);
    return into.right - into.left == area.right - area.left &&
           into.bottom - into.top == area.bottom - area.top;
  }

  const frame_list_t& before_;
  const frame_list_t& now_;
  const damage_target_t& target_;
  std::vector<capture_damage_t>* captures_out_;
  placing_t old_place_, new_place_;
  std::array<const void*, D3D_MAX_SAMPLERS> old_bound_{}, new_bound_{};
  taint_t taint_;
  RECT damage_{};
  std::array<capture_t, 8> captures_{};
  size_t capture_count_ = 0;
  std::array<sample_t, 64> samples_{};
  size_t sample_count_ = 0;
  std::array<const void*, 8> changed_{};  // textures drawn into differently
  size_t changed_count_ = 0;
};

}  // namespace frame_damage_walk

std::optional<RECT> frame_damage(const frame_list_t& before, const frame_list_t& now,
                                 const damage_start_t& start, const damage_target_t& target,
                                 std::vector<capture_damage_t>* captures) {
  if (captures) captures->clear();
  return frame_damage_walk::walk_t(before, now, start, target, captures).run();
}

}  // namespace platform::d3d9
