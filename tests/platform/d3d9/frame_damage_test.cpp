// The area two frame lists draw differently: a draw that differs, or a draw
// after a state that differs until both lists set it alike again, adds where
// it reaches in either frame; a clear, target or copy that differs, or a
// differing draw into another target, leaves the area unbounded; a capture
// of the back buffer makes the draws that sample it differ when it captured
// a difference, and joins the area when such a draw reaches into it.
#include "platform/d3d9/backend/frame_damage.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace frame_damage_test {

using platform::d3d9::damage_start_t;
using platform::d3d9::damage_target_t;
using platform::d3d9::frame_blob_t;
using platform::d3d9::frame_damage;
using platform::d3d9::frame_list_t;
using platform::d3d9::frame_op_t;

constexpr LONG kSize = 256;
// Objects as the lists name them: only their addresses count.
int g_back_buffer, g_other_target, g_texture, g_capture_level, g_capture_texture, g_shader;

struct screen_vertex_t {
  float x, y, z, rhw;
  D3DCOLOR color;
};

// Writes calls as the device writes them into a frame list.
class list_writer_t {
 public:
  frame_list_t list;

  void render_state(D3DRENDERSTATETYPE state, DWORD value) {
    list.put(frame_op_t::set_render_state);
    list.put(state);
    list.put(value);
  }
  void texture(DWORD stage, const void* texture) {
    list.put(frame_op_t::set_texture);
    list.put(stage);
    list.put(texture);
  }
  void fvf(DWORD fvf) {
    list.put(frame_op_t::set_fvf);
    list.put(fvf);
  }
  void vertex_shader(const void* shader) {
    list.put(frame_op_t::set_vertex_shader);
    list.put(shader);
  }
  void transform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX& m) {
    list.put(frame_op_t::set_transform);
    list.put(type);
    list.put(frame_blob_t{&m, sizeof m});
  }
  void target(const void* surface) {
    list.put(frame_op_t::set_render_target);
    list.put(DWORD{0});
    list.put(surface);
  }
  void clear(D3DCOLOR colour) {
    list.put(frame_op_t::clear);
    list.put(DWORD{0});
    list.put(frame_blob_t{nullptr, 0});
    list.put(DWORD{D3DCLEAR_TARGET});
    list.put(colour);
    list.put(1.0f);
    list.put(DWORD{0});
  }
  // A screen-space quad over the pixels [left, right) x [top, bottom).
  void quad(float left, float top, float right, float bottom, D3DCOLOR colour = 0xFFFFFFFF) {
    const screen_vertex_t v[4] = {{left - 0.5f, top - 0.5f, 0, 1, colour},
                                  {right - 0.5f, top - 0.5f, 0, 1, colour},
                                  {left - 0.5f, bottom - 0.5f, 0, 1, colour},
                                  {right - 0.5f, bottom - 0.5f, 0, 1, colour}};
    draw(v, sizeof v, sizeof v[0]);
  }
  void draw(const void* vertices, size_t size, UINT stride) {
    list.put(frame_op_t::draw_primitive_up);
    list.put(D3DPT_TRIANGLESTRIP);
    list.put(UINT{2});
    list.put(frame_blob_t{vertices, size});
    list.put(stride);
  }
  // A copy of `area` into the destination's `into` (all of it when null).
  void copy(const void* source, const RECT& area, const void* destination, const RECT* into = nullptr) {
    list.put(frame_op_t::stretch_rect);
    list.put(source);
    list.put(frame_blob_t{&area, sizeof area});
    list.put(destination);
    list.put(frame_blob_t{into, into ? sizeof *into : 0});
    list.put(D3DTEXF_LINEAR);
  }
};

damage_start_t start() {
  damage_start_t s;
  s.fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
  s.viewport = {0, 0, kSize, kSize, 0, 1};
  s.render_target = &g_back_buffer;
  for (D3DMATRIX* m : {&s.world, &s.view, &s.projection}) m->_11 = m->_22 = m->_33 = m->_44 = 1;
  return s;
}

damage_target_t target() {
  return {&g_back_buffer, kSize, kSize, [](const void* surface) -> const void* {
            return surface == &g_capture_level ? &g_capture_texture : nullptr;
          }};
}

// The frame: a background, a row of buttons, a caption; `change` alters the
// list of one of the two frames at a chosen place.
using change_t = std::function<void(list_writer_t&, const std::string& at)>;
frame_list_t frame(const change_t& change = {}) {
  list_writer_t w;
  auto at = [&](const char* place) {
    if (change) change(w, place);
  };
  at("start");
  w.clear(0xFF000000);
  w.texture(0, &g_texture);
  w.quad(0, 0, kSize, kSize);  // the background picture
  w.texture(0, nullptr);
  at("before buttons");
  for (int i = 0; i < 4; ++i) {
    at(("button " + std::to_string(i)).c_str());
    w.quad(100, 20 + 40.0f * i, 160, 50 + 40.0f * i, 0xFF203040);
  }
  at("after buttons");
  w.quad(10, 200, 60, 220, 0xFFFFFFFF);  // the caption
  at("end");
  return std::move(w.list);
}

std::optional<RECT> damage(const change_t& change_before, const change_t& change_now,
                           bool captures_kept = false) {
  damage_target_t t = target();
  t.captures_kept = captures_kept;
  return frame_damage(frame(change_before), frame(change_now), start(), t);
}

testing::AssertionResult covers_only(const std::optional<RECT>& area, const RECT& inside,
                                     const RECT& outside) {
  if (!area) return testing::AssertionFailure() << "no bounded area";
  const RECT& a = *area;
  if (a.left > inside.left || a.top > inside.top || a.right < inside.right || a.bottom < inside.bottom)
    return testing::AssertionFailure()
           << "area " << a.left << "," << a.top << "," << a.right << "," << a.bottom << " misses "
           << inside.left << "," << inside.top << "," << inside.right << "," << inside.bottom;
  if (a.left < outside.left || a.top < outside.top || a.right > outside.right || a.bottom > outside.bottom)
    return testing::AssertionFailure()
           << "area " << a.left << "," << a.top << "," << a.right << "," << a.bottom << " reaches beyond "
           << outside.left << "," << outside.top << "," << outside.right << "," << outside.bottom;
  return testing::AssertionSuccess();
}

// A margin of a few pixels round what a draw covers.
RECT around(const RECT& r, LONG margin = 3) {
  return {std::max<LONG>(0, r.left - margin), std::max<LONG>(0, r.top - margin),
          std::min(kSize, r.right + margin), std::min(kSize, r.bottom + margin)};
}

TEST(FrameDamage, ListsAlikeDifferNowhere) {
  const std::optional<RECT> area = damage({}, {});
  ASSERT_TRUE(area);
  EXPECT_EQ(area->right - area->left, 0);
}

TEST(FrameDamage, ADrawThatDiffersAddsWhereItReachesInEitherFrame) {
  // A glow over the second button brightens.
  auto glow = [](D3DCOLOR colour) {
    return [colour](list_writer_t& w, const std::string& at) {
      if (at == "button 1") w.quad(100, 60, 160, 90, colour);
    };
  };
  const RECT button{100, 60, 160, 90};
  EXPECT_TRUE(covers_only(damage(glow(0x406080FF), glow(0x806080FF)), button, around(button)));
  // A mark that moves: both places.
  auto mark_at = [](float x) {
    return [x](list_writer_t& w, const std::string& at) {
      if (at == "end") w.quad(x, 230, x + 8, 238);
    };
  };
  EXPECT_TRUE(
      covers_only(damage(mark_at(20), mark_at(200)), RECT{20, 230, 208, 238}, around({20, 230, 208, 238})));
}

TEST(FrameDamage, AStateThatDiffersTaintsTheDrawsAfterItUntilBothListsSetItAlike) {
  // The buttons drawn with another blend, put back after them.
  auto blend = [](DWORD op) {
    return [op](list_writer_t& w, const std::string& at) {
      if (at == "before buttons") w.render_state(D3DRS_BLENDOP, op);
      if (at == "after buttons") w.render_state(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    };
  };
  const RECT buttons{100, 20, 160, 170};
  EXPECT_TRUE(covers_only(damage(blend(D3DBLENDOP_ADD), blend(D3DBLENDOP_MAX)), buttons, around(buttons)));
  // Left set differently, the caption after the buttons differs too.
  auto kept = [](list_writer_t& w, const std::string& at) {
    if (at == "before buttons" || at == "after buttons") w.render_state(D3DRS_BLENDOP, D3DBLENDOP_MAX);
  };
  EXPECT_TRUE(
      covers_only(damage(blend(D3DBLENDOP_ADD), kept), RECT{10, 20, 160, 220}, around({10, 20, 160, 220})));
}

TEST(FrameDamage, ATransformedDrawReachesWhereItsVerticesProject) {
  // A quad in front of the eye with plain matrices: x and y in [-1, 1] map
  // to the viewport, y upwards.
  auto model = [](float shift) {
    return [shift](list_writer_t& w, const std::string& at) {
      if (at != "end") return;
      w.fvf(D3DFVF_XYZ | D3DFVF_DIFFUSE);
      const struct {
        float x, y, z;
        D3DCOLOR c;
      } v[4] = {{-0.5f + shift, 0.5f, 0.5f, ~0u},
                {0.0f + shift, 0.5f, 0.5f, ~0u},
                {-0.5f + shift, 0.0f, 0.5f, ~0u},
                {0.0f + shift, 0.0f, 0.5f, ~0u}};
      w.draw(v, sizeof v, sizeof v[0]);
      w.fvf(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    };
  };
  // x from -0.5 to 0.25 is pixels 64 to 160; y from 0.5 down to 0, 64 to 128.
  EXPECT_TRUE(
      covers_only(damage(model(0), model(0.25f)), RECT{64, 64, 160, 128}, around({64, 64, 160, 128})));
  // Moved by the world matrix instead of its vertices.
  auto moved = [model](float shift) {
    return [shift, model](list_writer_t& w, const std::string& at) {
      D3DMATRIX world{};
      world._11 = world._22 = world._33 = world._44 = 1;
      world._41 = shift;
      if (at == "end") w.transform(D3DTS_WORLD, world);
      model(0)(w, at);
    };
  };
  EXPECT_TRUE(
      covers_only(damage(moved(0), moved(0.25f)), RECT{64, 64, 160, 128}, around({64, 64, 160, 128})));
  // A shader places the vertices: the viewport.
  auto shaded = [](float shift) {
    return [shift](list_writer_t& w, const std::string& at) {
      if (at != "end") return;
      w.vertex_shader(&g_shader);
      w.quad(10 + shift, 10, 20 + shift, 20);
      w.vertex_shader(nullptr);
    };
  };
  EXPECT_TRUE(covers_only(damage(shaded(0), shaded(5)), RECT{0, 0, kSize, kSize}, RECT{0, 0, kSize, kSize}));
}

TEST(FrameDamage, DifferencesItCannotBoundLeaveTheAreaUnbounded) {
  struct case_t {
    const char* what;
    change_t before, now;
  };
  const case_t cases[] = {
      {"a call more",
       {},
       [](list_writer_t& w, const std::string& at) {
         if (at == "end") w.quad(0, 0, 4, 4);
       }},
      {"a clear of another colour",
       [](list_writer_t& w, const std::string& at) {
         if (at == "start") w.clear(0xFF000000);
       },
       [](list_writer_t& w, const std::string& at) {
         if (at == "start") w.clear(0xFF0000FF);
       }},
      {"another target",
       [](list_writer_t& w, const std::string& at) {
         if (at == "end") w.target(&g_back_buffer);
       },
       [](list_writer_t& w, const std::string& at) {
         if (at == "end") w.target(&g_other_target);
       }},
      {"a differing draw into another target",
       [](list_writer_t& w, const std::string& at) {
         if (at == "end") w.target(&g_other_target), w.quad(0, 0, 4, 4, 1), w.target(&g_back_buffer);
       },
       [](list_writer_t& w, const std::string& at) {
         if (at == "end") w.target(&g_other_target), w.quad(0, 0, 4, 4, 2), w.target(&g_back_buffer);
       }},
      {"a copy of the back buffer into a plain surface",
       [](list_writer_t& w, const std::string& at) {
         if (at == "end") w.copy(&g_back_buffer, RECT{0, 0, 8, 8}, &g_other_target);
       },
       [](list_writer_t& w, const std::string& at) {
         if (at == "end") w.copy(&g_back_buffer, RECT{0, 0, 8, 8}, &g_other_target);
       }},
  };
  for (const case_t& c : cases) EXPECT_FALSE(damage(c.before, c.now)) << c.what;
}

// A window's blur: the back buffer under it captured into a texture, drawn
// back over the window's area sampling it.
change_t blurred_window(D3DCOLOR button, D3DCOLOR caption) {
  return [=](list_writer_t& w, const std::string& at) {
    if (at == "button 2") w.quad(100, 100, 160, 130, button);
    if (at == "after buttons") {
      w.copy(&g_back_buffer, RECT{90, 90, 170, 140}, &g_capture_level);
      w.texture(0, &g_capture_texture);
      w.quad(90, 90, 170, 140);
      w.texture(0, nullptr);
    }
    if (at == "end") w.quad(120, 110, 140, 120, caption);
  };
}

TEST(FrameDamage, ACaptureOfTheBackBufferCarriesItsDifferencesAndJoinsTheAreaItIsDrawnIn) {
  const RECT captured{90, 90, 170, 140};
  // A difference under the capture: the draw sampling it differs.
  EXPECT_TRUE(covers_only(damage(blurred_window(1, 1), blurred_window(2, 1)), captured, around(captured)));
  // A difference after it, within the area its sampling draw covers: drawn
  // in part, the capture must be taken again whole.
  EXPECT_TRUE(covers_only(damage(blurred_window(1, 1), blurred_window(1, 2)), captured, around(captured)));
  // A difference far from it leaves it out.
  auto far_mark = [](D3DCOLOR colour) {
    return [colour](list_writer_t& w, const std::string& at) {
      blurred_window(1, 1)(w, at);
      if (at == "end") w.quad(200, 10, 210, 20, colour);
    };
  };
  EXPECT_TRUE(
      covers_only(damage(far_mark(1), far_mark(2)), RECT{200, 10, 210, 20}, around({200, 10, 210, 20})));
}

// Two windows blurred through one capture texture, as menus share theirs:
// each captures the back buffer under it at its own size and draws it back;
// `glow` lights an entry of the second over its blur.
change_t blurred_windows(D3DCOLOR button, D3DCOLOR glow) {
  return [=](list_writer_t& w, const std::string& at) {
    if (at == "button 2") w.quad(100, 100, 160, 130, button);
    if (at != "after buttons") return;
    for (const RECT& window : {RECT{90, 10, 170, 60}, RECT{90, 90, 170, 140}}) {
      const RECT into{0, 0, window.right - window.left, window.bottom - window.top};
      w.copy(&g_back_buffer, window, &g_capture_level, &into);
      w.texture(0, &g_capture_texture);
      w.quad(static_cast<float>(window.left), static_cast<float>(window.top),
             static_cast<float>(window.right), static_cast<float>(window.bottom));
      w.texture(0, nullptr);
    }
    w.quad(120, 110, 140, 120, glow);
  };
}

TEST(FrameDamage, ACaptureTheDeviceKeepsLeavesTheDamageWhereTheFrameDiffers) {
  const RECT entry{120, 110, 140, 120}, lower{90, 90, 170, 140}, upper{90, 10, 170, 60};
  // The entry's glow over the lower window's blur: kept captures need no
  // more of the back buffer drawn than the glow.
  EXPECT_TRUE(covers_only(damage(blurred_windows(1, 1), blurred_windows(1, 2), true), entry, around(entry)));
  // Not kept, the lower window's whole capture joins the damage.
  EXPECT_TRUE(covers_only(damage(blurred_windows(1, 1), blurred_windows(1, 2)), lower, around(lower)));
  // A difference under a capture still makes the draws sampling it differ.
  EXPECT_TRUE(covers_only(damage(blurred_windows(1, 1), blurred_windows(2, 1), true), lower, around(lower)));
  // A capture copied at another size is taken whole from the back buffer.
  auto scaled = [upper](D3DCOLOR glow) {
    return [glow, upper](list_writer_t& w, const std::string& at) {
      if (at != "after buttons") return;
      const RECT into{0, 0, 40, 25};
      w.copy(&g_back_buffer, upper, &g_capture_level, &into);
      w.texture(0, &g_capture_texture);
      w.quad(90, 10, 170, 60);
      w.texture(0, nullptr);
      w.quad(120, 30, 140, 40, glow);
    };
  };
  EXPECT_TRUE(covers_only(damage(scaled(1), scaled(2), true), upper, around(upper)));
}

TEST(FrameDamage, ATextureDrawnIntoDifferentlyMakesTheDrawsSamplingItDiffer) {
  // A figure drawn into a texture, then that texture drawn over a panel.
  auto figure = [](D3DCOLOR colour) {
    return [colour](list_writer_t& w, const std::string& at) {
      if (at != "end") return;
      w.target(&g_capture_level);
      w.clear(0);
      w.quad(0, 0, 16, 16, colour);
      w.target(&g_back_buffer);
      w.texture(0, &g_capture_texture);
      w.quad(180, 100, 240, 180);
      w.texture(0, nullptr);
    };
  };
  const RECT panel{180, 100, 240, 180};
  EXPECT_TRUE(covers_only(damage(figure(1), figure(2)), panel, around(panel)));
  // Drawn alike, the texture changes nothing.
  const std::optional<RECT> alike = damage(figure(1), figure(1));
  ASSERT_TRUE(alike);
  EXPECT_EQ(alike->right - alike->left, 0);
}

}  // namespace frame_damage_test
