// CRC-32 of a fixed-size header record (the save backups' check).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kCrc32RecordSize = 128;

// The standard CRC-32 (zlib's: reflected polynomial 0xEDB88320, all-ones
// start, final inversion) of the first kCrc32RecordSize bytes of record; 0 for
// a null record.
uint32_t Crc32(const void* record);
