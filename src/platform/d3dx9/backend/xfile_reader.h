// A DirectX .x document: the templates it may use and the data objects it
// holds. Every object's members are packed the way the mesh loader and the
// program's own user-data readers expect them: little-endian WORD (2 bytes),
// DWORD (4), FLOAT (4), DOUBLE (8), CHAR/UCHAR (1), and strings as their
// bytes with a terminating zero, back to back, nested templates inline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/guid.h"

namespace platform::d3dx9::xfile {

enum class primitive_t : uint8_t { none, word, dword, sword, sdword, float32, float64, char8, uchar, string };

struct template_t;

struct dimension_t {
  uint32_t fixed = 0;
  int member = -1;  // index of an earlier integer member holding the count
};

struct member_t {
  primitive_t primitive = primitive_t::none;
  std::shared_ptr<const template_t> type;  // when not a primitive
  std::string name;
  std::vector<dimension_t> dims;
};

struct template_t {
  std::string name;
  GUID guid{};
  std::vector<member_t> members;
  bool open = false;  // may hold child objects
};

class template_set_t {
 public:
  // Adds the templates of an .x document (data objects are not allowed).
  bool Register(const void* data, size_t size, std::string* error);
  void Add(std::shared_ptr<const template_t> t);
  std::shared_ptr<const template_t> Find(std::string_view name) const;
  std::shared_ptr<const template_t> Find(const GUID& guid) const;

 private:
  std::unordered_map<std::string, std::shared_ptr<const template_t>> by_name_;
};

// The standard templates every reader knows (frames, meshes, materials,
// skins, animations).
const template_set_t& StandardTemplates();

struct object_t {
  std::shared_ptr<const template_t> type;
  std::string name;
  GUID id{};
  uint32_t where = 0;  // line (text) or byte offset (binary) of its start
  std::vector<uint8_t> data;
  std::vector<std::unique_ptr<object_t>> children;
  // For a reference ("{ name }"): the object it names. The child then has no
  // data or children of its own.
  const object_t* reference = nullptr;

  // The object itself, or the one a reference names.
  const object_t& target() const { return reference ? *reference : *this; }
};

struct document_t {
  std::vector<std::unique_ptr<object_t>> objects;
  std::unordered_map<std::string, const object_t*> by_name;
  bool binary = false;  // positions are byte offsets rather than lines
};

// Reads a whole file (any encoding). `templates` starts as the known set and
// gains the file's own. On failure `error` reads "line N: reason" (text) or
// "offset N: reason" (binary).
bool ParseDocument(const void* data, size_t size, template_set_t* templates, document_t* document,
                   std::string* error);

// Reads packed data in order; every read past the end fails and sticks.
class data_cursor_t {
 public:
  data_cursor_t(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit data_cursor_t(const object_t& object) : data_cursor_t(object.data.data(), object.data.size()) {}

  bool dword(uint32_t* value);
  bool word(uint16_t* value);
  bool real(float* value);
  bool reals(float* values, size_t count);
  bool string(std::string_view* value);
  bool skip(size_t bytes);
  bool ok() const { return ok_; }
  size_t left() const { return size_ - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace platform::d3dx9::xfile
