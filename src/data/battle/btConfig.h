// The battle configuration "btConfig": the game's tuning values, one tagged
// data document whose root array holds configuration id n at index n. Loaded
// and checked against its block markers on first access; read through typed
// getters that fall back to the caller's default.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "plib/any.h"
#include "plib/pdl.h"

namespace plovik::battle {

// Marker ids: each holds kConfigMarker to separate the file's blocks.
constexpr std::array<uint32_t, 15> kConfigMarkerIds = {63,  77,  82,  92,  102, 120, 130, 136,
                                                       140, 157, 161, 168, 179, 198, 201};
constexpr uint32_t kConfigMarker = 0x4B434843;  // "CHCK" as little-endian bytes

class config_t {
 public:
  const char* name = "btConfig";
  int32_t flag = 0;
  // Value n is configuration id n; null until loaded.
  std::unique_ptr<std::vector<any::CAny>> values;

  // The value of an id (loading first), or null past the end.
  const any::CAny* at(uint32_t id);
  // Reads the document and checks the markers; values is never null afterwards.
  void load();
  // Logs each marker id that is missing or wrong; true when all are right.
  bool verify() const;
  // Drops the values: the next access loads the file again.
  void reset() { values.reset(); }

  // Turns the root array into values (throws "not array" for another root).
  static std::vector<any::CAny> build(const pdlValue& root);
  // One element as a typed value; an unsupported kind is logged with its index
  // and becomes an empty value.
  static any::CAny convert_value(const pdlValue& element, size_t index);
};

// The program's configuration.
config_t& config();
void reset_config();

int config_int(uint32_t id, int fallback);
float config_float(uint32_t id, float fallback);
double config_double(uint32_t id, double fallback);

// Conversions of one typed value as the getters make them.
int config_value_int(const any::CAny& value);
float config_value_float(const any::CAny& value);
double config_value_double(const any::CAny& value);

}  // namespace plovik::battle
