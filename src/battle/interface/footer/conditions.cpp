/*
 * Runs the condition icon over a figure's head from two sides: advance counts the timer down and
 * swaps the icon when it runs out, while draw places the group over the figure and then draws it.
 * The id list feeds the cycle and must stay sorted and free of repeats, because the searches
 * depend on it. Each draw starts fully transparent, and only a placement carried to its end takes
 * on the puppet's fade, so a figure that is gone or out of view shows no icon.
 */
#include "battle/interface/footer/conditions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "battle/interface/actor/actor.h"
#include "battle/interface/footer/figure_facts.h"
#include "battle/interface/footer/footer.h"
#include "battle/interface/footer/screen_point.h"
#include "core/core.h"
#include "puppet/body/puppet.h"
#include "widget/image_box.h"

namespace plovik::Interface {

namespace {

// Taking a step's time off infinity leaves infinity, so with this timer the icon is not switched
// until update sets the timer again.
constexpr double kNoSwitch = std::numeric_limits<double>::infinity();
// A cell is 5 world units wide.
constexpr float kCell = 5.0f;
// Icon pictures are drawn at 1/128 of a cell's projected width, measured at
// the screen's 125 % layout scale.
constexpr double kIconPerPixel = 0.0078125;
constexpr double kLayoutScale = 125.0 / 100.0;
constexpr float kSideShift = 50.0f;
constexpr float kLift = 22.5f;

}  // namespace

conditions_t::conditions_t(const std::shared_ptr<conditions_t>& self, core::core_t* core,
                           std::weak_ptr<actor_t> actor, std::vector<int32_t> new_ids)
    : has_children_t(1.0f, footer_kind::kConditionsPriority),
      enable_pre_shared_from_this(self),
      actor(std::move(actor)),
      core(core) {
  D3DXMatrixIdentity(placed_matrix.get());
  matrix = placed_matrix;
  take(std::move(new_ids));
}

std::shared_ptr<conditions_t> conditions_t::make(core::core_t* core, std::weak_ptr<actor_t> actor,
                                                 std::vector<int32_t> ids) {
  auto made = pre_shared::make_pre_shared<conditions_t>(core, std::move(actor), std::move(ids));
  if (core) {
    if (core->advancers) core->advancers->add(made);
    if (core->draws) core->draws->add(made);
  }
  return made;
}

void conditions_t::take(std::vector<int32_t> new_ids) {
  std::sort(new_ids.begin(), new_ids.end());
  new_ids.erase(std::unique(new_ids.begin(), new_ids.end()), new_ids.end());
  ids = std::move(new_ids);
  if (ids.empty()) timer = kNoSwitch;
}

void conditions_t::update(std::vector<int32_t> new_ids) {
  take(std::move(new_ids));
  if (ids.empty()) return;
  const bool still_shown = std::binary_search(ids.begin(), ids.end(), current);
  // The timer is at most 0.5 while cycling and starts at -1; infinity marks a lone icon. So going
  // from {4} to {4, 7} switches to 7 at once, while a cycling icon that stays listed finishes its
  // half second.
  if (timer <= 1.0 && still_shown) return;
  timer = -1.0;
  pick_next();
}

void conditions_t::pick_next() {
  if (ids.empty()) return;
  if (ids.size() == 1) {
    current = ids.front();
    timer = kNoSwitch;
  } else {
    // Takes the first id above the current one, or the lowest after the last: with {2, 5, 9}, 5 is
    // followed by 9 and 9 by 2. This also works when the current id has left the list.
    const auto next = std::upper_bound(ids.begin(), ids.end(), current);
    current = next == ids.end() ? ids.front() : *next;
    timer = kSwitchSeconds;
  }
  children.clear();
  icon = std::make_shared<widget::image_box_t>(current, D3DXVECTOR2(0.0f, 0.0f), 1.0, 1.0f);
  add(icon);
}

void conditions_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  timer -= state.step;
  if (timer <= 0.0) pick_next();
}

void conditions_t::draw(const draw::state_t& state) {
  alpha = 0.0;
  if (const std::shared_ptr<actor_t> figure = actor.lock()) place(*figure);
  has_children_t::draw(state);
}

void conditions_t::place(const actor_t& figure) {
  const puppet::implement_t* body = figure.puppet ? figure.puppet->body : nullptr;
  if (!body) return;
  const float height = figure_facts::figure_height(figure);
  const float top = static_cast<float>(figure.size - 1) * kCell;
  const D3DXVECTOR3& at = body->position;
  D3DXVECTOR3 points[4] = {at, at + D3DXVECTOR3(0.0f, height, 0.0f), at + D3DXVECTOR3(0.0f, top, 0.0f),
                           at + D3DXVECTOR3(kCell, top, 0.0f)};
  screen_point::project(points, 4);
  const D3DXVECTOR3& head = points[1];
  if (!screen_point::in_view(head.z)) return;
  screen_point::set_draw_key(*this, footer_kind::kConditionsPriority, head.z);
  const double scene = screen_point::scene_scale();
  // The last two points lie one cell apart, so their projected distance gives the figure's size on
  // screen: 128 pixels at a scene scale of 1 give 128 * 0.0078125 / 1.25 = 0.8.
  const float scale =
      static_cast<float>(std::fabs(points[3].x - points[2].x) * kIconPerPixel / (scene * kLayoutScale));
  const int32_t x = screen_point::rounded(head.x);
  const int32_t y = screen_point::rounded(head.y);
  const screen_point::placement_t placed = screen_point::placement();
  // The matrix is rebuilt only when one of its inputs changed. last_scale starts as NaN, which is
  // unequal even to itself, so the first placement builds it.
  if (scale != last_scale || height != last_height || x != last_x || y != last_y ||
      placed != last_placement) {
    last_placement = placed;
    last_scale = scale;
    last_height = height;
    last_x = x;
    last_y = y;
    D3DXMATRIX scaling;
    D3DXMATRIX translation;
    D3DXMatrixScaling(&scaling, scale, scale, 1.0f);
    D3DXMatrixTranslation(&translation, screen_point::logical_x(x) + scale * kSideShift,
                          screen_point::logical_y(y) - scale * height * kLift, 0.0f);
    D3DXMatrixMultiply(placed_matrix.get(), &scaling, &translation);
  }
  matrix = placed_matrix;
  alpha = body->fade;
}

}  // namespace plovik::Interface
