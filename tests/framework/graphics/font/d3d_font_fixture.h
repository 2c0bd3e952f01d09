// A device (recording, or GL on an offscreen window), GDI+ started, and
// helpers to make fonts of the game's faces and read their pages back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../app_fixture.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/font/d3d_font.h"
#include "framework/graphics/font/d3d_font_detail.h"
#include "framework/graphics/font/font_presets.h"
#include "platform/gdiplus/gdi.h"

namespace font_test {

// Builds a description from the few values that vary between font tests. Height and style are set
// after MakeLogFont, which is not given them.
inline D3DFontDesc desc_of(const char* face, LONG height, int32_t style = 0, BYTE charset = SHIFTJIS_CHARSET,
                           BYTE quality = ANTIALIASED_QUALITY, LONG weight = FW_NORMAL) {
  D3DFontDesc desc{};
  desc.log_font = MakeLogFont(weight, charset, quality, face);
  desc.log_font.lfHeight = height;
  desc.style = style;
  return desc;
}

// Keeps every font made through make() until the test ends, so tests do not release those fonts
// themselves.
class font_fixture_t : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override {
    open(640, 480, gl_);
    ASSERT_TRUE(GDIPLUS::Initialize());
  }
  void TearDown() override {
    // The order matters: the fixture's fonts go first, then whatever D3DFont still holds, and only
    // then GDI+ and the base fixture, so no font outlives what it was built on.
    fonts_.clear();
    D3DFont::ReleaseAll();
    GDIPLUS::Shutdown();
    app_fixture_t::TearDown();
  }

  // A font that the fixture releases.
  D3DFont* make(const D3DFontDesc& desc, int32_t page_size = 0) {
    D3DFont* font = nullptr;
    const HRESULT hr = CreateD3DFont(&font, desc, page_size);
    EXPECT_EQ(hr, S_OK);
    // A failed call may still have set the pointer, so it is released here. The caller gets null
    // and must check for it.
    if (FAILED(hr)) {
      ReleaseD3DFont(font);
      return nullptr;
    }
    fonts_.emplace_back(font, D3DFontReleaser());
    return font;
  }

  SIZE extent(D3DFont* font, const std::string& text, uint32_t flags = 0,
              const std::shared_ptr<D3DFont_UserIcon>& sheet = nullptr) {
    // The -1 values cannot be a real extent, so a call that writes nothing shows up in the result.
    SIZE size{-1, -1};
    font->GetTextExtent(&size, text.data(), text.data() + text.size(), flags, sheet);
    return size;
  }

  // Level 0 texels of a page over `rect` as alpha values (0-255).
  std::vector<int> page_alpha(D3DTexture* page, const RECT& rect) {
    std::vector<int> alpha;
    D3DLOCKED_RECT locked{};
    // Locking with a rectangle makes pBits point at its top left corner, so the loops count from 0
    // and not from rect.left and rect.top.
    EXPECT_EQ(page->texture2d()->LockRect(0, &locked, &rect, D3DLOCK_READONLY), D3D_OK);
    const int bytes = d3d_font_detail::PageTexelBytes(page->format);
    for (LONG y = 0; y < rect.bottom - rect.top; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
      for (LONG x = 0; x < rect.right - rect.left; ++x) {
        uint32_t texel = 0;
        // Joins the bytes lowest first, the order Direct3D stores them in, which leaves alpha in
        // the top bits for the shifts below.
        for (int b = 0; b < bytes; ++b) texel |= static_cast<uint32_t>(row[x * bytes + b]) << (8 * b);
        switch (page->format) {
          case D3DFMT_A8:
            alpha.push_back(static_cast<int>(texel));
            break;
          case D3DFMT_A8L8:
            alpha.push_back(static_cast<int>(texel >> 8));
            break;
          case D3DFMT_A8R8G8B8:
            alpha.push_back(static_cast<int>(texel >> 24));
            break;
          default:
            // Takes the top 4 bits of a 16-bit texel as alpha; times 17 spreads 0 to 15 over 0 to
            // 255, so 8 becomes 136 and 15 becomes 255.
            alpha.push_back(static_cast<int>(texel >> 12) * 17);
        }
      }
    }
    page->texture2d()->UnlockRect(0);
    return alpha;
  }

  // Read by SetUp, so a derived fixture must set it before calling this one's SetUp.
  bool gl_ = false;
  std::vector<std::shared_ptr<D3DFont>> fonts_;
};

}  // namespace font_test
