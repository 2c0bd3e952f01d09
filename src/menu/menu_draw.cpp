// The list menu on screen: frame pictures, placement, the frame pieces, the
// rows with their highlight and texts, and the per-frame draw of every menu.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/app_globals.h"
#include "core/core_host.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "menu/menu.h"
#include "menu/menu_state.h"
#include "menu2/bokeh.h"
#include "menu2/main_frame.h"
#include "plib/archive.h"
#include "plib/resource_path.h"

using namespace menu_detail;

namespace {

// Turns a menu's sizes, pictures and scroll position into textured rectangles and text. Layout
// fixes the margins and the inner and outer rectangles; BuildPieces reads them to list the frame,
// thumb and arrows; Draw paints those pieces and then the rows. DrawAll runs Draw over the list,
// giving out depths and using the kMenuDrawn flag to pass over menus already painted. Callbacks
// run in the middle of this, so IsAlive is asked again after them. Without a device, placement and
// callbacks still work and the device calls are skipped.
IDirect3DDevice9* Device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

// Sets a render state and puts the old value back at the end of the scope.
class render_state_scope_t {
 public:
  render_state_scope_t(IDirect3DDevice9* device, D3DRENDERSTATETYPE state) : device_(device), state_(state) {
    if (device_) device_->GetRenderState(state_, &saved_);
  }
  ~render_state_scope_t() {
    if (device_) device_->SetRenderState(state_, saved_);
  }
  render_state_scope_t(const render_state_scope_t&) = delete;
  render_state_scope_t& operator=(const render_state_scope_t&) = delete;
  void set(DWORD value) {
    if (device_) device_->SetRenderState(state_, value);
  }

 private:
  IDirect3DDevice9* device_;
  D3DRENDERSTATETYPE state_;
  DWORD saved_ = 0;
};

void SetState(IDirect3DDevice9* device, D3DRENDERSTATETYPE state, DWORD value) {
  if (device) device->SetRenderState(state, value);
}

void SetSampler(IDirect3DDevice9* device, D3DSAMPLERSTATETYPE state, DWORD value) {
  if (device) device->SetSamplerState(0, state, value);
}

void SetFilters(IDirect3DDevice9* device, bool point) {
  const DWORD filter = point ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  SetSampler(device, D3DSAMP_MINFILTER, filter);
  SetSampler(device, D3DSAMP_MAGFILTER, filter);
}

int32_t Trunc(double value) { return static_cast<int32_t>(value); }

// "frame.png" with slot 3 gives "frame3.png": the number goes before the
// extension of the last path component.
std::string NumberedName(const char* path, int slot) {
  const std::string name(path);
  const size_t separator = name.find_last_of("\\/");
  const size_t dot = name.find_last_of('.');
  // A dot before the last separator belongs to a folder: "art.v2/frame" with slot 3 gives
  // "art.v2/frame3".
  const size_t split =
      dot != std::string::npos && (separator == std::string::npos || dot > separator) ? dot : name.size();
  return name.substr(0, split) + std::to_string(slot) + name.substr(split);
}

// The numbered picture when its file exists (loose or in an archive).
CMenu::texture_ptr LoadNumbered(const char* path, int slot) {
  const std::string name = NumberedName(path, slot);
  const bool absolute = name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':');
  const char* resolved = absolute ? name.c_str() : GetResourcePath(RESOURCE_FOLDER::PICTURE, name);
  if (!resolved || !FileExists(resolved)) return nullptr;
  return menu2::LoadFrameImage(name.c_str());
}

void LoadFrameSet(CMenu::texture_ptr (&slots)[CMenu::kFrameSlots], const char* path) {
  for (int i = 0; i < CMenu::kFrameSlots; ++i) {
    // Emptied first, so a null or empty path clears the set and a missing picture leaves its slot
    // empty rather than showing the old one.
    slots[i].reset();
    if (path && *path) slots[i] = LoadNumbered(path, i);
  }
}

int32_t Width(const CMenu::texture_ptr& t) { return t ? t->texture_width : 0; }
int32_t Height(const CMenu::texture_ptr& t) { return t ? t->texture_height : 0; }

void BackBufferSize(int32_t& width, int32_t& height) {
  width = ScreenWidth;
  height = ScreenHeight;
  if (g_D3DApp && g_D3DApp->device) {
    width = static_cast<int32_t>(g_D3DApp->presentation.BackBufferWidth);
    height = static_cast<int32_t>(g_D3DApp->presentation.BackBufferHeight);
  }
}

}  // namespace

int32_t CMenu::SetDefaultFrame(const char* path) {
  LoadFrameSet(state().default_images, path);
  return 1;
}

int32_t CMenu::SetFrame(CMenu* menu, const char* path) {
  if (!menu) return 1;
  LoadFrameSet(menu->images, path);
  Layout(menu);
  return 1;
}

void CMenu::ReleaseDefaultFrame() {
  for (texture_ptr& image : state().default_images) image.reset();
}

void CMenu::Layout(CMenu* m) {
  if (!m) return;
  const int32_t* r = LayoutRecord();
  const bool edges = m->images[1] != nullptr, tops = m->images[2] != nullptr;
  const bool corners = m->images[3] != nullptr;
  // A nonzero record value wins, but only when the matching picture is loaded; with a zero record
  // a margin is half its picture, so an edge picture 32 wide gives 16. Corners fall back to the
  // margin and then to half their own picture.
  const int32_t mx = r[0] != 0 ? (edges ? r[0] : 0) : Width(m->images[1]) / 2;
  const int32_t cx = !corners ? 0 : r[0] != 0 ? r[0] : mx != 0 ? mx : Width(m->images[3]) / 2;
  const int32_t my = r[1] != 0 ? (tops ? r[1] : 0) : Height(m->images[2]) / 2;
  const int32_t cy = !corners ? 0 : r[1] != 0 ? r[1] : my != 0 ? my : Height(m->images[3]) / 2;
  m->margin_x = mx;
  m->margin_y = my;
  m->corner_x = cx;
  m->corner_y = cy;
  const int32_t w = m->width_override != INT_MIN ? m->width_override : m->content_width;
  const int32_t h = m->height_override != INT_MIN ? m->height_override : m->content_height;
  int32_t buffer_w = 0, buffer_h = 0;
  BackBufferSize(buffer_w, buffer_h);
  int32_t x = m->x_override != INT_MIN ? m->x_override : (buffer_w - w) / 2;
  int32_t y = m->y_override != INT_MIN ? m->y_override : (buffer_h - h) / 2;
  // The right and bottom limits come before the left and top ones, so a menu too big for the
  // screen keeps its top left corner in view. With y 700, height 100, margin 16 and a 768-pixel
  // screen, 816 is over the limit and y becomes 652.
  if (x + w + mx > ScreenWidth) x = ScreenWidth - w - mx;
  x = std::max(x, mx);
  if (y + h + my > ScreenHeight) y = ScreenHeight - h - my;
  y = std::max(y, my);
  m->inner = RECT{x, y, x + w, y + h};
  m->outer = RECT{x - mx, y - my, x + w + mx, y + h + my};
}

void CMenu::BuildPieces(std::vector<menu_piece_t>& out) {
  out.clear();
  const int32_t* r = LayoutRecord();
  const int32_t w = inner.right - inner.left, h = inner.bottom - inner.top;
  const float left = static_cast<float>(inner.left), top = static_cast<float>(inner.top);
  // Rows 30 pixels high are scale 1: at 45 the scale is 1.5 and a margin of 16 picture pixels
  // covers 24 on screen. Names ending in k hold the scaled sizes.
  const double k = row_height / 30.0;
  const int32_t mx = margin_x, my = margin_y, cx = corner_x, cy = corner_y;
  const int32_t mxk = Trunc(mx * k), myk = Trunc(my * k), cxk = Trunc(cx * k), cyk = Trunc(cy * k);
  auto add = [&](int32_t slot, float sl, float st, float sr, float sb, float dl, float dt, float dr, float db,
                 D3DCOLOR c, bool wrap) {
    out.push_back(menu_piece_t{slot, {sl, st, sr, sb}, {dl, dt, dr, db}, c, wrap});
  };

  // Goes in before all other pieces, since the list is painted in order and Draw looks for the
  // background at its front.
  if (!(flags & kMenuNoBackground) && images[0]) {
    const int32_t il = r[2], it = r[3], ir = r[4], ib = r[5];
    const float ox = left - mxk, oy = top - myk;
    // The source follows the menu's size, not the picture's, so the picture repeats instead of
    // stretching. With margin 16, width 200 and insets of 4 it runs from 4 to 2 * 16 + 200 - 4 =
    // 228.
    add(0, il, it, 2 * mx + w - ir, 2 * my + h - ib, ox + Trunc(il * k), oy + Trunc(it * k),
        ox + 2 * mxk + w - Trunc(ir * k), oy + 2 * myk + h - Trunc(ib * k), color, true);
  }
  if (!(flags & kMenuNoEdges)) {
    if (images[3] && cx != 0 && cy != 0) {
      const float iw = Width(images[3]), ih = Height(images[3]);
      const float l = left - mxk, rx = left + w + mxk - cxk, t = top - myk, b = top + h + myk - cyk;
      add(3, 0, 0, cx, cy, l, t, l + cxk, t + cyk, color, false);
      add(3, iw - cx, 0, iw, cy, rx, t, rx + cxk, t + cyk, color, false);
      add(3, 0, ih - cy, cx, ih, l, b, l + cxk, b + cyk, color, false);
      add(3, iw - cx, ih - cy, iw, ih, rx, b, rx + cxk, b + cyk, color, false);
    }
    if (images[1] && mx != 0) {
      const float iw = Width(images[1]);
      const float rows_tall = my == 0 ? h - 2 * cy : h;
      // With corners as tall as the margin, cyk and myk cancel out and the strip starts at the
      // inner top, filling the gap between upper and lower corner.
      const float t = top + cyk - myk;
      const float l = left - mxk, rx = left + w + cxk - mxk;
      add(1, 0, 0, mx, rows_tall, l, t, l + mxk, t + h, color, true);
      add(1, iw - mx, 0, iw, rows_tall, rx, t, rx + mxk, t + h, color, true);
    }
    if (images[2] && my != 0) {
      const float ih = Height(images[2]);
      const float cols = mx == 0 ? w - 2 * cx : w;
      const float l = left + cxk - mxk;
      const float t = top - myk, b = top + h + cyk - myk;
      add(2, 0, 0, cols, my, l, t, l + w, t + myk, color, true);
      add(2, 0, ih - my, cols, ih, l, b, l + w, b + myk, color, true);
    }
  }

  // Emptied up front, so a part left out below has an empty region and not the one from the last
  // frame.
  thumb_region = up_region = down_region = RECT{};
  if (rows.size() < 2 || !images[4]) return;
  // Picture 4 is a grid of two by two cells: thumb ends at top left, thumb body at top right, down
  // arrow at bottom left, up arrow at bottom right. A 32 by 32 picture has 16-pixel cells.
  const int32_t sw = Width(images[4]) / 2, sh = Height(images[4]) / 2;
  const int32_t swk = Trunc(sw * k), shk = Trunc(sh * k);
  constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;
  if (!(flags & (kMenuDisabled | kMenuNoThumb | kMenuPassive)) && h < content_height) {
    int32_t t = shk;
    // A short view gets a smaller thumb: with 30-pixel rows, a cell 32 high, a view of 30 and
    // content of 90, 30 is below 90 / 30 + 32 and the thumb is 30 * 30 / 90 = 10. Otherwise it is
    // one cell high.
    if (row_height > 0 && h < content_height / row_height + shk)
      t = std::min<int32_t>(shk, static_cast<int32_t>(static_cast<int64_t>(h) * h / content_height));
    const int32_t d = content_height - h < 2 ? 1 : content_height - h;
    const int32_t x = Trunc(r[6] * k + 0.5) + w + inner.left;
    // The thumb's travel is the view minus its own height: view 120, content 300, thumb 16 and
    // scroll 90 give 104 * 90 / 180 = 52, half way. The product is made in 64 bits so that long
    // lists do not overflow it.
    const int32_t y =
        inner.top + Trunc(r[7] * k + 0.5) + static_cast<int32_t>(static_cast<int64_t>(h - t) * scroll / d);
    thumb_region = RECT{x, y, x + swk, y + t};
    if (t > 0) {
      const float fx = x, fy = y;
      add(4, sw, 1, 2 * sw, sh - 1, fx, fy, fx + swk, fy + t, kWhite, false);
      add(4, 0, 0, sw, sh / 2, fx, fy - shk / 2, fx + swk, fy - shk / 2 + t / 2, kWhite, false);
      add(4, 0, sh / 2, sw, sh, fx, fy + t, fx + swk, fy + t + t / 2, kWhite, false);
    }
    thumb_region.top -= shk / 2;
    thumb_region.bottom += shk / 2;
  }
  if (!(flags & (kMenuDisabled | kMenuNoArrows | kMenuPassive))) {
    const int32_t last = static_cast<int32_t>(rows.size()) - 1;
    if (h + scroll < content_height && current != last) {
      const int32_t x = w / 2 + Trunc(r[10] * k) - swk / 2 + down_arrow_x + inner.left;
      const int32_t y = Trunc(r[11] * k) + down_arrow_y + h + inner.top;
      down_region = RECT{x, y, x + swk, y + shk};
      add(4, 0, sh, sw, 2 * sh, x, y, x + swk, y + shk, kWhite, false);
    }
    if (scroll > 0 && current > 0) {
      const int32_t x = w / 2 + Trunc(r[8] * k) - swk / 2 + up_arrow_x + inner.left;
      const int32_t y = Trunc(r[9] * k) + up_arrow_y - shk + inner.top;
      up_region = RECT{x, y, x + swk, y + shk};
      add(4, sw, sh, 2 * sw, 2 * sh, x, y, x + swk, y + shk, kWhite, false);
    }
  }
}

bool CMenu::Draw(CMenu* m) {
  if (!m || (m->flags & kMenuHidden)) return true;
  // Set even for a disabled menu or one whose callback refuses the drawing, so the loop in DrawAll
  // does not come back to it.
  m->flags |= kMenuDrawn;
  if (m->flags & kMenuDisabled) {
    m->flags &= ~kMenuFollowPointer;
    return true;
  }
  if (m->Notify(kMenuBeforeDraw, 0) != 0 || !IsAlive(m)) return true;
  IDirect3DDevice9* device = Device();
  SetSampler(device, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  SetSampler(device, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  SetState(device, D3DRS_ALPHABLENDENABLE, TRUE);
  SetState(device, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  SetState(device, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // The one path that gives false. A menu without rows needs no font and still gets its frame.
  if (!m->rows.empty() && !m->EnsureFont()) return false;
  const double k = m->row_height / 30.0;
  SetFilters(device, SceneScale == 1.0 && k == 1.0);

  std::vector<menu_piece_t> pieces;
  m->BuildPieces(pieces);
  if (!pieces.empty() && pieces.front().slot == 0) {
    if (m->flags & kMenuBlur) {
      const float* d = pieces.front().destination;
      const RECT area{static_cast<LONG>(d[0]), static_cast<LONG>(d[1]), static_cast<LONG>(d[2]),
                      static_cast<LONG>(d[3])};
      menu2::bokeh_t::apply(m->blur, area, static_cast<float>(m->color >> 24) / 255.0f);
      // Remembers that a blur is held, so a draw after kMenuBlur is switched off can release it.
      m->flags |= kMenuBlurHeld;
    } else if (m->flags & kMenuBlurHeld) {
      m->flags &= ~kMenuBlurHeld;
      m->blur.reset();
    }
  }
  bool wrap = false;
  for (const menu_piece_t& piece : pieces) {
    D3DTexture* image = m->images[piece.slot].get();
    if (!image || !device) continue;
    if (piece.wrap != wrap) {
      wrap = piece.wrap;
      const DWORD mode = wrap ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
      SetSampler(device, D3DSAMP_ADDRESSU, mode);
      SetSampler(device, D3DSAMP_ADDRESSV, mode);
    }
    image->Draw(piece.destination, piece.source, piece.color, 0.0f);
  }

  {
    render_state_scope_t alpha_ref(device, D3DRS_ALPHAREF);
    // DrawAll tests alpha against 96, which would eat the faint edges of antialiased text; 1 drops
    // just the fully clear pixels. The end of the scope puts the old value back for the next
    // menu's pictures.
    alpha_ref.set(1);
    SetState(device, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetState(device, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m->DrawRows();
  }
  if (!IsAlive(m)) return true;
  // Cleared after the rows have used it, so one request moves the pointer in one draw and not on
  // every frame.
  m->flags &= ~kMenuFollowPointer;
  m->Notify(kMenuAfterDraw, 0);
  return true;
}

void CMenu::DrawRows() {
  menu_state_t& s = state();
  const int32_t rh = row_height;
  if (rh <= 0) return;
  const int32_t w = inner.right - inner.left, h = inner.bottom - inner.top;
  // Without smooth scrolling the view snaps to whole rows: scroll 45 with 30-pixel rows counts as
  // 30.
  const int32_t offset = (flags & kMenuSmoothScroll) ? scroll : scroll / rh * rh;
  const int32_t first_top = inner.top - offset;
  IDirect3DDevice9* device = Device();
  const int32_t count = static_cast<int32_t>(rows.size());
  for (int32_t i = 0; i < count; ++i) {
    const int32_t top = first_top + i * rh, bottom = top + rh;
    if (bottom <= inner.top) continue;
    if (top >= inner.top + h) break;
    const int32_t cut_top = std::max(top, static_cast<int32_t>(inner.top));
    const int32_t cut_bottom = std::min(bottom, static_cast<int32_t>(inner.bottom));
    CMenuItem* row = rows[i].get();
    RECT rect{inner.left, cut_top, inner.left + w, cut_bottom};

    if (s.active == this && !(flags & (kMenuDisabled | kMenuPassive)) && i == current &&
        !(row->flags & kMenuItemNoHighlight)) {
      {
        render_state_scope_t z(device, D3DRS_ZENABLE), z_write(device, D3DRS_ZWRITEENABLE),
            alpha_test(device, D3DRS_ALPHATESTENABLE), dest_blend(device, D3DRS_DESTBLEND);
        z.set(FALSE);
        z_write.set(FALSE);
        alpha_test.set(FALSE);
        // With the destination kept whole, the fill adds its blue to the picture instead of
        // covering it; the scope ends before the text, which needs the normal blend.
        dest_blend.set(D3DBLEND_ONE);
        const float fill[4] = {static_cast<float>(rect.left), static_cast<float>(rect.top),
                               static_cast<float>(rect.right), static_cast<float>(rect.bottom)};
        if (device) D3D_ColorFill(fill, HighlightAlpha(s.balloon_time) << 24 | 0xA0u);
      }
      if (flags & kMenuFollowPointer) {
        auto& host = plovik::core::host();
        const int32_t middle = (rect.top + rect.bottom) / 2;
        if (host.main_window_active && host.main_window_active()) {
          float px = 0.0f, py = 0.0f;
          const bool known = host.cursor_client_position && host.cursor_client_position(px, py);
          // A pointer that is not to be warped glides to the row and keeps its own x, held 8
          // pixels inside: in a row from 100 to 300, 50 becomes 108 and 400 becomes 292. The max
          // keeps clamp's bounds in order for rows narrower than 16.
          if (!(flags & (kMenuWarpPointer | kMenuKeyMove)) || s.drag_mode != 0) {
            const int32_t x = std::clamp(known ? static_cast<int32_t>(px) : rect.left + 8,
                                         static_cast<int32_t>(rect.left + 8),
                                         std::max<int32_t>(rect.left + 8, rect.right - 8));
            if (MenuShell.set_glide_target) MenuShell.set_glide_target(x, middle);
          } else {
            if (MenuShell.warp_pointer) MenuShell.warp_pointer(rect.right - 1, middle);
            flags &= ~kMenuKeyMove;
          }
        }
      }
    }

    CMenuRowDraw info{i, rect, row};
    const int32_t skip = Notify(kMenuBeforeRow, reinterpret_cast<intptr_t>(&info));
    if (!IsAlive(this)) return;
    // A nonzero answer leaves out the text alone, as the highlight has been painted by now.
    if (skip != 0 || row->text.empty()) continue;

    menu_font_t* face = font.get();
    int32_t text_width = row->text_rect.right - row->text_rect.left;
    if (shrink_to_fit && font) {
      if (fit_state_[i] == 0) {
        // Noted before the attempt: if no smaller font can be made, the row keeps the menu font
        // and is not measured again on each frame.
        fit_state_[i] = 1;
        const SIZE size = font->Extent(row->text.c_str());
        const bool wide = size.cx > w, tall = size.cy > rh;
        if (wide || tall) {
          LOGFONTA smaller = font_description;
          const LONG height = std::abs(smaller.lfHeight);
          // A width of 0 leaves the choice to the font mapper, so half the height stands in as the
          // start value. Height 24 gives 12, and text 300 wide in a 200-pixel row brings it to 12
          // * 200 / 300 = 8.
          LONG width = smaller.lfWidth != 0 ? std::abs(smaller.lfWidth) : height / 2;
          LONG new_height = height;
          if (wide && size.cx > 0)
            width = std::max<LONG>(1, static_cast<LONG>(static_cast<int64_t>(width) * w / size.cx));
          if (tall && size.cy > 0)
            new_height = std::max<LONG>(1, static_cast<LONG>(static_cast<int64_t>(height) * rh / size.cy));
          smaller.lfWidth = width;
          smaller.lfHeight = new_height;
          if (MenuShell.make_font) row_fonts[i] = MenuShell.make_font(smaller);
          if (row_fonts[i]) {
            fit_state_[i] = 2;
            row_font_width_[i] = row_fonts[i]->Extent(row->text.c_str()).cx;
          }
        }
      }
      if (fit_state_[i] == 2 && row_fonts[i]) {
        face = row_fonts[i].get();
        text_width = row_font_width_[i];
      }
    }
    if (!face) continue;
    int32_t x = inner.left;
    if (row->flags & kMenuItemCentred)
      x += (w - text_width) / 2;
    else if (row->flags & kMenuItemRightAligned)
      x += w - text_width;
    // The largest line count serves every row, so a one-line text begins where a two-line one
    // does: a row from 100 to 144 with two 16-pixel lines starts at 100 + (44 - 32) / 2 = 106. A
    // row cut by the view is centred in its visible part.
    const int32_t y = cut_top + ((cut_bottom - cut_top) - most_lines * face->LineHeight()) / 2;
    face->Draw(x, y, row->text.c_str(), row->color);
  }
}

void CMenu::DrawAll() {
  menu_state_t& s = state();
  if (s.menus.empty()) return;
  IDirect3DDevice9* device = Device();
  if (device) device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  render_state_scope_t z(device, D3DRS_ZENABLE), z_write(device, D3DRS_ZWRITEENABLE),
      z_func(device, D3DRS_ZFUNC), alpha_test(device, D3DRS_ALPHATESTENABLE),
      alpha_func(device, D3DRS_ALPHAFUNC), alpha_ref(device, D3DRS_ALPHAREF);
  z.set(TRUE);
  z_write.set(TRUE);
  z_func.set(D3DCMP_LESSEQUAL);
  alpha_test.set(TRUE);
  alpha_func.set(D3DCMP_GREATEREQUAL);
  // Clear parts of a nearer menu must not write depth, or they would hide the menus drawn behind
  // it later.
  alpha_ref.set(96);
  SetFilters(device, SceneScale == 1.0);
  const float saved_depth = ScreenDepth;
  ScreenDepth = 0.01f;

  // The active menu of group 0 is drawn first so that it stands nearest.
  auto draw_active = [&s](CMenu* a) {
    Draw(a);
    // A callback inside Draw may have made another menu active; it is drawn here at the same depth
    // unless it has had its turn.
    CMenu* now = s.active;
    if (now && now != a && !(now->flags & kMenuDrawn)) Draw(now);
  };
  CMenu* a = s.active;
  bool active_drawn = false;
  if (a && a->draw_group == 0) {
    draw_active(a);
    active_drawn = true;
  }
  float depth = 0.01f;
  int32_t group = INT_MIN;
  bool first = true;
  for (CMenu* m : newest_first_t(s)) {
    if (!IsAlive(m) || (m->flags & (kMenuHidden | kMenuDrawn)) || m == a) continue;
    const int32_t remembered = m->draw_group < 1 ? INT_MIN : m->draw_group;
    // Neighbours of the same group from 1 up share a depth, while lower groups get a step each:
    // groups 2, 2, 0, 0, 3 are drawn at 0.02, 0.02, 0.03, 0.04 and 0.05.
    if (first || m->draw_group != group || remembered == INT_MIN) {
      depth += 0.01f;
      group = remembered;
      first = false;
    }
    ScreenDepth = depth;
    Draw(m);
  }
  if (!active_drawn && a && IsAlive(a)) {
    ScreenDepth = 0.01f;
    draw_active(a);
  }

  // What callbacks draw on code 19 comes after all the menus and neither writes depth nor loses
  // faint pixels to the alpha test.
  z_write.set(FALSE);
  alpha_test.set(FALSE);
  alpha_ref.set(96);
  for (CMenu* m : newest_first_t(s))
    if (IsAlive(m) && !(m->flags & kMenuHidden)) m->Notify(kMenuAllDrawn, 0);
  // Not a device state, so no scope object restores it.
  ScreenDepth = saved_depth;
}
