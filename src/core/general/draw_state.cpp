/*
 * Turns each bone's matrix, filter, blend and alpha into the draw state its children inherit. A
 * chain starts at the root state, which takes the cached scene matrix, and each child state is
 * computed from its parent state plus one bone. One shared identity matrix marks "no transform"
 * and is recognised by pointer, so it must never be written through. Device scopes open only where
 * a value differs from the inherited one, so child states must end before their parent.
 */
#include "core/general/draw_state.h"

#include <cmath>
#include <cstring>

#include "core/graphic/defaults.h"
#include "core/graphic/state_scope.h"
#include "framework/graphics/d3d_application.h"

namespace plovik::draw {

namespace {

std::shared_ptr<D3DXMATRIX>& transform_slot() {
  static std::shared_ptr<D3DXMATRIX> transform;
  return transform;
}

const std::shared_ptr<D3DXMATRIX>& shared_identity() {
  static const std::shared_ptr<D3DXMATRIX> identity = graphic::identity_matrix();
  return identity;
}

bool equals_identity(const D3DXMATRIX& m) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m.m[r][c] != identity.m[r][c]) return false;
  return true;
}

// Point sampling keeps pixels exact only for an unscaled, unrotated bone.
int32_t filter_for(std::shared_ptr<D3DXMATRIX>& matrix) {
  if (!matrix || matrix.get() == shared_identity().get()) return kFilterPoint;
  // A separate matrix equal to the identity is swapped for the shared one, so later states built
  // from this bone skip the product and this element-by-element test.
  if (equals_identity(*matrix)) {
    matrix = shared_identity();
    return kFilterPoint;
  }
  D3DXVECTOR3 scale, translation;
  D3DXQUATERNION rotation;
  if (!decompose(matrix, scale, rotation, translation)) return kFilterLinear;
  if (scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f) return kFilterLinear;
  if (!(rotation.x == 0 && rotation.y == 0 && rotation.z == 0 && rotation.w == 1)) {
    D3DXQuaternionNormalize(&rotation, &rotation);
  }
  // The clamp keeps acos from returning NaN when rounding pushes w past 1. Both w = 1 (angle 0)
  // and w = -1 (angle 2π) mean no rotation, hence the fmod.
  const double w = std::fmin(1.0, std::fmax(-1.0, static_cast<double>(rotation.w)));
  const double angle = 2.0 * std::acos(w);
  return std::fmod(angle, 2.0 * M_PI) == 0.0 ? kFilterPoint : kFilterLinear;
}

}  // namespace

has_bone_t::has_bone_t() : matrix(shared_identity()) {}

const std::shared_ptr<D3DXMATRIX>& scene_transform() {
  auto& slot = transform_slot();
  if (!slot) {
    auto matrix = std::make_shared<D3DXMATRIX>();
    D3DXMatrixIdentity(matrix.get());
    const float sx = static_cast<float>(SceneRect.right - SceneRect.left) / 1280.0f;
    const float sy = static_cast<float>(SceneRect.bottom - SceneRect.top) / 720.0f;
    if (sx != 1.0f || sy != 1.0f) {
      D3DXMATRIX scaling;
      D3DXMatrixScaling(&scaling, sx, sy, 1.0f);
      D3DXMatrixMultiply(matrix.get(), matrix.get(), &scaling);
    }
    // Translating after scaling keeps the offset in unscaled target pixels: with the rectangle (0,
    // 120)-(1920, 1200), the logical point (100, 100) scales by 1.5 to (150, 150), then moves to
    // (150, 270).
    if (SceneRect.left != 0 || SceneRect.top != 0) {
      D3DXMATRIX translation;
      D3DXMatrixTranslation(&translation, static_cast<float>(SceneRect.left),
                            static_cast<float>(SceneRect.top), 0.0f);
      D3DXMatrixMultiply(matrix.get(), matrix.get(), &translation);
    }
    slot = std::move(matrix);
  }
  return slot;
}

int32_t root_filter() { return graphic::scope_2d_filter() == D3DTEXF_POINT ? kFilterPoint : kFilterLinear; }

// States already built share ownership of the old matrix and keep using it.
void forget_scene_transform() {
  transform_slot().reset();
  graphic::forget_scope_2d_filter();
}

bool decompose(const std::shared_ptr<D3DXMATRIX>& matrix, D3DXVECTOR3& scale, D3DXQUATERNION& rotation,
               D3DXVECTOR3& translation) {
  if (!matrix || matrix.get() == shared_identity().get()) {
    scale = D3DXVECTOR3(1, 1, 1);
    rotation = D3DXQUATERNION(0, 0, 0, 1);
    translation = D3DXVECTOR3(0, 0, 0);
    return true;
  }
  return SUCCEEDED(D3DXMatrixDecompose(&scale, &rotation, &translation, matrix.get()));
}

state_t::state_t(root_tag_t) : transform(scene_transform()) {
  const int32_t f = root_filter();
  filter[0] = 0;
  filter[1] = f;
  blend[0] = -1;
  blend[1] = 1;
  point = f < kFilterLinear;
  alpha = 1.0;
}

state_t::state_t(const state_t& parent, has_bone_t& bone) {
  // A bone without a transform of its own hands its children the parent's
  // matrix itself: no product to allocate each frame, and what is keyed on
  // the matrix (the text records' decompositions) stays valid between frames.
  if (!bone.matrix || bone.matrix.get() == shared_identity().get()) {
    transform = parent.transform;
  } else {
    has_bone_t::product_cache_t& cache = bone.cache;
    // Comparing contents rather than pointers also catches a bone matrix edited in place. The
    // product test comes first because the cached copies hold nothing usable before the first
    // product.
    if (!cache.product || std::memcmp(&cache.bone, bone.matrix.get(), sizeof(D3DXMATRIX)) != 0 ||
        std::memcmp(&cache.parent, parent.transform.get(), sizeof(D3DXMATRIX)) != 0) {
      cache.bone = *bone.matrix;
      cache.parent = *parent.transform;
      auto product = std::make_shared<D3DXMATRIX>();
      D3DXMatrixMultiply(product.get(), &cache.bone, &cache.parent);
      cache.product = std::move(product);
    }
    transform = cache.product;
  }

  int32_t f;
  if (bone.filter != kFilterAuto) {
    // An explicit filter wins, then a linear parent; only under a point parent does the bone's own
    // matrix decide, so an automatic bone scaled by 2 turns linear there.
    f = bone.filter;
  } else if (parent.filter[1] > kFilterPoint) {
    f = parent.filter[1];
  } else {
    f = filter_for(bone.matrix);
  }
  filter[0] = parent.filter[1];
  filter[1] = f;
  blend[0] = parent.blend[1];
  blend[1] = bone.blend == -1 ? parent.blend[1] : bone.blend;
  point = f < kFilterLinear;
  alpha = parent.alpha * bone.alpha;
  if (f != filter[0] && f != kFilterAuto) open_filter_scope(f);
  if (blend[1] != blend[0] && blend[1] != -1) blend_scope_.emplace(blend[1]);
}

void state_t::open_filter_scope(int32_t f) {
  filter_scope_.emplace(f == kFilterPoint ? D3DTEXF_POINT : D3DTEXF_LINEAR);
}

// Opened unconditionally, since children that inherit these values set nothing themselves and rely
// on the device already holding them.
void state_t::open_root_scopes() {
  open_filter_scope(filter[1]);
  blend_scope_.emplace(1);
}

}  // namespace plovik::draw
