// The panel under a figure's feet: an HP gauge with a rolling counter, a
// number or a line of text, shown while the player asks for battle texts
// (the setting, the skip key or a show hold), and the show and hide holds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/interface/footer/screen_point.h"
#include "core/general/has_children.h"
#include "core/nodes.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::core {
class core_t;
}

namespace plovik::widget {
class image_box_t;
class image_gauge_t;
class font_text_t;
}  // namespace plovik::widget

namespace plovik::Interface {

class actor_t;
class implement_t;

namespace footer_kind {
constexpr draw::priority_id kConditionsPriority = 0x7FFF8000;
constexpr draw::priority_id kFooterPriority = 0x7FFF8001;
// The marker mask bit a kind-2 footer follows.
constexpr uint32_t kMaskBoundBit = 1u << 5;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kHighlightColour = 0xFFFF952Bu;

// Kinds 6 to 13 always show their gauge; 6 to 11 also show it as a number;
// kind 2 follows the marker mask.
constexpr bool steady_gauge(int32_t kind) { return kind >= 6 && kind <= 13; }
constexpr bool number_text(int32_t kind) { return kind >= 6 && kind <= 11; }
constexpr bool mask_bound(int32_t kind) { return kind == 2; }
// Kinds the hide holds hide.
constexpr bool hideable(int32_t kind) { return kind == 12 || kind == 13; }

struct gauge_images_t {
  int32_t frame;
  int32_t gauge;
};
// The frame and gauge pictures of a kind; a highlighted gauge takes the
// pictures five numbers on.
gauge_images_t gauge_images(int32_t kind, bool highlight);
}  // namespace footer_kind

// The show and hide holds, process-wide: each acts while any of its entries
// lives. Expired entries are dropped from the end before each look.
class hold_list_t {
 public:
  void add(std::weak_ptr<void> entry) { entries_.push_back(std::move(entry)); }
  bool any_live();
  void clear() { entries_.clear(); }

 private:
  std::vector<std::weak_ptr<void>> entries_;
};
hold_list_t& show_holds();
hold_list_t& hide_holds();

class footer_t : public draw::has_children_t {
 public:
  // A part of the footer that makes its widgets on demand.
  class drawer_t {
   public:
    virtual ~drawer_t() = default;
    virtual bool has_content() const = 0;
    virtual void clear() = 0;
    // Makes or refreshes the widgets for the visible kind (0: none, and
    // clears); true when widgets were added to `group`.
    virtual bool build(has_children_t& group, int32_t kind) = 0;

    bool dirty = true;
  };
  class text_t;
  class hp_t;
  class input_t;

  // Whether the footer shows a drawer: it follows the screen-wide show
  // switch (unless it has none) and, for a mask-bound footer, the mask bit.
  struct visibility_t {
    bool shown = false;
    const input_t* input = nullptr;
    bool last_mask_bit = false;

    // Rebuilds the drawer when what it shows changed; whether it has
    // widgets now.
    bool update(footer_t& footer, drawer_t* drawer);
  };

  footer_t(core::core_t* core, std::weak_ptr<actor_t> actor, int32_t kind, const uint32_t* marker_mask);
  ~footer_t() override;
  // A footer registered with the core's draw container.
  static std::shared_ptr<footer_t> make(core::core_t* core, std::weak_ptr<actor_t> actor, int32_t kind,
                                        const uint32_t* marker_mask);

  void draw(const draw::state_t& state) override;

  // value 0 when below 1, else clamped to [1, maximum], the maximum at least
  // 1; mode 1 highlights.
  void set_gauge(double value, double maximum, int32_t mode);
  void set_text(const std::string& text, bool small, uint32_t colour);
  void drop_gauge();
  // Held hidden by the hide list: the gauge goes at once.
  void hide();

  std::weak_ptr<actor_t> actor;
  const uint32_t* marker_mask;
  const int32_t kind;
  const bool steady_gauge;
  const bool number_text;
  const bool mask_bound;
  std::array<int32_t, 2> last_point;
  screen_point::placement_t last_placement;
  // The group's own bone, written in place: the draw state may swap the
  // group's matrix for the program's shared identity while it is one, and
  // that one must never be written.
  std::shared_ptr<D3DXMATRIX> placed_matrix = std::make_shared<D3DXMATRIX>();
  std::shared_ptr<input_t> input;
  visibility_t text_visibility;
  std::shared_ptr<text_t> text;
  visibility_t gauge_visibility;
  std::shared_ptr<hp_t> gauge;
  bool hidden = false;
  core::core_t* core;

 private:
  void place(const actor_t& figure);
};

class footer_t::text_t : public drawer_t {
 public:
  bool has_content() const override { return widget != nullptr; }
  void clear() override { widget.reset(); }
  bool build(has_children_t& group, int32_t kind) override;

  std::shared_ptr<const std::string> text;
  uint32_t colour = footer_kind::kWhite;
  bool small = false;
  std::shared_ptr<widget::font_text_t> widget;
};

// The gauge: a frame and a gauge picture whose value rolls toward the
// target percent.
class footer_t::hp_t : public drawer_t, public advancer::node_t {
 public:
  struct counter_t {
    double target = 0;
    double shown = 0;
    bool moving = false;
    bool started = false;

    // Jumps the first time, then rolls.
    void set(double percent);
    // One live step of `seconds`; true when the shown integer changed.
    bool step(double seconds);
    int32_t shown_integer() const;
  };

  hp_t(int32_t percent, bool highlight);
  bool has_content() const override { return frame != nullptr; }
  void clear() override;
  bool build(has_children_t& group, int32_t kind) override;
  void advance(const inputter::state_t& state) override;

  counter_t counter;
  bool highlight;
  std::shared_ptr<widget::image_box_t> frame;
  std::shared_ptr<widget::image_gauge_t> gauge;
};

// The screen-wide show switch of one core: busy while battle texts are
// asked for.
class footer_t::input_t : public inputter::node_t {
 public:
  explicit input_t(core::core_t* core) : core(core) {}
  void input(inputter::state_t& state) override;
  // The core's switch: the one a live footer of the core holds, or a new one
  // registered with the core's input receivers.
  static std::shared_ptr<input_t> of_core(core::core_t* core);

  bool busy = false;
  core::core_t* core;
};

// While `node` lives the footers of kinds 12 and 13 stay hidden; those of
// the screen's figures hide at once.
void hold_footer_hidden(implement_t& screen, std::weak_ptr<void> node);
// While `node` lives every footer shows its texts.
void hold_footer_shown(std::weak_ptr<void> node);

}  // namespace plovik::Interface
