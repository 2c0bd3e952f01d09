// The root's per-frame draw: back to front; with two or more order groups on
// screen and a stencil buffer, each back group is hidden wherever a group in
// front of it has drawn (also under its half-transparent parts). A widget
// whose draws cannot meet any widget of a group behind (as their declared
// bounds show; a widget that declares none reaches everywhere) draws no
// stencil shape, so the back group draws none; when no widget needs one, the
// stencil is left alone.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/graphic/graphic_device.h"
#include "menu2/render_guards.h"
#include "menu2/widgets.h"

namespace menu2 {

namespace {

// The stencil maximum of the depth-stencil format, or 0 without stencil.
int32_t ProbeStencil(IDirect3DDevice9* device) {
  if (!device) return 0;
  IDirect3DSurface9* surface = nullptr;
  if (FAILED(device->GetDepthStencilSurface(&surface)) || !surface) return 0;
  D3DSURFACE_DESC desc{};
  const HRESULT hr = surface->GetDesc(&desc);
  surface->Release();
  if (FAILED(hr)) return 0;
  switch (desc.Format) {
    case D3DFMT_D15S1:
      return 1;
    case D3DFMT_D24S8:
      return 255;
    case D3DFMT_D24X4S4:
      return 15;
    default:
      return 0;
  }
}

// Where a widget draws: its declared bounds in back-buffer pixels {left,
// top, right, bottom}, half-open; infinite for a widget that does not say
// (or says something that is not a number).
struct box_t {
  float edges[4];

  explicit box_t(const CWidget& widget) {
    bool declared = widget.OnDrawBounds(edges);
    for (int i = 0; declared && i < 4; ++i) declared = edges[i] == edges[i];
    if (!declared) {
      constexpr float kFar = std::numeric_limits<float>::infinity();
      edges[0] = edges[1] = -kFar;
      edges[2] = edges[3] = kFar;
    }
  }
  bool empty() const { return !(edges[0] < edges[2] && edges[1] < edges[3]); }
};

bool Meet(const float* a, const float* b) { return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3]; }

void Enclose(float* range, const float* box) {
  range[0] = std::min(range[0], box[0]);
  range[1] = std::min(range[1], box[1]);
  range[2] = std::max(range[2], box[2]);
  range[3] = std::max(range[3], box[3]);
}

// Whether `box` meets any of the boxes of `range`.
bool MeetsAny(const float* box, const CWidgets::box_range_t& range, const std::vector<float>& boxes) {
  if (!Meet(box, range.edges)) return false;
  for (size_t k = range.begin; k < range.end; k += 4)
    if (Meet(box, &boxes[k])) return true;
  return false;
}

}  // namespace

// Marks in `shapes` (beside `order`, back to front) the widgets whose
// stencil shape is drawn: each whose bounds meet a widget it could hide (one
// of the groups behind its own; for an in-front widget also one before it
// that is not in front), a widget without declared bounds reaching
// everywhere. The back group's shapes would hide nothing: the second pass
// tests each group against its own reference, which none of the back
// group's exceeds. Every widget that may still draw this frame counts, so a
// widget drawn out of turn meanwhile changes nothing. True when any shape is
// drawn.
bool CWidgets::MarkShapes(const std::vector<CWidget*>& order, std::vector<uint8_t>& shapes) {
  shapes.assign(order.size(), 0);
  // Four floats for each widget that could be hidden; the groups behind.
  std::vector<float>& boxes = draw_boxes_;
  std::vector<box_range_t>& ranges = draw_box_ranges_;
  boxes.clear();
  ranges.clear();
  constexpr float kFar = std::numeric_limits<float>::infinity();
  box_range_t group{{kFar, kFar, -kFar, -kFar}, 0, 0};  // the current group's so far
  bool any = false;
  bool have_last = false;
  uint32_t last_order = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    const CWidget* w = order[i];
    if (!w->visible || w->order < minimum_drawn_order) continue;
    if (have_last && w->order != last_order) {
      if (group.end > group.begin) ranges.push_back(group);
      group = {{kFar, kFar, -kFar, -kFar}, boxes.size(), boxes.size()};
    }
    have_last = true;
    last_order = w->order;
    const box_t box(*w);
    if (box.empty()) continue;
    bool needed = w->in_front_order && MeetsAny(box.edges, group, boxes);
    for (size_t r = 0; !needed && r < ranges.size(); ++r) needed = MeetsAny(box.edges, ranges[r], boxes);
    if (needed) {
      shapes[i] = 1;
      any = true;
    }
    if (!w->in_front_order) {
      boxes.insert(boxes.end(), box.edges, box.edges + 4);
      group.end = boxes.size();
      Enclose(group.edges, box.edges);
    }
  }
  return any;
}

void CWidgets::DrawAll(CWidgets& root) {
  if (!root.empty()) {
    critical_section_t::scoped_t lock(GetLock());
    draw_scope_2d_t scope(false);
    IDirect3DDevice9* device = plovik::graphic::device();
    if (root.stencil_state == 0) {
      root.stencil_max = ProbeStencil(device);
      root.stencil_state = root.stencil_max > 0 ? 1 : -1;
    }

    // Back to front.
    root.ApplyPendingSort();
    // Taken over for the frame and given back, so a nested draw of the root
    // finds it empty rather than shared.
    std::vector<CWidget*> order = std::move(root.draw_order_);
    order.clear();
    for (auto it = root.entries_.rbegin(); it != root.entries_.rend(); ++it) order.push_back(it->pointer);
    const uint32_t version = root.version_;
    auto still_here = [&root, version](CWidget* w) { return root.version_ == version || root.Contains(w); };
    auto drawable = [&root](const CWidget* w) {
      return w->last_drawn_frame != root.current_draw_frame && w->visible &&
             w->order >= root.minimum_drawn_order;
    };
    auto draw = [](CWidget* w, bool stencil_pass) {
      const std::shared_ptr<CWidget> hold = w->weak_from_this().lock();
      w->Draw(stencil_pass);
    };

    widget_pass_t pass;

    int groups = 0;
    bool have_last = false;
    uint32_t last_order = 0;
    for (CWidget* w : order) {
      if (!drawable(w)) continue;
      if (!have_last || w->order != last_order) ++groups;
      have_last = true;
      last_order = w->order;
    }

    if (root.stencil_state < 0 || groups < 2 || !device) {
      for (CWidget* w : order)
        if (still_here(w) && drawable(w)) draw(w, false);
    } else {
      std::vector<uint8_t> shapes = std::move(root.draw_shapes_);
      const bool clipped = root.MarkShapes(order, shapes);
      const int32_t m = root.stencil_max;
      const int32_t cap = std::max(m - 1, 0);
      const int32_t start = std::max(m - groups, 1);
      if (clipped) device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
      {
        render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, TRUE);
        render_state_guard_t alpha_func(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        render_state_guard_t alpha_ref(D3DRS_ALPHAREF, 0);
        render_state_guard_t z_enable(D3DRS_ZENABLE, TRUE);
        render_state_guard_t z_func(D3DRS_ZFUNC, D3DCMP_NEVER);
        render_state_guard_t z_write(D3DRS_ZWRITEENABLE, FALSE);
        render_state_guard_t stencil(D3DRS_STENCILENABLE, clipped ? TRUE : FALSE);
        render_state_guard_t stencil_mask(D3DRS_STENCILMASK, 0xFFFFFFFFu);
        render_state_guard_t stencil_write_mask(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
        render_state_guard_t stencil_func(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        render_state_guard_t stencil_fail(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        render_state_guard_t stencil_zfail(D3DRS_STENCILZFAIL, D3DSTENCILOP_REPLACE);
        render_state_guard_t stencil_pass(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        render_state_guard_t stencil_ref(D3DRS_STENCILREF);

        // Pass 1: each group writes its reference where it has alpha; nothing
        // reaches the colour buffer (the depth test never passes).
        int32_t ref = start;
        have_last = false;
        for (size_t i = 0; clipped && i < order.size(); ++i) {
          CWidget* w = order[i];
          if (!still_here(w) || !drawable(w)) continue;
          if (have_last && w->order != last_order) ref = std::min(ref + 1, cap);
          have_last = true;
          last_order = w->order;
          if (!shapes[i]) continue;
          device->SetRenderState(D3DRS_STENCILREF, static_cast<DWORD>(w->in_front_order ? m : ref));
          draw(w, true);
          w->last_drawn_frame -= 1;  // pass 2 draws it again
        }

        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);

        // Pass 2: a back group shows only where no group in front drew.
        ref = start;
        have_last = false;
        for (CWidget* w : order) {
          if (!still_here(w) || !drawable(w)) continue;
          if (have_last && w->order != last_order) ref = std::min(ref + 1, cap);
          have_last = true;
          last_order = w->order;
          if (clipped && w->in_front_order) {
            device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
          } else if (clipped) {
            device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_GREATEREQUAL);
            device->SetRenderState(D3DRS_STENCILREF, static_cast<DWORD>(ref));
          }
          draw(w, false);
        }
      }
      if (clipped) device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
      root.draw_shapes_ = std::move(shapes);
    }
    root.draw_order_ = std::move(order);
  }
  root.DrawBalloon();
}

void DrawRootWidgets() {
  CWidgets& root = GetRootWidgets();
  CWidgets::DrawAll(root);
  root.AdvanceFrameNumbers();
}

}  // namespace menu2
