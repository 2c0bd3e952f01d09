// The kit's JSON document over nlohmann-json.
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/l2d/l2d_json.h"

namespace live2d {

// Parses JSON text into a tree and hands out light read-only views of its nodes. A Value is just a
// pointer into the tree owned by Json, so it must not be used after that Json is gone. Looking up
// something absent, or asking a node of the wrong kind, gives an empty Value, zero, an empty
// string or the caller's fallback, so lookups can be chained without checks. Only parsing reports
// errors. The ordered tree keeps object keys in file order.
struct Json::Document {
  nlohmann::ordered_json root;
};

namespace {
// The cast is unchecked: a Value may only be given the address of an ordered_json.
const nlohmann::ordered_json* node(const void* p) { return static_cast<const nlohmann::ordered_json*>(p); }
}  // namespace

// An absent node and an explicit JSON null look the same here.
bool Value::isNull() const { return !node_ || node(node_)->is_null(); }
bool Value::isString() const { return node_ && node(node_)->is_string(); }
bool Value::isNumber() const { return node_ && node(node_)->is_number(); }
bool Value::isArray() const { return node_ && node(node_)->is_array(); }
bool Value::isMap() const { return node_ && node(node_)->is_object(); }

Value Value::operator[](const char* key) const {
  if (!isMap()) return Value();
  const auto& object = *node(node_);
  // Uses find because the library's const operator[] requires the key to exist.
  const auto found = object.find(key);
  return found == object.end() ? Value() : Value(&*found);
}

Value Value::operator[](int index) const {
  if (!isArray() || index < 0) return Value();
  const auto& array = *node(node_);
  if (static_cast<size_t>(index) >= array.size()) return Value();
  return Value(&array[static_cast<size_t>(index)]);
}

int Value::size() const {
  if (!isArray() && !isMap()) return 0;
  const size_t n = node(node_)->size();
  return n > static_cast<size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                  : static_cast<int>(n);
}

std::vector<std::string> Value::keys() const {
  std::vector<std::string> out;
  if (!isMap()) return out;
  for (auto it = node(node_)->begin(); it != node(node_)->end(); ++it) out.push_back(it.key());
  return out;
}

const char* Value::c_str() const {
  if (!isString()) return "";
  // The pointer refers to the string inside the tree, so it lives only as long as the document.
  return node(node_)->get_ref<const std::string&>().c_str();
}

double Value::toDouble(double fallback) const {
  if (!node_) return fallback;
  const auto& n = *node(node_);
  if (n.is_number()) return n.get<double>();
  if (n.is_boolean()) return n.get<bool>() ? 1.0 : 0.0;
  return fallback;
}

int32_t Value::toInt(int32_t fallback) const {
  if (!node_) return fallback;
  const auto& n = *node(node_);
  if (n.is_number_integer()) {
    if (n.is_number_unsigned()) {
      // Unsigned values are read as such first, since a large one would turn negative as int64_t.
      // A value of 3000000000 becomes INT32_MAX.
      const auto u = n.get<uint64_t>();
      return u > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(u);
    }
    const auto v = n.get<int64_t>();
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
  }
  if (n.is_number_float()) {
    const double d = n.get<double>();
    // NaN and out-of-range values are handled before the cast, which is undefined for them. What
    // remains is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (std::isnan(d)) return fallback;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(d);
  }
  if (n.is_boolean()) return n.get<bool>() ? 1 : 0;
  return fallback;
}

Json::Json() : doc_(std::make_unique<Document>()) {}
Json::~Json() = default;

std::unique_ptr<Json> Json::parseFromBytes(const char* bytes, size_t size, std::string* error) {
  std::unique_ptr<Json> json(new Json());
  // No model file nests deeply; a document that does is refused before the
  // tree's recursive copies and walks could exhaust the stack.
  constexpr int kMaxDepth = 64;
  int depth = 0;
  // Counts the containers currently open: the 65th nested one throws, and the catch below turns
  // that into an ordinary refusal. Returning true keeps every parsed element.
  auto limit = [&](int, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json&) {
    if (event == nlohmann::ordered_json::parse_event_t::object_start ||
        event == nlohmann::ordered_json::parse_event_t::array_start) {
      if (++depth > kMaxDepth) throw std::length_error("nested deeper than 64 levels");
    } else if (event == nlohmann::ordered_json::parse_event_t::object_end ||
               event == nlohmann::ordered_json::parse_event_t::array_end)
      --depth;
    return true;
  };
  // Null bytes become an empty range whatever the size says, which the parser rejects as a normal
  // error.
  const char* begin = bytes ? bytes : "";
  const char* end = begin + (bytes ? size : 0);
  // Skip a UTF-8 byte-order mark, as editors on other systems write one.
  if (end - begin >= 3 && static_cast<unsigned char>(begin[0]) == 0xEF &&
      static_cast<unsigned char>(begin[1]) == 0xBB && static_cast<unsigned char>(begin[2]) == 0xBF)
    begin += 3;
  try {
    json->doc_->root = nlohmann::ordered_json::parse(begin, end, limit);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
  return json;
}

Value Json::getRoot() const { return Value(&doc_->root); }

}  // namespace live2d
