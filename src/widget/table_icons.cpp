/*
 * Loads the icon sheet one image record describes: its file names the picture and its width the
 * cell size.
 */
#include "widget/table_icons.h"

#include <string>

#include "data/bt_image.h"
#include "plib/resource_path.h"

std::shared_ptr<D3DFont_UserIcon> make_table_icon_sheet() {
  const plovik::data::image_entry_t record = plovik::data::find_image_entry(plovik::widget::kTableIconRecord);
  if (!record) return nullptr;
  const float width = record.right() - record.left();
  // NaN, zero, negative and 65536 or wider become 0, keeping the cast defined.
  const int32_t cell = width > 0.0f && width < 65536.0f ? static_cast<int32_t>(width) : 0;
  return D3DFont_UserIcon::FromFile(GetResourcePath(RESOURCE_FOLDER::PICTURE, std::string(record.file())),
                                    cell);
}
