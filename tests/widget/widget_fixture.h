// Widgets on the recording device over a small game folder: "btImage" and
// "btChCode" tables packed into a mounted archive, pictures placed in the
// texture cache under the paths the widgets load, and helpers to build the
// records and read what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/data_fixture.h"
#include "core/general/draw_state.h"
#include "core/graphic/defaults.h"
#include "data/bt_image.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/font/d3d_font.h"
#include "framework/graphics/owned_text.h"
#include "platform/d3d9/device_extras.h"
#include "plib/resource_path.h"
#include "support/backend/picture_files.h"
#include "widget/image_text.h"

namespace widget_test {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One "btImage" record.
inline data_test::record_t image_record(int32_t id, float left, float top, float right, float bottom,
                                        const char* file, float anchor_x = kNaN, float anchor_y = kNaN,
                                        int32_t value = 0) {
  using L = plovik::data::image_layout;
  data_test::record_t r(L{}, id);
  r.set(L::value, value).set(L::anchor_x, anchor_x).set(L::anchor_y, anchor_y);
  r.set(L::left, left).set(L::top, top).set(L::right, right).set(L::bottom, bottom).set(L::file, file);
  return r;
}

struct glyph_spec_t {
  int32_t code;  // -1: a kerning pair
  int32_t image_or_codes;
  float bearing_or_adjustment;
  float advance = 0;
  float width = 0;
};

// One "btChCode" row of up to six entries (missing entries are zero glyphs).
inline data_test::record_t chcode_row(int32_t font_id, const std::vector<glyph_spec_t>& entries) {
  using L = plovik::data::chcode_layout;
  data_test::record_t r(L{}, font_id);
  for (size_t i = 0; i < entries.size() && i < L::kEntries; ++i) {
    const glyph_spec_t& e = entries[i];
    r.set(L::code, static_cast<uint32_t>(e.code), i);
    if (e.code == -1) {
      // The two codes as one word: the first in its low half.
      r.set(L::kerning_first, static_cast<uint16_t>(e.image_or_codes), i);
      r.set(L::kerning_second, static_cast<uint16_t>(static_cast<uint32_t>(e.image_or_codes) >> 16), i);
      r.set(L::kerning_adjustment, e.bearing_or_adjustment, i);
    } else {
      r.set(L::image_id, e.image_or_codes, i).set(L::bearing, e.bearing_or_adjustment, i);
      r.set(L::advance, e.advance, i).set(L::width, e.width, i);
    }
  }
  return r;
}

// Kerning pair codes packed into the 32-bit word at offset 4.
inline int32_t pair(uint16_t first, uint16_t second) {
  return static_cast<int32_t>(static_cast<uint32_t>(first) | static_cast<uint32_t>(second) << 16);
}

class widget_fixture_t : public data_test::DataTest {
 protected:
  void SetUp() override {
    data_test::DataTest::SetUp();
    plovik::widget::forget_glyph_tables();
    ASSERT_TRUE(CreateD3DApplication());
    PresentParameters = DefaultPresentParameters();
    ASSERT_EQ(g_D3DApp->SetDevice(0, D3DDEVTYPE_RECORDING), D3D_OK);
    device_ = g_D3DApp->device;
    ASSERT_TRUE(GDIPLUS::Initialize());
  }
  void TearDown() override {
    for (D3DTexture* t : pictures_) t->Release();
    pictures_.clear();
    plovik::widget::forget_glyph_tables();
    D3DFont::ReleaseAll();
    GDIPLUS::Shutdown();
    DestroyD3DApplication();
    data_test::DataTest::TearDown();
  }

  // Packs the image and glyph tables and mounts them.
  void tables(const std::vector<data_test::record_t>& images,
              const std::vector<data_test::record_t>& rows = {}) {
    file("btImage", data_test::fld1(images, 64));
    if (!rows.empty()) file("btChCode", data_test::fld1(rows, 124));
    mount();
  }

  // A `width` x `height` picture in the texture cache under the path of
  // `name` in the folder category.
  void picture(RESOURCE_FOLDER folder, const std::string& name, uint32_t width, uint32_t height) {
    std::vector<uint32_t> argb(static_cast<size_t>(width) * height, 0xFFFFFFFFu);
    std::vector<uint8_t> png;
    ASSERT_TRUE(test_support::encode_png(argb.data(), width, height, &png));
    D3DTexture* texture = nullptr;
    ASSERT_EQ(
        CreateD3DTextureFromMemory(png.data(), static_cast<UINT>(png.size()), &texture, D3DFMT_A8R8G8B8),
        D3D_OK);
    ASSERT_EQ(ReplaceOwnedText(texture->path, GetResourcePath(folder, name)), S_OK);
    pictures_.push_back(texture);
  }

  std::vector<platform::d3d9::recorded_call_t> calls_of(platform::d3d9::call_t kind) {
    std::vector<platform::d3d9::recorded_call_t> out;
    for (const auto& call : platform::d3d9::recorded_calls(device_))
      if (call.call == kind) out.push_back(call);
    return out;
  }
  void clear_calls() { platform::d3d9::clear_recorded_calls(device_); }

  IDirect3DDevice9* device_ = nullptr;

 private:
  std::vector<D3DTexture*> pictures_;
};

// A pass state: the shared identity transform unless one is given, point
// filtering as asked and opacity 1.
struct pass_t {
  explicit pass_t(bool point = true, double alpha = 1.0) : state(plovik::draw::root) {
    state.transform = plovik::graphic::identity_matrix();
    state.point = point;
    state.alpha = alpha;
  }
  // Scale (sx, sy) then translation (tx, ty), in its own matrix.
  pass_t& transform(float sx, float sy, float tx, float ty) {
    auto m = std::make_shared<D3DXMATRIX>();
    D3DXMatrixScaling(m.get(), sx, sy, 1.0f);
    m->_41 = tx;
    m->_42 = ty;
    state.transform = m;
    return *this;
  }
  plovik::draw::state_t state;
};

}  // namespace widget_test
