/*
 * Looks up image records by id and resets the two widget tables.
 */
#include "data/bt_image.h"

#include "data/tables.h"

namespace plovik::data {

image_entry_t find_image_entry(int32_t id) { return image_entry_t(get_table(table_id::image).find(id)); }

}  // namespace plovik::data

int32_t GetImageTableValue(int32_t id) {
  const plovik::data::image_entry_t record = plovik::data::find_image_entry(id);
  // A stored value of 0 and a missing record look the same to the caller.
  return record ? record.value() : 0;
}

void drop_widget_tables() {
  plovik::data::get_table(plovik::data::table_id::image).reset();
  plovik::data::get_table(plovik::data::table_id::chcode).reset();
}
