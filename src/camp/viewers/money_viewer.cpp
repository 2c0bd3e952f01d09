/*
 * Draws the camp's small panel of owned currency, either with numbers read once when the panel is
 * made or as a live panel with rows for a change and its result. In the live panels a preview
 * hands the caller a strong handle while the panel keeps a weak pointer, so dropping the handle is
 * what ends the preview. The next running advance notices the loss and redraws from whatever is
 * still alive, or without the change rows. Captions go into one text list at construction, numbers
 * into another that a rebuild replaces as a whole.
 */
#include "camp/viewers/money_viewer.h"

#include <cstdlib>
#include <utility>

#include "camp/camp_services.h"
#include "camp/system.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/script_functions.h"
#include "data/script_variables.h"
#include "widget/draw_helpers.h"
#include "widget/font_text.h"
#include "widget/table_icons.h"

namespace plovik::camp {

namespace {

constexpr float L = 24;
constexpr float kPanelLeft = 926;
constexpr float kPanelRight = 1216;
constexpr float kPanelBottom = 145;
constexpr float kYoukonOffset = 112.5f;
constexpr float kYoukonMarkOffset = 42;
constexpr int32_t kExchangeItem = 0x08000001;
constexpr const char* kKotodama = "TMP_KOTODAMA";
constexpr int32_t kYoukonMarkText = 206;
constexpr uint32_t kGainColour = 0xFF6AB5FFu;
constexpr uint32_t kLossColour = 0xFFFF796Au;
constexpr uint32_t kNoChangeColour = 0xFFFFFFFFu;
constexpr uint32_t kResultColour = 0xFFFFC060u;

// Rows of the dynamic panels.
constexpr float kValueRow = 6;
// The three rows come to 6, 30 and 62: the result stands 8 further down than a line pitch, which
// sets it apart from the two rows above.
constexpr float kChangeRow = kValueRow + L;
constexpr float kResultRow = kChangeRow + 8 + L;

// The change counter; a new dynamic panel starts it again.
int32_t g_money_key = 0;

float nearest(double value) { return static_cast<float>(widget::round_even(value)); }

// The panels keep their tops and reach a row pitch below their last line
// (the static panel's line stands at 10), so its glyphs stay inside.
constexpr float kStaticRow = 10;
// 145 - 0.6 * 24 is 130.6, so the top is 131 and the bottom 131 + 10 + 24 = 165.
widget::rect_t static_rect() {
  const float top = nearest(kPanelBottom - 0.6 * L);
  return {kPanelLeft, top, kPanelRight, top + kStaticRow + L};
}
// Starts higher to make room for three rows: 145 - 2.6 * 24 is 82.6, so the top is 83 and the
// bottom 83 + 62 + 24 = 169.
widget::rect_t dynamic_rect() {
  const float top = nearest(kPanelBottom - 2.6 * L);
  return {kPanelLeft, top, kPanelRight, top + kResultRow + L};
}

// The first of the kind's three caption texts of group 0.
int32_t first_caption(int32_t kind) { return kind == kCurrencyMoney ? 147 : 150; }

// The change rows print the amount without its sign, so this colour is what tells a gain from a
// loss there.
uint32_t change_colour(int32_t amount) {
  if (amount > 0) return kGainColour;
  if (amount < 0) return kLossColour;
  return kNoChangeColour;
}

int32_t party_youkon() { return data::get_ivalue(data::kPartyYoukon); }

// A dead entry between two live ones stays until it reaches an end, so code that walks a queue
// must still check what it locks.
template <class T>
void drop_expired_ends(std::deque<std::weak_ptr<T>>& queue) {
  while (!queue.empty() && queue.front().expired()) queue.pop_front();
  while (!queue.empty() && queue.back().expired()) queue.pop_back();
}

}  // namespace

// ---- Base ----

money_viewer_t::money_viewer_t(const std::shared_ptr<money_viewer_t>& self, system_t& system,
                               const widget::rect_t& rect, int32_t kind)
    : base_status_viewer_t(self, system, rect), kind(kind) {}

money_viewer_t::~money_viewer_t() = default;

void money_viewer_t::set_value(int32_t) {}

// Panels without previews still answer with a non-null handle, but nothing depends on how long it
// lives.
std::shared_ptr<void> money_viewer_t::preview(int32_t) { return std::make_shared<int32_t>(0); }

void money_viewer_t::rebuild() {}

int32_t money_viewer_t::value() const {
  switch (kind) {
    case kCurrencyMoney:
      return data::get_ivalue(data::kMoney);
    case kCurrencyExchangeItem: {
      int32_t count = 0;
      // A piece of equipment counts as one; other entries add their stack, so stacks of 3 and 4
      // give 7.
      for (const data::item_t& item : data::bag())
        if (item.id == kExchangeItem) count += item.is_equipment() ? 1 : item.count();
      return count;
    }
    case kCurrencyKotodama:
      return get_script_var(kKotodama);
    default:
      return 0;
  }
}

// ---- Static panels ----

static_money_viewer_t::static_money_viewer_t(const std::shared_ptr<static_money_viewer_t>& self,
                                             system_t& system, float column_offset)
    : money_viewer_t(self, system, static_rect(), kCurrencyMoney) {
  left_battle_text(kept, {0, kStaticRow}, first_caption(kind));
  // Read once: a later change of the money does not reach this text.
  right_number(kept, {width - column_offset, kStaticRow}, value());
}

static_youkon_viewer_t::static_youkon_viewer_t(const std::shared_ptr<static_youkon_viewer_t>& self,
                                               system_t& system)
    : static_money_viewer_t(self, system, kYoukonOffset) {
  // The base constructor has put the money 112.5 left of the edge. The mark ends 42 left of the
  // edge, which leaves the space after it to the youkon number.
  auto mark = right_battle_text(kept, {width - kYoukonMarkOffset, kStaticRow}, kYoukonMarkText);
  mark->set_draw_flags(mark->draw_flags | kIconCodesFlag);
  mark->set_icon_sheet(make_table_icon_sheet());
  right_number(kept, {width, kStaticRow}, party_youkon());
}

// ---- Dynamic money ----

dynamic_money_viewer_t::dynamic_money_viewer_t(const std::shared_ptr<dynamic_money_viewer_t>& self,
                                               system_t& system, int32_t kind, float column_offset,
                                               bool rebuild_now)
    : money_viewer_t(self, system, dynamic_rect(), kind), column_offset(column_offset) {
  order = 0;
  // Keys are incremented before use, so the first preview gets 1 and differs from the initial
  // shown_key of 0.
  g_money_key = 0;
  system.advancers->add(std::shared_ptr<advancer::node_t>(self));
  const int32_t caption = first_caption(kind);
  left_battle_text(kept, {0, kValueRow}, caption);
  left_battle_text(kept, {0, kChangeRow}, caption + 1);
  left_battle_text(kept, {0, kResultRow}, caption + 2);
  // Inside this constructor the virtual call reaches this class's rebuild, not a derived one. The
  // youkon panel therefore passes false and rebuilds in its own constructor, once its queues and
  // icon sheet exist.
  if (rebuild_now) rebuild();
}

void dynamic_money_viewer_t::set_value(int32_t amount) {
  switch (kind) {
    case kCurrencyMoney:
      data::set_ivalue(data::kMoney, amount);
      break;
    case kCurrencyExchangeItem: {
      // Only ever takes items away.
      const int32_t wanted = amount < 0 ? 0 : amount;
      // With 5 held, an amount of 3 erases 2, a negative amount erases all 5, and an amount of 8
      // changes nothing.
      const int32_t held = value();
      if (wanted < held) data::script::dat_erase_item2(kExchangeItem, held - wanted);
      break;
    }
    case kCurrencyKotodama:
      set_script_var(kKotodama, amount);
      break;
    default:
      break;
  }
}

std::shared_ptr<void> dynamic_money_viewer_t::preview(int32_t amount) {
  drop_expired_ends(changes);
  // The local pointer keeps the change alive through the rebuild below; after that it lives as
  // long as the caller holds the returned handle.
  auto change = std::make_shared<money_t>(money_t{++g_money_key, amount});
  changes.push_back(change);
  rebuild();
  return change;
}

void dynamic_money_viewer_t::rebuild() { rebuild_money(); }

// Kept apart from the virtual rebuild so that the youkon panel can redraw the money column as one
// step of its own rebuild.
void dynamic_money_viewer_t::rebuild_money() {
  while (!changes.empty() && changes.back().expired()) changes.pop_back();
  std::shared_ptr<money_t> newest = changes.empty() ? nullptr : changes.back().lock();
  if (newest) shown_key = newest->key;

  // Holding the old texts until the method returns means they are released after the new ones have
  // been made.
  texts_t old = std::move(number_widgets);
  number_widgets.clear();
  const int32_t v = value();
  const float x = width - column_offset;
  right_number(number_widgets, {x, kValueRow}, v);
  // With 100 owned and a change of -30, the change row reads 30 in the loss colour and the result
  // row 70. Without a live change both rows stay empty beside their captions.
  if (newest) {
    const int32_t a = newest->amount;
    right_format(number_widgets, {x, kChangeRow}, "[%06x]%d", change_colour(a), std::abs(a));
    right_format(number_widgets, {x, kResultRow}, "[%06x]%d", kResultColour, v + a);
  }
}

// New changes are drawn by preview itself, so this has to catch the ones that ended. Once the
// queue is empty it returns early, and the panel is not rebuilt again each frame.
void dynamic_money_viewer_t::advance(const inputter::state_t& state) {
  if (!state.running || changes.empty()) return;
  while (!changes.empty() && changes.back().expired()) changes.pop_back();
  if (changes.empty()) {
    rebuild();
    return;
  }
  // When the newest handle is dropped while an older one lives, the older key differs from
  // shown_key and its change is shown again.
  auto newest = changes.back().lock();
  if (newest && newest->key != shown_key) rebuild();
}

// ---- Dynamic youkon ----

dynamic_youkon_viewer_t::dynamic_youkon_viewer_t(const std::shared_ptr<dynamic_youkon_viewer_t>& self,
                                                 system_t& system)
    : dynamic_money_viewer_t(self, system, kCurrencyMoney, 0, false), icon_sheet(make_table_icon_sheet()) {
  rebuild();
}

// The target goes to the front and so takes precedence over older ones. A null target is not
// queued and comes back as a null handle.
std::shared_ptr<void> dynamic_youkon_viewer_t::push_target(const std::shared_ptr<gameid::RACE_ID>& target,
                                                           bool rebuild_after) {
  drop_expired_ends(targets);
  if (target) {
    targets.push_front(target);
    if (rebuild_after) rebuild();
  }
  return target;
}

std::shared_ptr<void> dynamic_youkon_viewer_t::push_modification(
    const std::shared_ptr<modify_t>& modification) {
  drop_expired_ends(modifications);
  if (modification) {
    // Queued without a rebuild, because the one below must find both the target and its
    // modification in place. The modification owns its target, so the single returned handle keeps
    // both alive.
    push_target(modification->target, false);
    modifications.push_front(modification);
  }
  rebuild();
  return modification;
}

std::shared_ptr<void> dynamic_youkon_viewer_t::show_target() {
  return push_target(std::make_shared<gameid::RACE_ID>(static_cast<gameid::RACE_ID>(kPartyTarget)), true);
}

std::shared_ptr<void> dynamic_youkon_viewer_t::preview_youkon(int32_t amount) {
  auto modification = std::make_shared<modify_t>();
  modification->amount = amount;
  modification->target = std::make_shared<gameid::RACE_ID>(static_cast<gameid::RACE_ID>(kPartyTarget));
  return push_modification(modification);
}

// Picks the newest live target, lays out the columns for it, then looks for a modification that
// fits it. With no target, or one of id 0, the money column moves back to the right edge and no
// youkon is drawn.
void dynamic_youkon_viewer_t::rebuild() {
  std::shared_ptr<gameid::RACE_ID> target;
  while (!targets.empty() && !(target = targets.front().lock())) targets.pop_front();

  if (!target || *target == 0) {
    showing_target = false;
    showing_modification = false;
    column_offset = 0;
    rebuild_money();
    return;
  }

  showing_target = true;
  shown_target = target;
  column_offset = kYoukonOffset;
  // Has to run after column_offset is set and before the youkon texts are added, since it empties
  // the list that both columns share.
  rebuild_money();
  const int32_t id = *target;
  if (id == kPartyTarget) {
    auto mark = right_battle_text(number_widgets, {width - kYoukonMarkOffset, kValueRow}, kYoukonMarkText);
    mark->set_draw_flags(mark->draw_flags | kIconCodesFlag);
    mark->set_icon_sheet(icon_sheet);
  }
  const int32_t s = id == kPartyTarget ? party_youkon() : 0;
  right_number(number_widgets, {width, kValueRow}, s);

  std::shared_ptr<modify_t> found;
  // Searches from the newest and drops dead entries on the way. Targets are compared by id, not by
  // pointer, so a preview still matches when a separate show_target call has put its own target in
  // front.
  for (auto it = modifications.begin(); it != modifications.end();) {
    auto modification = it->lock();
    if (!modification) {
      it = modifications.erase(it);
      continue;
    }
    if (modification->target && *modification->target == id) {
      found = std::move(modification);
      break;
    }
    ++it;
  }
  // An empty weak pointer also reports itself as expired; this flag lets advance tell "nothing
  // shown" from "the shown one has ended".
  showing_modification = static_cast<bool>(found);
  if (!found) return;
  shown_modification = found;
  const int32_t a = found->amount;
  right_format(number_widgets, {width, kChangeRow}, "[%06x]%d", change_colour(a), std::abs(a));
  right_format(number_widgets, {width, kResultRow}, "[%06x]%d", kResultColour, a + s);
}

void dynamic_youkon_viewer_t::advance(const inputter::state_t& state) {
  // Runs first because it may already rebuild through the virtual call, which refreshes the shown
  // pointers tested below.
  dynamic_money_viewer_t::advance(state);
  if (!state.running) return;
  if ((showing_target && shown_target.expired()) || (showing_modification && shown_modification.expired()))
    rebuild();
}

}  // namespace plovik::camp
