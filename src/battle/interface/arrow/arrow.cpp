#include "battle/interface/arrow/arrow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

#include "battle/interface/moves/arc.h"
#include "core/graphic/blend.h"
#include "core/graphic/graphic_device.h"
#include "core/graphic/state_keepers.h"
#include "core/view/camera_snapshot.h"
#include "core/view/render_pass.h"
#include "framework/graphics/d3d_application.h"
#include "platform/d3dx9/d3dx9line.h"
#include "plib/log.h"

namespace plovik::Interface {

namespace arrow_parts {

constexpr int32_t kSteps = arrow_t::kSteps;

constexpr float kPi = 3.14159265358979f;
constexpr DWORD kVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE;
// The parameter step on either side of a sample that gives its direction on
// the screen, in samples.
constexpr float kSideStep = 0.1f;
// Half-widths in width units: the tail's, the growth up to the head's base,
// the base's own, and the narrowing from the base to the tip.
constexpr float kTailWidth = 0.05f;
constexpr float kBodyGrowth = 0.95f;
constexpr float kHeadBase = 3.0f;
constexpr float kHeadNarrowing = 2.95f;
// Back-buffer pixels per width unit and of the outline, at scene scale 1.
constexpr float kWidthUnit = 10.0f;
constexpr float kOutlineWidth = 1.5f;
// The head's length: the end slope is measured over +-0.1 of a sample and
// compared against a run of 0.2; the result scales 2500 / 30 by the length.
constexpr float kSlopeRun = 0.2f;
constexpr float kHeadScale = 2500.0f;
// A pair ordered by x only when the arc runs more than three times as far
// along z as along x.
constexpr float kSteepRatio = 3.0f;
constexpr uint16_t kStepIndices[6] = {0, 2, 1, 1, 2, 3};

// The arc's profile over the distance s from the start: a s'^2 + b s' + c
// with s' = s + shift.
struct profile_t {
  double a = 0, b = 0, c = 0, shift = 0;
  float at(float s) const {
    const double u = static_cast<double>(s) + shift;
    return static_cast<float>(a * u * u + b * u + c);
  }
};

// The parabola through (0, 0), (l / 2, middle) and (l, end), solved in a
// coordinate shifted until neither of the first two abscissas is 0 (for
// l > 0 a shift of 1), so that the plain elimination never meets a zero.
profile_t fit_profile(float l, float middle, float end) {
  double shift = 0;
  while (shift == 0 || shift + l / 2.0 == 0) shift += 1;
  const double x[3] = {shift, shift + l / 2.0, shift + l};
  augmented_3x4_t m{};
  for (size_t row = 0; row < 3; ++row) {
    m[0][row] = x[row] * x[row];
    m[1][row] = x[row];
    m[2][row] = 1;
  }
  m[3] = {0, middle, end};
  gauss_jordan(m);
  return {m[3][0], m[3][1], m[3][2], shift};
}

struct arc_path_t {
  D3DXVECTOR3 from;
  D3DXVECTOR3 span;
  float length;
  profile_t profile;
  D3DXVECTOR3 at(float t) const {
    return {from.x + t * span.x, from.y + profile.at(t * length), from.z + t * span.z};
  }
};

bool finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The first sample of the head's base: a steep end or a long arc makes the
// head short, always leaving at least one sample on either side.
int32_t head_sample(const arc_path_t& arc) {
  const float l = arc.length;
  const float rise = std::fabs(arc.profile.at(l * (kSteps + kSideStep) / kSteps) -
                               arc.profile.at(l * (kSteps - kSideStep) / kSteps));
  const float slope = std::sqrt(std::atan2(rise, kSlopeRun));
  // Bounded before the cast: short arcs give very large spans.
  const float span = std::trunc(kHeadScale / (slope + 1.0f) / l / static_cast<float>(kSteps));
  const int32_t o = static_cast<int32_t>(std::clamp(span, 1.0f, static_cast<float>(kSteps)));
  return std::max(kSteps - o, 1);
}

}  // namespace arrow_parts
using namespace arrow_parts;

std::shared_ptr<arrow_t> arrow_t::make(D3DCOLOR colour, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                                       float height) {
  std::shared_ptr<arrow_t> arrow(new arrow_t());
  if (!arrow->lay_out(colour, from, to, height)) return {};
  arrow->make_line();
  return arrow;
}

arrow_t::~arrow_t() {
  RemoveDeviceResetHandler(&on_device_reset, this);
  if (line) line->Release();
}

bool arrow_t::lay_out(D3DCOLOR colour, const D3DXVECTOR3& from, const D3DXVECTOR3& to, float height) {
  body_colour = (colour & 0xFFFFFFu) | ((colour >> 1) & 0x7F000000u);
  outline_colour = 0xFF000000u | ((colour >> 1) & 0x7F7F7Fu);
  if (!finite(from) || !finite(to) || !std::isfinite(height)) return false;

  arc_path_t arc{from, to - from, 0.0f, {}};
  arc.length = D3DXVec3Length(&arc.span);
  if (!(arc.length >= kShortest)) return false;
  steep = std::fabs(arc.span.z) > kSteepRatio * std::fabs(arc.span.x);
  forward = arc.span.z > 0.0f;
  arc.profile = fit_profile(arc.length, arc.span.y / 2 + height, arc.span.y);
  head = head_sample(arc);

  const graphic::device_snapshot_t& camera = graphic::camera_snapshot.device;
  const float unit = static_cast<float>(SceneScale) * kWidthUnit;
  std::vector<D3DXVECTOR3> screen;
  screen.reserve(2 * (kSteps + 2));
  for (int32_t i = 0; i <= kSteps; ++i) {
    const float n = static_cast<float>(kSteps);
    const D3DXVECTOR3 along[3] = {arc.at((static_cast<float>(i) - kSideStep) / n),
                                  arc.at(static_cast<float>(i) / n),
                                  arc.at((static_cast<float>(i) + kSideStep) / n)};
    D3DXVECTOR3 seen[3];
    D3DXVec3ProjectArray(seen, sizeof(D3DXVECTOR3), along, sizeof(D3DXVECTOR3), &camera.viewport,
                         &camera.combined, nullptr, nullptr, 3);
    const float theta = std::atan2(seen[2].y - seen[0].y, seen[2].x - seen[0].x);
    const D3DXVECTOR2 side(std::cos(theta - kPi / 2), std::sin(theta - kPi / 2));
    const float fi = static_cast<float>(i);
    const float h = static_cast<float>(head);
    const float half = i <= head ? (kBodyGrowth * fi / h + kTailWidth) * unit
                                 : (kHeadNarrowing * (fi - n) / (h - n) + kTailWidth) * unit;
    auto add_pair = [&](float w) {
      screen.emplace_back(seen[1].x + side.x * w, seen[1].y + side.y * w, seen[1].z);
      screen.emplace_back(seen[1].x - side.x * w, seen[1].y - side.y * w, seen[1].z);
    };
    add_pair(half);
    if (i == head) add_pair(kHeadBase * unit);
  }
  std::vector<D3DXVECTOR3> world(screen.size());
  if (!D3DXVec3UnprojectArray(world.data(), sizeof(D3DXVECTOR3), screen.data(), sizeof(D3DXVECTOR3),
                              &camera.viewport, &camera.combined, nullptr, nullptr,
                              static_cast<unsigned>(screen.size())))
    return false;

  body.reserve(world.size());
  for (size_t k = 0; k + 1 < world.size(); k += 2) {
    // Each pair is the point on the offset side first, or, for an arc along
    // z, the one on the side of smaller x when it runs away from the camera.
    const D3DXVECTOR3* first = &world[k];
    const D3DXVECTOR3* second = &world[k + 1];
    if (steep && (forward ? second->x < first->x : second->x > first->x)) std::swap(first, second);
    body.push_back({first->x, first->y, first->z, body_colour});
    body.push_back({second->x, second->y, second->z, body_colour});
  }
  shade = body;
  for (vertex_t& v : shade) v.diffuse = outline_colour;

  indices.reserve(6 * kSteps);
  for (int32_t i = 0; i <= kSteps; ++i) {
    if (i == head) continue;
    for (const uint16_t k : kStepIndices) indices.push_back(static_cast<uint16_t>(2 * i + k));
  }

  // One side forwards, the other backwards, and closed.
  std::deque<D3DXVECTOR3> around;
  for (size_t k = 0; k + 1 < shade.size(); k += 2) {
    around.emplace_back(shade[k].x, shade[k].y, shade[k].z);
    around.emplace_front(shade[k + 1].x, shade[k + 1].y, shade[k + 1].z);
  }
  outline.assign(around.begin(), around.end());
  outline.push_back(outline.front());
  return true;
}

void arrow_t::make_line() {
  AddDeviceResetHandler(&on_device_reset, this);
  IDirect3DDevice9* device = graphic::device();
  if (!device) return;
  if (FAILED(D3DXCreateLine(device, &line)) || !line) {
    line = nullptr;
    LogPrintf("battle: the aiming arrow's outline drawer could not be made; the arrow has no outline");
    return;
  }
  line->SetAntialias(TRUE);
  line->SetWidth(static_cast<float>(SceneScale) * kOutlineWidth);
}

void arrow_t::on_device_reset(bool after, bool /*succeeded*/, void* context) {
  ID3DXLine* drawer = static_cast<arrow_t*>(context)->line;
  if (!drawer) return;
  if (after)
    drawer->OnResetDevice();
  else
    drawer->OnLostDevice();
}

void arrow_t::render(const render::pass_t& pass) {
  if (pass.pass != kPass || indices.empty()) return;
  IDirect3DDevice9* device = graphic::device();
  if (!device) return;
  // Nothing drawn earlier in the frame may hide the arrow.
  device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  graphic::fvf_keeper_t format(kVertexFormat);
  graphic::stage0_texture_clearer_t texture;
  graphic::indices_keeper_t index_buffer;
  graphic::stream_source_keeper_t stream;
  graphic::blend_keeper_t blend(graphic::default_blend_ex().get());
  graphic::world_transform_keeper_t world;
  graphic::render_state_keeper_t alpha_blend(D3DRS_ALPHABLENDENABLE, TRUE);
  graphic::render_state_keeper_t alpha_test(D3DRS_ALPHATESTENABLE, FALSE);
  graphic::render_state_keeper_t depth_test(D3DRS_ZENABLE, D3DZB_TRUE);
  graphic::render_state_keeper_t depth_write(D3DRS_ZWRITEENABLE, TRUE);
  graphic::render_state_keeper_t depth_function(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  graphic::render_state_keeper_t fog(D3DRS_FOGENABLE, FALSE);
  graphic::render_state_keeper_t lighting(D3DRS_LIGHTING, FALSE);
  graphic::render_state_keeper_t cull(D3DRS_CULLMODE, D3DCULL_CW);
  const auto draw = [&](const std::vector<vertex_t>& vertices) {
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size()),
                                   static_cast<UINT>(indices.size() / 3), indices.data(), D3DFMT_INDEX16,
                                   vertices.data(), sizeof(vertex_t));
  };
  draw(shade);
  graphic::render_state_keeper_t other_side(D3DRS_CULLMODE, D3DCULL_CCW);
  draw(body);
  if (!line) return;
  graphic::render_state_keeper_t no_depth(D3DRS_ZENABLE, D3DZB_FALSE);
  line->DrawTransform(outline.data(), static_cast<DWORD>(outline.size()), &pass.snapshot.combined,
                      outline_colour);
}

}  // namespace plovik::Interface
