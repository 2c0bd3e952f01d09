/*
 * Sets up the camp's viewers. The base viewer makes a drawing group with the priority it is given,
 * adds it to its kept list and remembers the owning system; the balloon viewer passes its own
 * drawing priority down to it. A text part holds the layout values it was constructed with.
 */
#include "camp/balloon_viewer.h"

#include "core/general/has_children.h"
#include "widget/balloon_box.h"

namespace plovik::camp {

base_viewer_t::base_viewer_t(const std::shared_ptr<base_viewer_t>& self, system_t& owner,
                             draw::priority_id priority)
    : pre_shared::enable_pre_shared_from_this<base_viewer_t>(self),
      group(std::make_shared<draw::has_children_t>(0.0f, priority)),
      system(&owner) {
  kept.push_back(group);
}

base_viewer_t::~base_viewer_t() = default;

balloon_viewer_t::part_t::~part_t() = default;

// Inside the initializers the bare names mean the parameters, so std::move(text) empties the
// argument and not the member.
balloon_viewer_t::text_part_t::text_part_t(double indent, int32_t row, int32_t alignment, string_t text,
                                           int32_t advance, bool emphasis)
    : indent(indent),
      row(row),
      alignment(alignment),
      text(std::move(text)),
      advance(advance),
      emphasis(emphasis) {}

void balloon_viewer_t::text_part_t::compose(draw::has_children_t&, widgets_t&, balloon_viewer_t&) {}

balloon_viewer_t::balloon_viewer_t(const std::shared_ptr<balloon_viewer_t>& self, system_t& system)
    : base_viewer_t(self, system, kDrawPriority) {
  // Separate from the drawing priority, which went to the group through the base.
  order = kAdvancePriority;
}

balloon_viewer_t::~balloon_viewer_t() = default;

std::shared_ptr<void> balloon_viewer_t::show() { return nullptr; }
std::shared_ptr<void> balloon_viewer_t::sheer(bool) { return nullptr; }
balloon_viewer_t::page_t balloon_viewer_t::begin_page() { return {}; }
std::vector<balloon_viewer_t::line_t> balloon_viewer_t::split_lines(const string_t&) { return {}; }
void balloon_viewer_t::advance(const inputter::state_t&) {}
void balloon_viewer_t::update_alpha() {}
std::shared_ptr<balloon_viewer_t> balloon_viewer_t::self() const {
  // shared_from_this() yields the base type; the object is known to be a balloon viewer, so no
  // run-time check is needed.
  return std::static_pointer_cast<balloon_viewer_t>(shared_from_this());
}

int32_t balloon_viewer_t::page_t::add_text(int32_t row, int32_t, const string_t&, bool, bool, double) {
  return row;
}
int32_t balloon_viewer_t::page_t::add_left_text(int32_t row, const string_t&, bool, bool, double) {
  return row;
}

}  // namespace plovik::camp
