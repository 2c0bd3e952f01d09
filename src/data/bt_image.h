// The "btImage" lookups the widgets need: a picture's file, source rectangle
// and anchor by image id, and the value field of a record.
#pragma once

#include <cstdint>

#include "data/records.h"

namespace plovik::data {

// A "btImage" record with its anchor: where the picture's top-left corner
// lies relative to the drawing position (NaN: centred on that axis).
class image_entry_t : public image_record_t {
 public:
  using image_record_t::image_record_t;
  float anchor_x() const { return get(image_layout::anchor_x); }
  float anchor_y() const { return get(image_layout::anchor_y); }
};

// The record with that id, or a null view.
image_entry_t find_image_entry(int32_t id);

}  // namespace plovik::data

// The value field of the "btImage" record with that id; 0 when there is none.
int32_t GetImageTableValue(int32_t id);

// Drops "btImage" and "btChCode" so the next lookup loads them again.
void drop_widget_tables();
