/*
 * Runs a speech balloon whose visibility, translucency, blur and pages are each controlled by
 * handles that callers hold. The viewer keeps only weak references to those handles, so releasing
 * one is what ends its effect. Requests merely record state: a target alpha, or a page entry whose
 * parts the caller fills in. The per-frame advance then moves the box toward the target alpha,
 * picks the newest live page and, after a short countdown, turns its parts into widgets under the
 * shared draw group.
 */
#include "camp/balloons/balloon_viewer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "camp/support.h"
#include "camp/system.h"
#include "camp/viewers/viewer_widgets.h"
#include "core/general/has_children.h"
#include "core/graphic/draw_values.h"
#include "data/battle/btConfig.h"
#include "data/camp_io.h"
#include "framework/graphics/d3d_application.h"
#include "plib/text_encoding.h"
#include "widget/balloon_box.h"
#include "widget/edge_pattern.h"
#include "widget/font_text.h"
#include "widget/table_icons.h"

namespace plovik::camp {

namespace {

// Battle configuration ids of the translucent balloon's alpha.
constexpr uint32_t kSystemSheerAlpha = 200;
constexpr uint32_t kMenuSheerAlpha = 199;
constexpr double kDefaultSheerAlpha = 0.5;
// Requests closer than this count as the same alpha.
constexpr double kSameAlpha = 0.01;

constexpr uint32_t kIconCodesFlag = 0x800;
constexpr uint32_t kEmphasisFlag = 0x2000000;
constexpr int32_t kRebuildDelay = 2;
constexpr UINT kShiftJis = 932;

// Four back-buffer pixels in logical pixels.
float box_inset() {
  // Dividing by the scale keeps the inset constant on screen: a scale of 2 gives 2 logical pixels.
  // A zero or negative scale falls back to 4.
  const double scale = SceneScale;
  return static_cast<float>(scale > 0 ? 4.0 / scale : 4.0);
}

}  // namespace

// ---- Viewer base ----

base_viewer_t::base_viewer_t(const std::shared_ptr<base_viewer_t>& self, system_t& owner,
                             draw::priority_id priority)
    : pre_shared::enable_pre_shared_from_this<base_viewer_t>(self),
      group(std::make_shared<draw::has_children_t>(0.0f, priority)),
      system(&owner) {
  kept.push_back(group);
  owner.draws->add(group);
}

base_viewer_t::~base_viewer_t() = default;

// ---- Handles ----

class balloon_viewer_t::show_t {
 public:
  explicit show_t(const std::shared_ptr<balloon_viewer_t>& viewer) : viewer_(viewer) {
    // The group stays invisible until the next advance sees just_shown, so the box never appears
    // with an alpha left from an earlier showing.
    viewer->group->alpha = 0.0;
    viewer->just_shown = true;
  }
  ~show_t() {
    // The weak pointer lets a caller's handle outlive the viewer; the release then does nothing.
    if (auto viewer = viewer_.lock()) viewer->group->alpha = 0.0;
  }
  show_t(const show_t&) = delete;
  show_t& operator=(const show_t&) = delete;

 private:
  std::weak_ptr<balloon_viewer_t> viewer_;
};

// One translucency request. By the time its destructor runs, the weak entry in the viewer's list
// has already expired, so update_alpha drops it and falls back to an older request.
class balloon_viewer_t::sheer_t {
 public:
  sheer_t(const std::shared_ptr<balloon_viewer_t>& viewer, double alpha) : viewer_(viewer), alpha(alpha) {}
  virtual ~sheer_t() {
    if (auto viewer = viewer_.lock()) viewer->update_alpha();
  }
  sheer_t(const sheer_t&) = delete;
  sheer_t& operator=(const sheer_t&) = delete;

 private:
  std::weak_ptr<balloon_viewer_t> viewer_;

 public:
  const double alpha;
};

// Blurs the box for as long as it exists. All live sheer handles share one instance, so the blur
// ends only with the last of them.
class balloon_viewer_t::bokeh_t {
 public:
  explicit bokeh_t(const std::shared_ptr<widget::balloon_box_t>& box) : box_(box) {
    if (box) box->set_blur(true);
  }
  virtual ~bokeh_t() {
    if (auto box = box_.lock()) box->set_blur(false);
  }
  bokeh_t(const bokeh_t&) = delete;
  bokeh_t& operator=(const bokeh_t&) = delete;

 private:
  std::weak_ptr<widget::balloon_box_t> box_;
};

// ---- Parts ----

balloon_viewer_t::part_t::~part_t() = default;

balloon_viewer_t::text_part_t::text_part_t(double indent, int32_t row, int32_t alignment, string_t text,
                                           int32_t advance, bool emphasis)
    : indent(indent),
      row(row),
      alignment(alignment),
      text(std::move(text)),
      advance(advance),
      emphasis(emphasis) {}

D3DXVECTOR2 balloon_viewer_t::text_part_t::position() const {
  const double x = widget::round_even(indent * kTextHeight * 0.5);
  // Single precision, as the layout was tuned with it.
  const float y = static_cast<float>(row * 2800 / 100) * 0.25f + static_cast<float>(kTextHeight) - 3.75f;
  return D3DXVECTOR2(static_cast<float>(x), widget::round_even(y));
}

void balloon_viewer_t::text_part_t::compose(draw::has_children_t& group, widgets_t& widgets,
                                            balloon_viewer_t& viewer) {
  auto widget = std::make_shared<widget::font_text_t>(kTextHeight, position(), colour, 1.0);
  set_text(*widget, text);
  widget->set_align({alignment, 1});
  uint32_t flags = widget->draw_flags & ~kIconCodesFlag;
  flags = emphasis ? flags | kEmphasisFlag : flags & ~kEmphasisFlag;
  widget->set_draw_flags(flags);
  widget->set_icon_sheet(viewer.icon_sheet);
  if (viewer.in_battle) widget->set_edge(widget::kEdgeThickOutline, kBattleOutline);
  group.add(widget);
  widgets.push_back(std::move(widget));
}

// ---- Pages ----

int32_t balloon_viewer_t::page_t::add_text(int32_t row, int32_t alignment, const string_t& text, bool split,
                                           bool emphasis, double indent) {
  // A default-constructed page has no parts list; the row comes back unchanged, so chained layout
  // code still works.
  if (!parts) return row;
  if (!split) {
    parts->push_back(std::make_shared<text_part_t>(indent, row, alignment, text, 4, emphasis));
    return row + 4;
  }
  for (line_t& line : split_lines(text)) {
    parts->push_back(
        std::make_shared<text_part_t>(indent, row, alignment, std::move(line.text), line.advance, emphasis));
    row += line.advance;
  }
  return row;
}

int32_t balloon_viewer_t::page_t::add_left_text(int32_t row, const string_t& text, bool split, bool emphasis,
                                                double indent) {
  if (!parts) return row;
  return add_text(row, -1, text, split, emphasis, indent);
}

std::vector<balloon_viewer_t::line_t> balloon_viewer_t::split_lines(const string_t& text) {
  std::vector<line_t> lines;
  if (text.empty()) return lines;
  const std::wstring wide = StringToWide(kShiftJis, text.c_str(), text.length());
  // Separators: CR LF, or a lone CR, LF or slash; a lone LF ends a line of
  // kind 1, the others of kind 4.
  size_t from = 0;
  bool split = false;
  for (size_t at = 0; at < wide.size(); ++at) {
    const wchar_t c = wide[at];
    if (c != L'\r' && c != L'\n' && c != L'/') continue;
    const size_t length = c == L'\r' && at + 1 < wide.size() && wide[at + 1] == L'\n' ? 2 : 1;
    // For example, "a\nb/c" yields a with advance 1, then b and c with advance 4. Adjacent
    // separators keep the empty line between them.
    lines.push_back({narrow_basic_string(wide.data() + from, at - from), length == 1 && c == L'\n' ? 1 : 4});
    from = at + length;
    // The loop's own increment then lands on the first character after the separator, which also
    // steps over the LF of a CR LF pair.
    at = from - 1;
    split = true;
  }
  // Text without a separator is returned in its original bytes, skipping the round trip through
  // wide characters.
  if (!split) {
    lines.push_back({text, 4});
    return lines;
  }
  // A separator at the very end adds no empty last line: "a/" is one line.
  if (from < wide.size()) lines.push_back({narrow_basic_string(wide.data() + from, wide.size() - from), 4});
  return lines;
}

// ---- The viewer ----

balloon_viewer_t::balloon_viewer_t(const std::shared_ptr<balloon_viewer_t>& self, system_t& owner)
    : base_viewer_t(self, owner, kDrawPriority) {
  order = kAdvancePriority;
  icon_sheet = make_table_icon_sheet();
  in_battle = owner.io && owner.io->in_battle();
  group->matrix = graphic::translation_matrix(kAreaLeft, kAreaTop);
  group->alpha = 0.0;
  owner.advancers->add(std::shared_ptr<advancer::node_t>(self));
  const float inset = box_inset();
  box = add_balloon_box(*group, {inset, inset, kAreaWidth - inset, kAreaHeight - inset});
}

balloon_viewer_t::~balloon_viewer_t() = default;

std::shared_ptr<balloon_viewer_t> balloon_viewer_t::self() const {
  return std::static_pointer_cast<balloon_viewer_t>(shared_from_this());
}

std::shared_ptr<void> balloon_viewer_t::show() {
  // Further callers share the live handle, so the balloon is not hidden and restarted, and it
  // stays up until all of them let go.
  if (auto live = shown.lock()) return live;
  auto handle = std::make_shared<show_t>(self());
  shown = handle;
  return handle;
}

std::shared_ptr<void> balloon_viewer_t::sheer(bool system_windows) {
  auto handle = std::make_shared<std::pair<std::shared_ptr<sheer_t>, std::shared_ptr<bokeh_t>>>();
  handle->second = blur.lock();
  if (!handle->second) {
    handle->second = std::make_shared<bokeh_t>(box);
    blur = handle->second;
  }
  const double alpha =
      battle::config_double(system_windows ? kSystemSheerAlpha : kMenuSheerAlpha, kDefaultSheerAlpha);
  while (!sheers.empty() && sheers.back().expired()) sheers.pop_back();
  std::shared_ptr<sheer_t> request = sheers.empty() ? nullptr : sheers.back().lock();
  // Only the newest request may be shared, since reusing an older one would not put this alpha on
  // top. With 0.5 newest, asking for 0.505 joins it, while 0.6 adds a new request.
  if (request && std::fabs(request->alpha - alpha) > kSameAlpha) request.reset();
  if (!request) {
    request = std::make_shared<sheer_t>(self(), alpha);
    sheers.push_back(request);
  }
  handle->first = std::move(request);
  update_alpha();
  return handle;
}

void balloon_viewer_t::update_alpha() {
  // Requests act as a stack: with 0.5 and then 0.3 held, releasing 0.3 returns the target to 0.5,
  // and releasing both makes it 1.0. One that expires below a live one stays listed until it
  // reaches the end.
  while (!sheers.empty()) {
    if (auto request = sheers.back().lock()) {
      target_alpha = request->alpha;
      return;
    }
    sheers.pop_back();
  }
  target_alpha = 1.0;
}

balloon_viewer_t::page_t balloon_viewer_t::begin_page() {
  std::erase_if(pages, [](const auto& entry) { return entry.second.owner.expired(); });
  // Sequence 0 means "no page".
  if (++page_counter == 0) ++page_counter;
  auto handle = std::make_shared<int>(0);
  // The newest page always has the highest key, which is how advance finds it. Keys start again at
  // 0 once the map is empty, so the sequence, not the key, tells pages apart.
  const int32_t key = pages.empty() ? 0 : pages.rbegin()->first + 1;
  page_entry_t& entry = pages[key];
  entry.owner = handle;
  entry.sequence = page_counter;
  // Map entries do not move, so the parts pointer survives later insertions. It is valid only
  // while the handle is held, because an entry with an expired owner gets erased.
  return {handle, &entry.parts};
}

void balloon_viewer_t::advance(const inputter::state_t& state) {
  if (!state.advancing) return;
  if (!shown.expired()) {
    // The first advance after show jumps straight to the target alpha; only later changes fade.
    if (just_shown) {
      just_shown = false;
      group->alpha = 1.0;
      set_alpha(*box, target_alpha);
    } else {
      // At 2.0 per second, going from 1.0 to 0.5 takes a quarter of a second. The min and max
      // below stop the last step from overshooting.
      const double reach = state.step * kFadeSpeed;
      const double alpha = box->alpha;
      set_alpha(*box, alpha < target_alpha ? std::min(target_alpha, alpha + reach)
                                           : std::max(target_alpha, alpha - reach));
    }
  }

  while (!pages.empty() && pages.rbegin()->second.owner.expired()) pages.erase(std::prev(pages.end()));
  page_entry_t* page = pages.empty() ? nullptr : &pages.rbegin()->second;
  const int32_t sequence = page ? page->sequence : 0;
  // Also true when the last page goes away, as the sequence then becomes 0 and the old text has to
  // be cleared.
  if (sequence != shown_sequence) {
    shown_sequence = sequence;
    // The countdown drops to 1 in this same advance and reaches 0 in the next, which does the
    // rebuild. A page change in between starts it again. Parts added after the rebuild do not
    // appear, so a page must be filled before then.
    rebuild_countdown = kRebuildDelay;
  }
  if (rebuild_countdown > 0 && --rebuild_countdown == 0) {
    widgets_t composed;
    if (page)
      for (const auto& part : page->parts) part->compose(*group, composed, *this);
    // The old widgets stay until the new ones are composed and are released at the end of this
    // block. Without a page the new list is empty.
    widgets.swap(composed);
  }
}

}  // namespace plovik::camp
