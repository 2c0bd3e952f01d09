// The widgets the panels are made of, made one way: pictures of the image
// table and image-font numbers at a position, and the portrait of a
// "btActor" record ("battle\ch%03d" of its character number).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/nodes.h"
#include "platform/d3dx9/d3dx9math.h"
#include "widget/image_box.h"
#include "widget/image_text.h"

namespace plovik::Interface {

// Scale 1.
std::shared_ptr<widget::image_box_t> make_picture(int32_t image, D3DXVECTOR2 at, double alpha);
std::shared_ptr<widget::image_text_t> make_number(int32_t font, D3DXVECTOR2 at, widget::align_t align,
                                                  double alpha, float scale = 1.0f);

// A picture file of the PICTURE folder drawn with its top-left corner at
// the position.
class portrait_box_t final : public draw::node_t, public widget::detail::image_quad_t {
 public:
  // Loads the picture (nothing is drawn when it cannot be read).
  portrait_box_t(std::string name, D3DXVECTOR2 at);
  void draw(const draw::state_t& state) override;

  // The picture's name in the PICTURE folder, e.g. "battle\ch007".
  std::string name;
  D3DXVECTOR2 position;
  double alpha = 1.0;
};

// The portrait picture's name of `actor_id`: "battle\ch%03d" with `suffix`
// when that picture exists, else without; empty when the id has no
// "btActor" record.
std::string portrait_name(int32_t actor_id, const char* suffix);
// The portrait at (0, 0), alpha 1; null without a record.
std::shared_ptr<portrait_box_t> make_portrait(int32_t actor_id, const char* suffix = "");

}  // namespace plovik::Interface
