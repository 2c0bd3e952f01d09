// The 2-D draw state that flows from a core down its tree of draw nodes:
// the accumulated transform, the texture filter and blend preset (each an
// inherited and an own value), the opacity, and the scopes that set the
// device while the state lives.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/graphic/blend.h"
#include "core/graphic/state_keepers.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::draw {

// What a node with children carries for them.
struct has_bone_t {
  has_bone_t();
  std::shared_ptr<D3DXMATRIX> matrix;  // the shared identity by default
  int32_t filter = 0;                  // 0 automatic, 1 point, 2 linear
  int32_t blend = -1;                  // preset number, -1 inherits
  double alpha = 1.0;

  // The last product handed to the children and the two matrices it was made
  // from: while neither changes, the children get the same matrix again (no
  // allocation, and what is keyed on the matrix stays valid). A product once
  // handed out is never written again; a change makes a new one.
  struct product_cache_t {
    std::shared_ptr<D3DXMATRIX> product;
    D3DXMATRIX bone, parent;
  };
  product_cache_t cache;
};

// Filter values.
constexpr int32_t kFilterAuto = 0;
constexpr int32_t kFilterPoint = 1;
constexpr int32_t kFilterLinear = 2;

struct root_tag_t {};
constexpr root_tag_t root{};

struct state_t {
  // The state every core draw starts from (no scopes of its own).
  explicit state_t(root_tag_t);
  // The state of a node's children; may replace a bone matrix equal to the
  // identity by the shared identity.
  state_t(const state_t& parent, has_bone_t& bone);
  state_t(const state_t&) = delete;
  state_t& operator=(const state_t&) = delete;

  // Sets sampler 0's filters to the root filter and blend preset 1 while the
  // state lives (a core's draw passes).
  void open_root_scopes();

  std::shared_ptr<D3DXMATRIX> transform;
  int32_t filter[2];  // inherited, own
  int32_t blend[2];   // inherited, own
  bool point;
  double alpha;

 private:
  void open_filter_scope(int32_t filter);
  std::optional<graphic::texture_filter_keeper_t> filter_scope_;
  std::optional<graphic::blend_preset_keeper_t> blend_scope_;
};

// The letterbox transform of the logical 1280 x 720 screen, built at the
// first use from the scene rectangle and kept for the run.
const std::shared_ptr<D3DXMATRIX>& scene_transform();
// The root filter: point at a scene scale of exactly 1, else linear.
int32_t root_filter();
// Lets the next use decide both again (tests that change the back buffer).
void forget_scene_transform();

// Scale, rotation and translation of a matrix; the shared identity needs no
// arithmetic.
bool decompose(const std::shared_ptr<D3DXMATRIX>& matrix, D3DXVECTOR3& scale, D3DXQUATERNION& rotation,
               D3DXVECTOR3& translation);

}  // namespace plovik::draw
