// Globally unique identifiers, laid out as the system stores them.
#pragma once

#include <cstring>

#include "platform/base/win_types.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};

using IID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;

// The identity every component interface answers to (defined once, in the base library).
extern const IID IID_IUnknown;

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

inline bool IsEqualGUID(const GUID& a, const GUID& b) { return a == b; }

// The 16 bytes of a GUID as Windows stores them (little-endian fields), for
// settings and files.
inline void GuidToBytes(REFGUID guid, uint8_t out[16]) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(guid.Data1 >> (8 * i));
  out[4] = static_cast<uint8_t>(guid.Data2);
  out[5] = static_cast<uint8_t>(guid.Data2 >> 8);
  out[6] = static_cast<uint8_t>(guid.Data3);
  out[7] = static_cast<uint8_t>(guid.Data3 >> 8);
  std::memcpy(out + 8, guid.Data4, 8);
}

inline GUID GuidFromBytes(const uint8_t bytes[16]) {
  GUID guid;
  guid.Data1 = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  guid.Data2 = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
  guid.Data3 = static_cast<uint16_t>(bytes[6] | bytes[7] << 8);
  std::memcpy(guid.Data4, bytes + 8, 8);
  return guid;
}
