/*
 * Ties each widget's lifetime to the root container: the constructor registers it in the front
 * order group and the destructor removes it. Ordering requests are passed on to the root, which
 * holds the list.
 */
#include "menu2/widget.h"

#include "menu2/render_guards.h"
#include "menu2/widgets.h"

namespace menu2 {

namespace {
int32_t g_serial = 0;
int32_t g_live = 0;
}  // namespace

CWidget::CWidget(float x_, float y_) : id(++g_serial), x(x_), y(y_) {
  ++g_live;
  CWidgets& root = GetRootWidgets();
  critical_section_t::scoped_t lock(GetLock());
  // Read before inserting, so the widget joins the group that was in front without it.
  order = root.GetFrontOrder();
  root.Insert(this);
  root.pointer_window = 2;
}

CWidget::~CWidget() {
  GetRootWidgets().Erase(this);
  // Ids restart at 1 only when no widget is left, so live widgets never share one.
  if (--g_live == 0) g_serial = 0;
}

int32_t CWidget::live_count() { return g_live; }

bool CWidget::OnPlacePointer(bool, bool) { return false; }
void CWidget::OnFrontOrderChanged(bool) {}
bool CWidget::OnDrawBounds(float[4]) const { return false; }
void CWidget::OnTopChanged(bool) {}

void CWidget::Draw(bool stencil_pass) {
  // Stamped before drawing, so OnDraw already sees the current frame number.
  last_drawn_frame = GetRootWidgets().current_draw_frame;
  OnDraw(stencil_pass);
}

void CWidget::DrawNow() {
  if (!visible) return;
  critical_section_t::scoped_t lock(GetLock());
  draw_scope_2d_t scope(false);
  Draw(false);
}

void CWidget::SetShown(bool value) {
  // Showing a widget that is already shown does not raise it again.
  if (shown == value) return;
  shown = value;
  if (value) GetRootWidgets().Raise(this);
}

void CWidget::RequestPointerPlacement() {
  pointer_request = 1;
  pointer_force = false;
  GetRootWidgets().pointer_window = 2;
}

bool CWidget::IsFirstOfOrder() { return GetRootWidgets().IsFirstOfOrder(this); }
bool CWidget::RaiseInOrder() { return GetRootWidgets().RaiseInOrder(this); }
void CWidget::BringOrderToFront() { GetRootWidgets().BringOrderToFront(this); }

bool CWidget::JoinOrderOf(CWidget* other) {
  if (!other) return false;
  GetRootWidgets().SetSameOrder(this, other);
  return true;
}

}  // namespace menu2
