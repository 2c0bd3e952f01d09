// The kit's JSON document: parsed once from bytes, read through values that
// answer a default for anything absent or of another type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace live2d {

// A read-only view of one node of a parsed document; a null view stands for
// an absent key, an index beyond an array or a node of another type. Texts
// point into the document and live as long as it.
class Value {
 public:
  Value() = default;
  explicit Value(const void* node) : node_(node) {}

  bool isNull() const;
  bool isString() const;
  bool isNumber() const;
  bool isArray() const;
  bool isMap() const;

  Value operator[](const char* key) const;
  Value operator[](const std::string& key) const { return (*this)[key.c_str()]; }
  Value operator[](int index) const;
  // Members of an array or an object; 0 for anything else.
  int size() const;
  // The member names of an object in document order.
  std::vector<std::string> keys() const;

  // "" for a non-text.
  const char* c_str() const;
  // Numbers convert; booleans give 0 or 1; anything else the default.
  double toDouble(double fallback = 0.0) const;
  float toFloat(float fallback = 0.0f) const { return static_cast<float>(toDouble(fallback)); }
  // Truncates toward zero, saturating at the 32-bit range.
  int32_t toInt(int32_t fallback = 0) const;

 private:
  const void* node_ = nullptr;
};

class Json {
 public:
  // Null when the bytes are not one JSON document; `error` then says why.
  static std::unique_ptr<Json> parseFromBytes(const char* bytes, size_t size, std::string* error = nullptr);
  ~Json();
  Value getRoot() const;

 private:
  Json();
  struct Document;
  std::unique_ptr<Document> doc_;
};

}  // namespace live2d
