/*
 * Loads a list of typed values on first use and serves them by position, the id being the index in
 * the document's root array. The typed getters go through the single shared instance, which loads
 * when no list is held, and convert on each read. Loading problems are logged and leave an empty
 * list, so lookups then give the callers' fallbacks.
 */
#include "data/battle/btConfig.h"

#include <stdexcept>

#include "data/log_line.h"
#include "plib/pdl_deserialize.h"

namespace plovik::battle {

namespace {
constexpr const char* kSource = "battle\\btConfig";

double held_double(const any::CAny& value) {
  const any::CAny converted = value.to_double();
  const double* d = converted.get_if<double>();
  // A value whose conversion yields no double reads as 0.
  return d ? *d : 0.0;
}
}  // namespace

config_t& config() {
  static config_t instance;
  return instance;
}

void reset_config() { config().reset(); }

any::CAny config_t::convert_value(const pdlValue& element, size_t index) {
  switch (element.scalar_kind()) {
    case pdl_uint: {
      const auto read = pdl_get_uint(element);
      return any::CAny(static_cast<uint64_t>(read.ok ? read.value : 0));
    }
    case pdl_int:
      return any::CAny(static_cast<int64_t>(pdl_get_int(element).value));
    case pdl_real: {
      const double d = pdl_get_double(element).value;
      const auto f = static_cast<float>(d);
      // A real is stored as float only if nothing is lost: 0.5 survives the round trip, while 0.1
      // stays a double.
      if (static_cast<double>(f) == d) return any::CAny(f);
      return any::CAny(d);
    }
    case pdl_false:
      return any::CAny(false);
    case pdl_true:
      return any::CAny(true);
    default: {
      data::log_line_t line(kSource, 87, false);
      line << "unknown config type. " << index << ':';
      pdl_dump(line.stream(), element);
      // The empty value still fills its place, so the ids after it do not shift.
      return any::CAny();
    }
  }
}

std::vector<any::CAny> config_t::build(const pdlValue& root) {
  // The exception is caught in load, which logs it and stores an empty list.
  if (!root.is_array()) throw std::runtime_error("not array");
  std::vector<any::CAny> built;
  built.reserve(root.size());
  size_t index = 0;
  for (const pdlValue& element : root.elements()) built.push_back(convert_value(element, index++));
  return built;
}

void config_t::load() {
  const pdl_resource_t resource{name, false, false};
  try {
    pdl_loaded_t document = pdl_deserialize(resource);
    // Built completely before the member is assigned, so a failure halfway never exposes a partial
    // list.
    std::vector<any::CAny> built = build(document.root);
    values = std::make_unique<std::vector<any::CAny>>(std::move(built));
  } catch (const std::exception& error) {
    pdl_log_deserialize_error(resource, error);
    // An empty list rather than a null pointer marks the load as done, so at does not retry on
    // every lookup.
    values = std::make_unique<std::vector<any::CAny>>();
  } catch (...) {
    pdl_log_deserialize_error(resource, std::runtime_error("unknown."));
    values = std::make_unique<std::vector<any::CAny>>();
  }
  // The result is not used: marker mismatches are logged, and the loaded values stay in use.
  verify();
}

bool config_t::verify() const {
  bool good = true;
  for (size_t i = 0; i < kConfigMarkerIds.size(); ++i) {
    const uint32_t id = kConfigMarkerIds[i];
    // Tested before indexing. The loop carries on after a mismatch, so one run logs every wrong
    // marker.
    if (!values || id >= values->size()) {
      data::log_line_t(kSource, 128, false) << "mismatch config id. #" << id << " checker" << i;
      good = false;
      continue;
    }
    const any::CAny& value = (*values)[id];
    if (!value.is_integer() || static_cast<uint32_t>(value.uint64_value()) != kConfigMarker) {
      data::log_line_t(kSource, 133, false)
          << "mismatch config id. #" << id << " checker" << i << " is " << value;
      good = false;
    }
  }
  return good;
}

// The pointer refers into the list and is valid only until that list is replaced.
const any::CAny* config_t::at(uint32_t id) {
  if (!values) load();
  return id < values->size() ? &(*values)[id] : nullptr;
}

int config_value_int(const any::CAny& value) {
  // 64-bit payloads keep their low 32 bits, as the getters' int does.
  return static_cast<int>(static_cast<uint32_t>(value.to_int64().uint64_value()));
}

float config_value_float(const any::CAny& value) { return value.to_float().float_value(); }

double config_value_double(const any::CAny& value) { return held_double(value); }

int config_int(uint32_t id, int fallback) {
  const any::CAny* value = config().at(id);
  // The fallback covers only an id past the end of the list; an element that exists is converted,
  // even an empty one.
  return value ? config_value_int(*value) : fallback;
}

float config_float(uint32_t id, float fallback) {
  const any::CAny* value = config().at(id);
  return value ? config_value_float(*value) : fallback;
}

double config_double(uint32_t id, double fallback) {
  const any::CAny* value = config().at(id);
  return value ? config_value_double(*value) : fallback;
}

}  // namespace plovik::battle
