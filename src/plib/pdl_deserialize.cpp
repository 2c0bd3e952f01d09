/*
 * Turns a named data file into a decoded tree that travels with the bytes its scalars point into.
 * Loading, decoding and the status check run in that order, and a failure at any step either
 * throws or yields an empty result, depending on whether the resource is required. The remaining
 * functions log such a failure or prefix an error with a line number.
 */
#include "plib/pdl_deserialize.h"

#include <cstdio>
#include <ostream>
#include <stdexcept>

#include "plib/file_load.h"
#include "plib/log.h"
#include "plib/logstream.h"
#include "plib/resource_path.h"

namespace {

[[noreturn]] void raise(const char* format, const plovik::string_t& name) {
  plovik::string_t text;
  plovik::string_t::format(text, format, name.c_str());
  throw std::runtime_error(text.c_str());
}

}  // namespace

pdl_loaded_t pdl_deserialize(const pdl_resource_t& resource) {
  pdl_loaded_t loaded;
  DWORD size = 0;
  if (const char* path = GetResourcePath(RESOURCE_FOLDER::DATA, resource.name))
    loaded.block.reset(static_cast<uint8_t*>(LoadFile(path, &size, 0)));
  // A zero-length file counts as missing, so it takes the "can't load" path and never reaches the
  // decoder.
  if (!loaded.block || size == 0) {
    if (resource.required) raise("can't load. %s", resource.name);
    loaded.block.reset();
    return loaded;
  }
  const uint8_t* data = loaded.block.get();
  pdl_status_t status = pdl_status_t::ok;
  loaded.root = pdl_decode_range(data, data + size, resource.lowercase_keys, &status);
  if (status != pdl_status_t::ok) {
    // A damaged document would hand its readers whatever came before the
    // damage; it is refused whole.
    LogPrintf("%s: %s \"%s\"", "pdl_deserialize", pdl_status_text(status), resource.name.c_str());
    // The tree goes before its block because its scalars are pointers into those bytes.
    loaded.root = pdlValue();
    loaded.block.reset();
    if (resource.required) raise("can't deserialize. %s", resource.name);
    return loaded;
  }
  if (resource.required && loaded.root.empty()) raise("can't deserialize. %s", resource.name);
  return loaded;
}

void pdl_log_deserialize_error(const pdl_resource_t& resource, const std::exception& error) {
  plovik::get_logstream() << "plib\\pdlDeserialize"
                          << "(" << 81 << "): error: "
                          << "deserialize. " << error.what() << " \"" << resource.name.c_str() << '"'
                          << std::endl;
}

void RaiseDataError(unsigned line, const std::exception& error) {
  // Text beyond 4095 characters is cut. Prefixes stack when a caught error is raised again: "bad"
  // raised with 40, then with 12, reads "12:40:bad".
  char text[4096];
  std::snprintf(text, sizeof text, "%u:%s", line, error.what());
  throw std::runtime_error(text);
}
