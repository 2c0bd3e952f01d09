/*
 * Keeps one ground quad per figure and queues it in a drawer the shadows share, so they go out as
 * one batch. set_alpha turns the figure's alpha into a vertex colour and a number of passes;
 * update finds the ground point, rebuilds the corners when the point or width changed, and appends
 * them. The colour also depends on the width, so update runs set_alpha again on a new width before
 * it rebuilds. The drawer's flush counter, compared with frame_stamp, keeps a second update in one
 * frame from adding the quad twice.
 */
#include "puppet/shadow/shadow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>

#include "core/core.h"
#include "core/layer3d/layer3d.h"
#include "plib/saturate.h"

namespace plovik::puppet {

namespace {

using round_drawer_t = core::ROUND_SHADOW::shadow_t;

// The quad stands this high above the ground.
constexpr float kShadowLift = 0.2f;
// A darkness far above 100 would multiply the passes without bound; past this
// many the quad is simply drawn at full alpha.
constexpr int32_t kMostPasses = 16;
// Alpha bytes at or below this draw nothing worth the triangles.
constexpr uint32_t kFaintestAlpha = 8;

const core::ROUND_SHADOW::vertex_t kTemplateQuad[4] = {
    {{-0.5f, 0, -0.5f, 0}, 0, 0},
    {{0.5f, 0, -0.5f, 0}, 1, 0},
    {{-0.5f, 0, 0.5f, 0}, 0, 1},
    {{0.5f, 0, 0.5f, 0}, 1, 1},
};
// Both triangles wind the same way and share the edge between corners 1 and 2.
constexpr uint16_t kQuadIndices[6] = {0, 2, 1, 3, 1, 2};

// One drawer serves every figure's shadow while any lives. A layer that does
// not list it yet gets it added, so a drawer outliving one scene still draws
// in the next.
std::shared_ptr<round_drawer_t> shared_drawer(figure_shadow_t::drawer_list_t* drawers) {
  // Held weakly, so the cache alone does not keep the drawer alive; once its last holder is gone,
  // the next shadow makes a new one.
  static std::weak_ptr<round_drawer_t> cache;
  std::shared_ptr<round_drawer_t> drawer = cache.lock();
  if (!drawer) {
    drawer = std::make_shared<round_drawer_t>(plovik::string_t("battle\\shadow"));
    cache = drawer;
  }
  if (drawers) {
    const bool listed = std::any_of(drawers->begin(), drawers->end(),
                                    [&](const auto& held) { return held.lock() == drawer; });
    if (!listed) drawers->push_back(drawer);
  }
  return drawer;
}

figure_shadow_t::drawer_list_t* drawers_of(core::core_t& core) {
  auto* layer = dynamic_cast<core::has_3d_t::implement_t*>(core.layer3d);
  return layer ? &layer->shadows : nullptr;
}

// Having no point is kept as a null pointer rather than an empty list, which is what ground()
// tests.
std::unique_ptr<figure_shadow_t::locaters_t> kept_locaters(figure_shadow_t::locaters_t points) {
  std::erase(points, nullptr);
  if (points.empty()) return nullptr;
  return std::make_unique<figure_shadow_t::locaters_t>(std::move(points));
}

}  // namespace

figure_shadow_t::figure_shadow_t(core::core_t& core, locaters_t points, float factor,
                                 const D3DXVECTOR3& shift, float dark)
    : figure_shadow_t(drawers_of(core), std::move(points), factor, shift, dark) {}

figure_shadow_t::figure_shadow_t(drawer_list_t* drawers, locaters_t points, float factor,
                                 const D3DXVECTOR3& shift, float dark)
    : drawer(shared_drawer(drawers)),
      locaters(kept_locaters(std::move(points))),
      darkness(dark),
      offset(shift),
      has_offset(shift.x != 0 || shift.y != 0 || shift.z != 0),
      size_factor(factor) {
  D3DXMatrixIdentity(&transform);
  // rebuild() writes only position and colour, so the other vertex values come from this copy.
  std::copy(std::begin(kTemplateQuad), std::end(kTemplateQuad), vertices);
}

figure_shadow_t::~figure_shadow_t() = default;

void figure_shadow_t::set_alpha(int32_t value) {
  alpha = value;
  const int32_t v = std::max(saturate_int32(static_cast<float>(value) * alpha_factor), 0);
  // Alpha beyond one byte is spread over repeated draws: 300 gives 2 passes of 150, 255 gives 2 of
  // 127, and 5000 is held to 16 of 255.
  passes = std::min(v / 255 + 1, kMostPasses);
  const uint32_t byte = static_cast<uint32_t>(std::min(v / passes, 255));
  const uint32_t next = (byte << 24) | 0x00FFFFFFu;
  if (next == colour) return;
  colour = next;
  for (auto& vertex : vertices) vertex.diffuse = colour;
}

void figure_shadow_t::update(const D3DXVECTOR3& at, float figure_width) {
  position = at;
  width = figure_width;
  D3DXVECTOR3 place = ground();
  // Only x and z move here; rebuild() adds offset.y to the finished corners.
  if (has_offset) {
    place.x += offset.x;
    place.z += offset.z;
  }
  bool changed = place.x != last_position.x || place.y != last_position.y || place.z != last_position.z;
  if (figure_width != last_width) {
    last_width = figure_width;
    // The cube root lets the factor grow slowly with size, up to a cap: a size of 8 would give 2,
    // is cut to 1.5, and with darkness 50 ends as 0.75.
    alpha_factor = std::min(std::cbrt(size_factor * figure_width), 1.5f) * darkness / 100.0f;
    set_alpha(alpha);
    changed = true;
  }
  if (changed) {
    last_position = place;
    rebuild();
  }
  if ((colour >> 24) > kFaintestAlpha && drawer && drawer->flushes != frame_stamp) append();
}

D3DXVECTOR3 figure_shadow_t::ground() {
  if (!locaters) return position;
  points_.clear();
  for (const auto& point : *locaters)
    if (const D3DXVECTOR3* p = point->position()) points_.push_back(*p);
  switch (points_.size()) {
    case 0:
      return position;
    case 1:
      return points_[0];
    case 2:
      return D3DXVECTOR3((points_[0].x + points_[1].x) * 0.5f, (points_[0].y + points_[1].y) * 0.5f,
                         (points_[0].z + points_[1].z) * 0.5f);
    default: {
      D3DXVECTOR3 centre(0, 0, 0);
      float radius = 0;
      D3DXComputeBoundingSphere(points_.data(), static_cast<DWORD>(points_.size()), sizeof(D3DXVECTOR3),
                                &centre, &radius);
      return centre;
    }
  }
}

void figure_shadow_t::rebuild() {
  const float s = size_factor * width;
  D3DXMATRIX scaling, translation;
  D3DXMatrixScaling(&scaling, s, 0, s);
  // The height is the fixed lift, not last_position.y, so the quad does not rise with the figure.
  // Scaling must come first in the product below, or the position would be scaled too. With
  // size_factor 2 and width 3 the corners lie 3 units either side of the centre.
  D3DXMatrixTranslation(&translation, last_position.x, kShadowLift, last_position.z);
  D3DXMatrixMultiply(&transform, &scaling, &translation);
  for (size_t i = 0; i < 4; ++i) {
    const D3DXVECTOR3 corner(kTemplateQuad[i].x, kTemplateQuad[i].y, kTemplateQuad[i].z);
    D3DXVECTOR3 moved;
    D3DXVec3TransformCoord(&moved, &corner, &transform);
    if (has_offset) moved.y += offset.y;
    vertices[i].x = moved.x;
    vertices[i].y = moved.y;
    vertices[i].z = moved.z;
    vertices[i].diffuse = colour;
  }
}

void figure_shadow_t::append() {
  // The quad's first index in the shared batch; 65532 is the last that fits, its fourth corner
  // then being 65535.
  const size_t base = drawer->vertices.size();
  // The batch is indexed with 16 bits.
  if (base + 4 > 0x10000) return;
  frame_stamp = drawer->flushes;
  // Passes repeat the six indices over the same four vertices, so a darker shadow takes no more
  // vertex room.
  for (int32_t pass = 0; pass < passes; ++pass)
    for (uint16_t index : kQuadIndices) drawer->indices.push_back(static_cast<uint16_t>(base + index));
  drawer->vertices.insert(drawer->vertices.end(), std::begin(vertices), std::end(vertices));
}

}  // namespace plovik::puppet
