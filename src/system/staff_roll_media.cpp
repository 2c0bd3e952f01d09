// The staff roll's fonts, pictures and drawing on the game's device.
#include <memory>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/font/d3d_font.h"
#include "framework/graphics/font/font_presets.h"
#include "plib/resource_path.h"
#include "system/staff_roll.h"

namespace {

// Implements the roll's drawing interface on the game's Direct3D device. Fonts are held in one
// slot each and pictures as shared handles whose last owner releases the texture through this
// deleter. A font or picture that could not be made is passed over in drawing, so the roll goes on
// without it. BeginFrame has to come first in a frame, since it sets the blending and filtering
// that the later draws depend on and clears what was there.
struct texture_release_t {
  void operator()(void* texture) const {
    if (texture) static_cast<D3DTexture*>(texture)->Release();
  }
};

class d3d_media_t : public staff_roll_media_t {
 public:
  bool MakeFont(int font, int height, int glyph_page) override {
    // The old font goes first, so a failure leaves the slot empty, which TextWidth answers with 0
    // and DrawText by drawing nothing.
    fonts_[font].reset();
    const D3DFontDesc* presets = CurrentFontPresets();
    if (!presets || height <= 0) return false;
    // The description is a copy: changing its height leaves the preset itself alone.
    D3DFontDesc desc = presets[0];
    desc.log_font.lfHeight = height;
    D3DFont* made = nullptr;
    if (FAILED(CreateD3DFont(&made, desc, glyph_page))) {
      // A failed call may still have handed back a font, which nobody else would release.
      if (made) ReleaseD3DFont(made);
      return false;
    }
    fonts_[font].reset(made);
    return true;
  }

  int TextWidth(int font, const std::string& text) override {
    if (!fonts_[font]) return 0;
    SIZE size{};
    fonts_[font]->GetTextExtent(&size, text.c_str(), nullptr, fonts_[font]->draw_flags, nullptr);
    return size.cx;
  }

  std::string PicturePath(const std::string& name) override {
    const char* path = GetResourcePath(RESOURCE_FOLDER::PICTURE, name.c_str());
    return path ? path : "";
  }

  std::shared_ptr<staff_picture_t> LoadPicture(const std::string& name) override {
    const std::string path = PicturePath(name);
    D3DTexture* texture = nullptr;
    if (path.empty() || FAILED(LoadD3DTexture(path.c_str(), &texture, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)) ||
        !texture)
      return nullptr;
    auto picture = std::make_shared<staff_picture_t>();
    picture->path = path;
    picture->width = texture->source_width;
    picture->height = texture->source_height;
    // The handle is typed void for the interface, so the deleter has to carry the real type.
    picture->texture = std::shared_ptr<void>(texture, texture_release_t{});
    return picture;
  }

  void DrawText(int font, int x, int y, D3DCOLOR colour, const std::string& text) override {
    D3DFont* f = fonts_[font].get();
    if (!f) return;
    // The colour is state of the font object, and the roll draws shadow and text with the same
    // font, so it is set anew for each call.
    f->default_color = colour;
    f->current_color = colour;
    D3DFont::DrawText(f, x, y, text.c_str());
  }

  void DrawPicture(const staff_picture_t& picture, const float* destination, const float* source,
                   D3DCOLOR colour) override {
    if (auto* texture = static_cast<D3DTexture*>(picture.texture.get()))
      texture->Draw(destination, source, colour, 0.0f);
  }

  void BeginFrame(D3DCOLOR background) override {
    if (!g_D3DApp || !g_D3DApp->device) return;
    IDirect3DDevice9* d = g_D3DApp->device;
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // The source counts by its alpha and the background by the rest: alpha 64 shows about a
    // quarter of the picture.
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    // Without depth testing, the order of the draw calls alone decides what lies on top.
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    // At scale 1 a texel falls on a pixel and needs no filtering; other scales are smoothed.
    const DWORD filter = SceneScale == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    d->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    // Texture and diffuse colour are multiplied, alpha included, so white leaves a picture
    // unchanged and a lower alpha fades it.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    D3DVIEWPORT9 scene{};
    // Clear reaches no further than the viewport. It is widened to the whole back buffer so that
    // the borders around the scene turn black too, then put back before the scene is filled.
    d->GetViewport(&scene);
    const D3DVIEWPORT9 full{0,    0,   PresentParameters.BackBufferWidth, PresentParameters.BackBufferHeight,
                            0.0f, 1.0f};
    d->SetViewport(&full);
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    d->SetViewport(&scene);
    FillScene(background);
  }

  void FillScene(D3DCOLOR colour) override { D3D_ColorFill(&SceneRect, colour); }

 private:
  std::unique_ptr<D3DFont, D3DFontReleaser> fonts_[kStaffFontCount];
};

}  // namespace

std::unique_ptr<staff_roll_media_t> MakeStaffRollMedia() { return std::make_unique<d3d_media_t>(); }

// Takes a snapshot: a later change of scale or scene does not reach a view already handed out.
staff_view_t CurrentStaffView() {
  staff_view_t view;
  view.scale = SceneScale;
  view.scene = SceneRect;
  view.height = static_cast<int32_t>(PresentParameters.BackBufferHeight);
  return view;
}
