#include "script/message/history_format.h"

#include <cstring>

#include "plib/log.h"

namespace {

// Little-endian reading that never passes the end.
struct byte_reader_t {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  size_t left() const { return size - at; }
  bool u32(uint32_t& value) {
    if (left() < 4) return false;
    value = static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
            static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
    at += 4;
    return true;
  }
  bool text(std::string& value) {
    const void* end = std::memchr(data + at, 0, left());
    if (!end) return false;
    const size_t n = static_cast<const uint8_t*>(end) - (data + at);
    value.assign(reinterpret_cast<const char*>(data + at), n);
    at += n + 1;
    return true;
  }
};

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void put_text(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

}  // namespace

bool ParseReadFlags(const uint8_t* data, size_t size, std::vector<read_flags_entry_t>& out) {
  out.clear();
  if (size == 0) return true;
  byte_reader_t in{data, size};
  uint32_t count = 0;
  if (!in.u32(count)) return false;
  // Every entry takes at least five bytes: that bounds the count by the file.
  if (count > in.left() / 5) {
    LogPrintf("read flags: %u entries do not fit the file", count);
    return false;
  }
  out.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    read_flags_entry_t entry;
    uint32_t bytes = 0;
    if (!in.text(entry.script) || !in.u32(bytes) || bytes > in.left()) {
      LogPrintf("read flags: entry %u is damaged", i);
      out.clear();
      return false;
    }
    if (bytes > kMaxHistoryIndex / 8) {
      LogPrintf("read flags: entry %u holds %u bytes; refused", i, bytes);
      out.clear();
      return false;
    }
    entry.bits.assign(in.data + in.at, in.data + in.at + bytes);
    in.at += bytes;
    out.push_back(std::move(entry));
  }
  return true;
}

std::vector<uint8_t> SerializeReadFlags(const std::vector<read_flags_entry_t>& entries) {
  std::vector<uint8_t> out;
  put_u32(out, static_cast<uint32_t>(entries.size()));
  for (const read_flags_entry_t& entry : entries) {
    put_text(out, entry.script);
    put_u32(out, static_cast<uint32_t>(entry.bits.size()));
    out.insert(out.end(), entry.bits.begin(), entry.bits.end());
  }
  return out;
}

bool ParseChoiceHistory(const uint8_t* data, size_t size, std::vector<choice_history_entry_t>& out) {
  out.clear();
  if (size == 0) return true;
  byte_reader_t in{data, size};
  uint32_t count = 0;
  if (!in.u32(count)) return false;
  if (count > in.left() / 5) {
    LogPrintf("choice history: %u entries do not fit the file", count);
    return false;
  }
  auto damaged = [&](uint32_t i) {
    LogPrintf("choice history: entry %u is damaged", i);
    out.clear();
    return false;
  };
  out.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    choice_history_entry_t entry;
    uint32_t points = 0;
    if (!in.text(entry.script) || !in.u32(points) || points > in.left() / 4) return damaged(i);
    if (points > kMaxHistoryIndex) {
      LogPrintf("choice history: entry %u has %u choice points; refused", i, points);
      out.clear();
      return false;
    }
    entry.points.resize(points);
    for (std::vector<uint32_t>& point : entry.points) {
      uint32_t values = 0;
      if (!in.u32(values) || values > in.left() / 4) return damaged(i);
      point.resize(values);
      for (uint32_t& value : point) in.u32(value);
    }
    out.push_back(std::move(entry));
  }
  return true;
}

std::vector<uint8_t> SerializeChoiceHistory(const std::vector<choice_history_entry_t>& entries) {
  std::vector<uint8_t> out;
  put_u32(out, static_cast<uint32_t>(entries.size()));
  for (const choice_history_entry_t& entry : entries) {
    put_text(out, entry.script);
    put_u32(out, static_cast<uint32_t>(entry.points.size()));
    for (const std::vector<uint32_t>& point : entry.points) {
      put_u32(out, static_cast<uint32_t>(point.size()));
      for (uint32_t value : point) put_u32(out, value);
    }
  }
  return out;
}
