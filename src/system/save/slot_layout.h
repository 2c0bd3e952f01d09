// The record layouts of the save files: the slot file's header and the
// thumbnail's check record, one declaration per field.
#pragma once

#include <cstdint>

#include "plib/record_layout.h"

namespace slot_layout {
using plovik::layout::field_t;
using plovik::layout::text_field_t;

inline constexpr field_t<uint32_t> kTotalSize{"total size", 0};
inline constexpr field_t<uint32_t> kVersion{"version", 4};
inline constexpr field_t<uint32_t> kMarker{"marker", 8};
inline constexpr field_t<uint32_t> kProductVersion{"product version", 12};
inline constexpr text_field_t kProduct{"product", 16, 64};
inline constexpr text_field_t kTitle{"title", 80, 64};
inline constexpr text_field_t kScript{"script", 144, 32};
inline constexpr text_field_t kLabel{"label", 176, 32};
static_assert(plovik::layout::fits(208, kTotalSize, kVersion, kMarker, kProductVersion, kProduct, kTitle,
                                   kScript, kLabel));
static_assert(kLabel.end() == 208);
}  // namespace slot_layout

namespace thumbnail_layout {
using plovik::layout::field_t;
using plovik::layout::text_field_t;

inline constexpr uint32_t kMagic = 0x53535744;  // "DWSS"
inline constexpr uint32_t kRecordSize = 132;
inline constexpr uint32_t kVersion = 2;
inline constexpr uint32_t kTextBytes = 106;  // the longest text kept, without its terminator

inline constexpr field_t<uint32_t> kMagicField{"magic", 0};
inline constexpr field_t<uint32_t> kSizeField{"size", 4};
inline constexpr field_t<uint32_t> kVersionField{"version", 8};
inline constexpr field_t<int32_t> kSlotField{"slot", 12};
inline constexpr field_t<uint32_t> kFlagsField{"flags", 16};
inline constexpr text_field_t kTextField{"text", 20, 108};
inline constexpr field_t<uint32_t> kCrcField{"crc", 128};
static_assert(plovik::layout::fits(kRecordSize, kMagicField, kSizeField, kVersionField, kSlotField,
                                   kFlagsField, kTextField, kCrcField));

// The bitmap file's fields the thumbnail code relies on.
inline constexpr uint32_t kFileHeaderSize = 14;
inline constexpr uint32_t kLeastBitmapSize = 54;
inline constexpr field_t<uint32_t> kPixelOffset{"bfOffBits", 10};
inline constexpr field_t<uint32_t> kInfoSize{"biSize", 14};
inline constexpr field_t<uint16_t> kBitCount{"biBitCount", 28};
}  // namespace thumbnail_layout
