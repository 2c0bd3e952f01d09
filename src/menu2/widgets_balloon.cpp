// Tooltips of the root container: a request waits for the "BalloonTime"
// delay, then its factory makes the balloon that DrawAll draws last. Any
// change of the container hides it again.
#include <climits>
#include <string>

#include "app/app_globals.h"
#include "core/balloon/balloon.h"
#include "menu2/render_guards.h"
#include "menu2/widgets.h"

namespace menu2 {

void CBalloonDeleter::operator()(CBalloon* balloon) const { delete balloon; }

void CWidgets::DropBalloon() {
  pending_balloon.reset();
  shown_balloon.reset();
  shown_balloon_id = 0;
}

int32_t CWidgets::RequestBalloon(std::function<balloon_ptr_t(long, long)> factory, float x, float y) {
  critical_section_t::scoped_t lock(GetLock());
  DropBalloon();
  if (AppSettings.BalloonEnable == 0 || !factory) return 0;
  balloon_id_counter = balloon_id_counter == INT32_MAX ? 1 : balloon_id_counter + 1;
  auto request = std::make_unique<SBalloonRequest>();
  request->id = balloon_id_counter;
  request->factory = std::move(factory);
  request->x = x;
  request->y = y;
  request->remaining = AppSettings.BalloonTime < 0 ? 0.0 : AppSettings.BalloonTime / 1000.0;
  pending_balloon = std::move(request);
  ApplyPendingSort();
  balloon_version = version_;
  return balloon_id_counter;
}

int32_t CWidgets::RequestTextBalloon(const char* text, float x, float y) {
  if (!text || !*text) return 0;
  std::string copy(text);
  return RequestBalloon(
      [copy](long bx, long by) {
        // The toolkit's balloons load their frame at full resolution.
        return balloon_ptr_t(
            CBalloon::CreateText(static_cast<int32_t>(bx), static_cast<int32_t>(by), copy.c_str(), 1));
      },
      x, y);
}

void CWidgets::HideBalloon(int32_t id) {
  critical_section_t::scoped_t lock(GetLock());
  if (id == 0 || id == shown_balloon_id) {
    DropBalloon();
  } else if (pending_balloon && pending_balloon->id == id) {
    pending_balloon.reset();
  }
}

void CWidgets::AdvanceBalloon(double step) {
  critical_section_t::scoped_t lock(GetLock());
  if (pending_balloon) {
    pending_balloon->remaining -= step;
    if (pending_balloon->remaining <= 0.0) {
      // A change of the container since the request cancels it, also when
      // the delay runs out in the same frame.
      ApplyPendingSort();
      if (version_ != balloon_version) pending_balloon.reset();
    }
    if (pending_balloon && pending_balloon->remaining <= 0.0) {
      std::unique_ptr<SBalloonRequest> request = std::move(pending_balloon);
      if (AppSettings.BalloonEnable != 0) {
        shown_balloon =
            request->factory(static_cast<long>(request->x + 0.5f), static_cast<long>(request->y + 0.5f));
        // The root draws it itself after the widgets.
        if (shown_balloon) shown_balloon->flags |= 0x4u;
      } else {
        shown_balloon.reset();
      }
      shown_balloon_id = shown_balloon ? request->id : 0;
      ApplyPendingSort();
      balloon_version = version_;
    }
  }
  if (shown_balloon || pending_balloon) {
    ApplyPendingSort();
    if (version_ != balloon_version || AppSettings.BalloonEnable == 0) {
      DropBalloon();
      balloon_version = version_;
    }
  }
}

void CWidgets::DrawBalloon() {
  if (!shown_balloon) return;
  render_state_guard_t z_enable(D3DRS_ZENABLE, FALSE);
  render_state_guard_t z_write(D3DRS_ZWRITEENABLE, FALSE);
  render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, TRUE);
  render_state_guard_t alpha_func(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  render_state_guard_t alpha_ref(D3DRS_ALPHAREF, 0);
  filter_guard_t filter(D3DTEXF_POINT);
  shown_balloon->Draw();
}

}  // namespace menu2
