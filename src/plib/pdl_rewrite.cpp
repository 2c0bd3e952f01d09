/*
 * Walks a value recursively and decodes scalars with the typed readers; the writer then picks the
 * encoding anew.
 */
#include "plib/pdl_rewrite.h"

#include "plib/pdl.h"

void pdl_rewrite(pdlWriter& out, const pdlValue& value) {
  if (value.is_array()) {
    auto a = out.open_array();
    for (const pdlValue& element : value.elements()) pdl_rewrite(a, element);
    return;
  }
  if (value.is_object()) {
    auto o = out.open_object();
    for (const auto& [key, member] : value.members()) {
      // The key goes out as a text right before its value.
      o.put_string(key);
      pdl_rewrite(o, member);
    }
    return;
  }
  switch (value.scalar_kind()) {
    case pdl_false:
    case pdl_true:
      out.put_bool(value.scalar_kind() == pdl_true);
      break;
    case pdl_int:
      out.put_int64(pdl_get_int64(value).value);
      break;
    case pdl_uint:
      out.put_uint64(pdl_get_uint64(value).value);
      break;
    case pdl_real:
      // A whole number changes kind here: put_double stores 2.0 as an integer.
      out.put_double(pdl_get_double(value).value);
      break;
    case pdl_text:
    case pdl_pooled_text:
      // Pooled text is written out in full, so the new document needs no pool.
      out.put_string(pdl_to_string(value).value);
      break;
    case pdl_binary: {
      const pdl_binary_t block = pdl_get_binary(value);
      out.put_binary(block.begin, block.end);
      break;
    }
    default:
      out.put_null();
  }
}
