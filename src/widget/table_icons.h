// The icon sheet the image table describes under record 1013.
#pragma once

#include <memory>

#include "framework/graphics/font/d3d_font.h"

namespace plovik::widget {

constexpr int32_t kTableIconRecord = 1013;

}  // namespace plovik::widget

// An icon sheet from record 1013's picture, its cells as wide as the record's
// source; empty when the record is absent.
std::shared_ptr<D3DFont_UserIcon> make_table_icon_sheet();
