// Icon sheets: the program-wide user icon sheet the scripts load, the blank
// sheets that turn icons off, and drawing one icon cell.
#include <map>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/font/d3d_font.h"
#include "framework/graphics/graphics_settings.h"

namespace {

// Keeps one user icon sheet for the whole process and one blank sheet for each cell size, and
// draws an icon by cutting a square out of the sheet's texture. Loading and releasing change the
// user sheet in place, so holders of the pointer from UserIconSheet see the new contents. Blank
// sheets have no texture, which makes DrawIcon fail without drawing. The lock must be one that a
// thread can enter twice, because ReleaseFontIconSheets holds it while calling ReleaseUserIcon.
std::shared_ptr<D3DFont_UserIcon>& user_sheet() {
  static auto sheet = std::make_shared<D3DFont_UserIcon>();
  return sheet;
}
std::map<int32_t, std::shared_ptr<D3DFont_UserIcon>>& blank_sheets() {
  static std::map<int32_t, std::shared_ptr<D3DFont_UserIcon>> sheets;
  return sheets;
}

// The cached load with mip levels while the "MipMap" setting is on.
D3DTexture* load_icon_texture(const char* name) {
  D3DTexture* texture = nullptr;
  if (FAILED(LoadD3DTexture(name, &texture, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, MipMap ? 3 : 1)))
    texture = nullptr;
  return texture;
}

}  // namespace

// Drops the user sheet's texture and the blank sheets (teardown).
void ReleaseFontIconSheets() {
  critical_section_t::scoped_t guard(D3DFontLock());
  D3DFont::ReleaseUserIcon();
  blank_sheets().clear();
}

D3DFont_UserIcon::~D3DFont_UserIcon() { ReleaseTexture(); }

void D3DFont_UserIcon::ReleaseTexture() {
  // The sheet owns one reference to its texture and gives it up here.
  if (texture) texture->Release();
  texture = nullptr;
}

// Never returns null: when the name is null or the load fails, the result is a 1 by 1 sheet
// without a texture.
std::shared_ptr<D3DFont_UserIcon> D3DFont_UserIcon::FromFile(const char* name, int32_t cell_size) {
  auto sheet = std::make_shared<D3DFont_UserIcon>(1, 1, cell_size);
  sheet->texture = name ? load_icon_texture(name) : nullptr;
  if (sheet->texture && cell_size > 0 && sheet->texture->source_width >= cell_size &&
      sheet->texture->source_height >= cell_size) {
    // Only whole cells count: a texture 100 wide with cells of 32 gives 3 columns.
    sheet->columns = sheet->texture->source_width / cell_size;
    sheet->rows = sheet->texture->source_height / cell_size;
  }
  return sheet;
}

HRESULT D3DFont_UserIcon::DrawIcon(const float* destination, int32_t icon, D3DCOLOR color) const {
  // The test on columns also protects the division and remainder below from zero.
  if (!texture || columns <= 0 || icon < 0) return E_FAIL;
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  if (!device) return E_FAIL;
  const float width = destination[2] - destination[0];
  // At its own size an icon is point sampled to stay sharp; only the width is compared.
  const bool exact = static_cast<float>(cell_size) == width;
  const DWORD filter = exact ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, (!exact && MipMap) ? D3DTEXF_LINEAR : D3DTEXF_NONE);
  // Icons are numbered row by row: with 16 columns and cells of 32, icon 18 is column 2 of row 1,
  // at left 64 and top 32.
  const float left = static_cast<float>((icon % columns) * cell_size);
  const float top = static_cast<float>((icon / columns) * cell_size);
  const float source[4] = {left, top, left + static_cast<float>(cell_size),
                           top + static_cast<float>(cell_size)};
  return texture->Draw(destination, source, color, 0.0f);
}

void D3DFont::SetBlankIconSheet(int32_t cell_size) {
  critical_section_t::scoped_t guard(D3DFontLock());
  auto& sheet = blank_sheets()[cell_size];
  if (!sheet) sheet = std::make_shared<D3DFont_UserIcon>(16, 16, cell_size);
  icon_sheet = sheet;
}

// A failed load still replaces the old sheet: its texture is released, the new grid is stored and
// the result is false.
bool D3DFont::LoadUserIcon(const char* name, int32_t columns, int32_t rows, int32_t cell_size) {
  critical_section_t::scoped_t guard(D3DFontLock());
  D3DTexture* texture = name ? load_icon_texture(name) : nullptr;
  D3DFont_UserIcon& sheet = *user_sheet();
  sheet.ReleaseTexture();
  sheet.texture = texture;
  sheet.columns = columns;
  sheet.rows = rows;
  sheet.cell_size = cell_size;
  return sheet.texture != nullptr;
}

void D3DFont::ReleaseUserIcon() {
  critical_section_t::scoped_t guard(D3DFontLock());
  D3DFont_UserIcon& sheet = *user_sheet();
  sheet.ReleaseTexture();
  sheet.columns = sheet.rows = sheet.cell_size = 16;
}

// The returned path belongs to the texture, so it must not be used after the sheet is loaded again
// or released. Without a texture the result is null, but the grid is still filled in.
const char* D3DFont::GetUserIconInfo(int32_t* columns, int32_t* rows, int32_t* cell_size) {
  critical_section_t::scoped_t guard(D3DFontLock());
  const D3DFont_UserIcon& sheet = *user_sheet();
  if (columns) *columns = sheet.columns;
  if (rows) *rows = sheet.rows;
  if (cell_size) *cell_size = sheet.cell_size;
  return sheet.texture ? sheet.texture->path.get() : nullptr;
}

std::shared_ptr<D3DFont_UserIcon> D3DFont::UserIconSheet() {
  critical_section_t::scoped_t guard(D3DFontLock());
  return user_sheet();
}
