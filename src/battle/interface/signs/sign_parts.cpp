/*
 * Gives the signs their common plumbing: a keyed and listed picture, entry into the core's two
 * lists, and projection to logical pixels. The picture and the sign are registered separately, so
 * a sign needs both make_picture and join to be seen and to move.
 */
#include "battle/interface/signs/sign_parts.h"

#include "battle/interface/footer/screen_point.h"
#include "core/core.h"
#include "core/suicider.h"
#include "widget/image_box.h"

namespace plovik::Interface::signs {

std::shared_ptr<widget::image_box_t> make_picture(core::core_t* core, int32_t image, D3DXVECTOR2 at,
                                                  draw::priority_id priority, double alpha) {
  auto picture = std::make_shared<widget::image_box_t>(image, at, alpha, 1.0f);
  screen_point::set_draw_key(*picture, priority, kSubOrder);
  // Without a core or draw container the picture is still returned, merely unlisted, so callers
  // can use it unchecked.
  if (core && core->draws) core->draws->add(picture);
  return picture;
}

void join(core::core_t* core, const std::shared_ptr<advancer::node_t>& advancing,
          const std::shared_ptr<suicider::node_t>& owned) {
  // With no core nothing takes ownership, and the sign lives only as long as the caller's pointer.
  if (!core) return;
  if (core->advancers) core->advancers->add(advancing);
  core->adopt(owned);
}

D3DXVECTOR2 screen_of(const D3DXVECTOR3& world) {
  // Projection overwrites its argument, hence the copy.
  D3DXVECTOR3 point = world;
  screen_point::project(&point, 1);
  return {screen_point::logical_x(point.x), screen_point::logical_y(point.y)};
}

}  // namespace plovik::Interface::signs
