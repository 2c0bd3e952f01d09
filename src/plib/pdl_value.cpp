// Decoded values: ownership of containers, lookups and the defaulting readers.
#include <cstring>
#include <utility>

#include "plib/pdl.h"

// ptr_ and end_or_kind_ have two uses. Here they are a heap container owned by this value and a
// mark of its kind; in a scalar they are the addresses of the element's tag and of the end of its
// bytes.
pdlValue pdlValue::make_array(std::shared_ptr<const pdl_pool_t> pool) {
  pdlValue value;
  value.ptr_ = new pdl_array_t();
  value.end_or_kind_ = kArray;
  value.pool_ = std::move(pool);
  return value;
}

pdlValue pdlValue::make_object(std::shared_ptr<const pdl_pool_t> pool) {
  pdlValue value;
  value.ptr_ = new pdl_object_t();
  value.end_or_kind_ = kObject;
  value.pool_ = std::move(pool);
  return value;
}

// Containers are copied in depth, one value at a time through this same constructor. A scalar
// copies just its addresses, so both values rely on the same document bytes; the pool is shared.
pdlValue::pdlValue(const pdlValue& other) : end_or_kind_(other.end_or_kind_), pool_(other.pool_) {
  if (other.is_array()) {
    ptr_ = other.ptr_ ? new pdl_array_t(*other.array_ptr()) : nullptr;
  } else if (other.is_object()) {
    ptr_ = other.ptr_ ? new pdl_object_t(*other.object_ptr()) : nullptr;
  } else {
    ptr_ = other.ptr_;
  }
}

pdlValue& pdlValue::operator=(const pdlValue& other) {
  if (this != &other) {
    // Copying first leaves this value unchanged if an allocation throws, and keeps other readable
    // when it lives inside this container.
    pdlValue copy(other);
    *this = std::move(copy);
  }
  return *this;
}

pdlValue& pdlValue::operator=(pdlValue&& other) noexcept {
  if (this != &other) {
    // The other value may live inside this one's container: take it first.
    const void* ptr = std::exchange(other.ptr_, nullptr);
    // With other left empty, destroy() can delete the container that holds it without freeing what
    // was taken.
    uintptr_t kind = std::exchange(other.end_or_kind_, kEmpty);
    std::shared_ptr<const pdl_pool_t> pool = std::move(other.pool_);
    destroy();
    ptr_ = ptr;
    end_or_kind_ = kind;
    pool_ = std::move(pool);
  }
  return *this;
}

// Scalars own nothing, so just containers are deleted. The value ends up empty, which makes a
// second call harmless.
void pdlValue::destroy() noexcept {
  if (is_array()) {
    delete array_ptr();
  } else if (is_object()) {
    delete object_ptr();
  }
  ptr_ = nullptr;
  end_or_kind_ = kEmpty;
}

const pdl_array_t& pdlValue::elements() const noexcept {
  // A shared empty list lets callers loop over any value without asking its kind.
  static const pdl_array_t kNone;
  return is_array() && ptr_ ? *array_ptr() : kNone;
}

const pdl_object_t& pdlValue::members() const noexcept {
  static const pdl_object_t kNone;
  return is_object() && ptr_ ? *object_ptr() : kNone;
}

size_t pdlValue::size() const noexcept {
  if (!ptr_) return 0;
  if (is_array()) return array_ptr()->size();
  if (is_object()) return object_ptr()->size();
  return 0;
}

// The result points into this object and is lost when the member is removed or the object
// destroyed.
const pdlValue* pdlValue::find(const plovik::string_t& key) const {
  if (!is_object() || !ptr_) return nullptr;
  auto it = object_ptr()->find(key);
  return it == object_ptr()->end() ? nullptr : &it->second;
}

const pdlValue* pdlValue::find(const char* key) const {
  if (!is_object() || !ptr_) return nullptr;
  return find(plovik::string_t(key));
}

const pdlValue* pdlValue::at(size_t index) const noexcept {
  if (!is_array() || !ptr_ || index >= array_ptr()->size()) return nullptr;
  return &(*array_ptr())[index];
}

bool pdlValue::is_text() const noexcept {
  int kind = scalar_kind();
  return kind == pdl_text || kind == pdl_pooled_text;
}

pdl_result_t<plovik::string_t> pdlValue::to_string() const { return pdl_to_string(*this); }

// Text counts although its result is not ok: "12" gives 12 and "abc" gives 0, not the fallback.
int32_t pdlValue::as_int_or(int32_t fallback) const {
  auto result = pdl_get_int(*this);
  return result.ok || is_text() ? result.value : fallback;
}

double pdlValue::as_double_or(double fallback) const {
  auto result = pdl_get_double(*this);
  return result.ok || is_text() ? result.value : fallback;
}

// Unlike the two readers above, text gives the fallback here.
bool pdlValue::as_bool_or(bool fallback) const {
  auto result = pdl_get_bool(*this);
  return result.ok ? result.value : fallback;
}

// Numbers are not rendered: anything but text gives an empty string.
plovik::string_t pdlValue::as_string() const {
  if (!is_text()) return {};
  return pdl_to_string(*this).value;
}
