/*
 * Keeps the widgets in one list, front first, grouped by descending order number. Changes to the
 * order mostly just mark a sort as pending, and queries apply it under the lock before they read
 * the list. Once the list has settled, the front flags are compared with the new front group and
 * widgets are told only of differences. Locked methods call one another, so the lock must allow
 * re-entry by its own thread.
 */
#include "menu2/widgets.h"

#include <mutex>

namespace menu2 {

CWidgets& GetRootWidgets() {
  // The lock first, so that it outlives the root at exit.
  GetLock();
  static CWidgets root;
  static std::once_flag once;
  std::call_once(once, [] { root.ResetInput(); });
  return root;
}

CWidgets::~CWidgets() = default;

void CWidgets::Sort() {
  critical_section_t::scoped_t lock(GetLock());
  sort_pending_ = true;
  ApplyPendingSort();
}

uint32_t CWidgets::GetFrontOrder() {
  critical_section_t::scoped_t lock(GetLock());
  ApplyPendingSort();
  // The counter is set back to the front group's number. When group 5 is gone and 3 leads, the
  // next group brought to front gets 4.
  order_counter = entries_.empty() ? 1u : entries_.front().pointer->order;
  return order_counter;
}

CWidget* CWidgets::GetFront() {
  critical_section_t::scoped_t lock(GetLock());
  ApplyPendingSort();
  return entries_.empty() ? nullptr : entries_.front().pointer;
}

bool CWidgets::IsFront(const CWidget* widget) { return widget && GetFront() == widget; }

bool CWidgets::IsFirstOfOrder(const CWidget* widget) {
  critical_section_t::scoped_t lock(GetLock());
  ApplyPendingSort();
  auto it = Find(widget);
  if (it == entries_.end()) return false;
  if (it == entries_.begin()) return true;
  // Sorting keeps a group together, so a neighbour in front with another order proves this widget
  // leads its group.
  return std::prev(it)->pointer->order != widget->order;
}

// The caller must hold the lock. The widget goes ahead of all groups for the moment; the pending
// sort returns it to its own, where it leads as long as the sort keeps equal orders in sequence.
void CWidgets::MoveToFront(CWidget* widget) {
  auto it = Find(widget);
  if (it == entries_.end() || it == entries_.begin()) return;
  const entry_t entry = *it;
  entries_.erase(it);
  entries_.push_front(entry);
  DropBalloon();
  Touch();
  sort_pending_ = true;
}

bool CWidgets::Raise(CWidget* widget) {
  critical_section_t::scoped_t lock(GetLock());
  if (Find(widget) == entries_.end()) return false;
  MoveToFront(widget);
  return true;
}

bool CWidgets::RaiseInOrder(CWidget* widget) {
  if (!widget || !widget->shown) return false;
  critical_section_t::scoped_t lock(GetLock());
  MoveToFront(widget);
  return true;
}

void CWidgets::BringToFront(CWidget* widget) {
  if (!widget) return;
  critical_section_t::scoped_t lock(GetLock());
  // Only this widget gets the new number, so it leaves its group behind.
  widget->order = ++order_counter;
  DropBalloon();
  Touch();
  sort_pending_ = true;
}

void CWidgets::BringOrderToFront(CWidget* widget) {
  if (!widget) return;
  critical_section_t::scoped_t lock(GetLock());
  // Saved first, because the loop changes the widget's own order too. With orders 5, 3, 3 and the
  // counter at 5, both widgets of group 3 get 6.
  const uint32_t old_order = widget->order;
  ++order_counter;
  for (entry_t& entry : entries_)
    if (entry.pointer->order == old_order) entry.pointer->order = order_counter;
  widget->order = order_counter;  // also when it is not registered
  if (widget->shown) MoveToFront(widget);
  DropBalloon();
  Touch();
  sort_pending_ = true;
}

void CWidgets::SetSameOrder(CWidget* widget, const CWidget* other) {
  if (!widget || !other) return;
  critical_section_t::scoped_t lock(GetLock());
  if (widget->order == other->order) return;
  widget->order = other->order;
  DropBalloon();
  Touch();
  sort_pending_ = true;
}

template <class Pick>
CWidget* CWidgets::FocusMenu(CWidget* menu, Pick pick) {
  critical_section_t::scoped_t lock(GetLock());
  ApplyPendingSort();
  if (!menu) menu = entries_.empty() ? nullptr : entries_.front().pointer;
  if (!menu) return nullptr;
  CWidget* after = nullptr;  // the next one in the cycle direction
  CWidget* wrap = nullptr;   // the first one of the cycle
  for (const entry_t& entry : entries_) {
    CWidget* w = entry.pointer;
    if (w == menu || !w->shown || !w->takes_menu_focus() || w->order != menu->order) continue;
    // With ids 2, 5 and 9, next from 2 finds 5, whichever of 5 and 9 comes first in the list. From
    // 9 nothing is larger, so the wrap candidate 2 is taken. With no other candidate the menu
    // itself is chosen.
    if (pick(w->id, menu->id) && (!after || pick(w->id, after->id) == false)) after = w;
    if (!wrap || !pick(w->id, wrap->id)) wrap = w;
  }
  CWidget* chosen = after ? after : (wrap ? wrap : menu);
  RaiseInOrder(chosen);
  return chosen;
}

// Next: the smallest id above the menu's, else the smallest of all.
CWidget* CWidgets::FocusNextMenu(CWidget* menu) {
  return FocusMenu(menu, [](int32_t a, int32_t b) { return a > b; });
}

// Previous: the largest id below the menu's, else the largest of all.
CWidget* CWidgets::FocusPreviousMenu(CWidget* menu) {
  return FocusMenu(menu, [](int32_t a, int32_t b) { return a < b; });
}

void CWidgets::UpdateFrontFlags() {
  critical_section_t::scoped_t lock(GetLock());
  if (entries_.empty()) {
    top_widget = nullptr;
    return;
  }
  const uint32_t front_order = entries_.front().pointer->order;
  // Index walk: a callback may change the entries.
  for (size_t i = 0; i < entries_.size(); ++i) {
    CWidget* w = entries_[i].pointer;
    const bool in_front = w->order == front_order;
    if (w->in_front_order == in_front) continue;
    w->in_front_order = in_front;
    w->OnFrontOrderChanged(in_front);
  }
  if (entries_.empty()) return;
  CWidget* first = entries_.front().pointer;
  if (first == top_widget) return;
  CWidget* old = top_widget;
  // Stored before the callbacks, so a nested call finds the new top in place and does not announce
  // it again.
  top_widget = first;
  // The old top may have left the list during the callbacks above, so it is looked up before it is
  // called.
  if (old && Find(old) != entries_.end()) old->OnTopChanged(false);
  first->OnTopChanged(true);
}

void CWidgets::OnErased(CWidget* widget) {
  // Cleared first, so that the update below cannot call the widget being removed.
  if (top_widget == widget) top_widget = nullptr;
  if (sort_pending_)
    ApplyPendingSort();
  else
    UpdateFrontFlags();
}

void CWidgets::OnRefreshed() { UpdateFrontFlags(); }

std::deque<CWidget*> CWidgets::Widgets() {
  critical_section_t::scoped_t lock(GetLock());
  ApplyPendingSort();
  // Callers walk a copy, so they may change the list meanwhile; the pointers do not keep the
  // widgets alive.
  std::deque<CWidget*> out;
  for (const entry_t& entry : entries_) out.push_back(entry.pointer);
  return out;
}

void CWidgets::AdvanceFrameNumbers() {
  previous_draw_frame = current_draw_frame;
  // Added as unsigned, since signed overflow is undefined. After -1 the number goes to 1, skipping
  // 0.
  const auto next = static_cast<int32_t>(static_cast<uint32_t>(current_draw_frame) + 1u);
  current_draw_frame = next == 0 ? 1 : next;
}

}  // namespace menu2
