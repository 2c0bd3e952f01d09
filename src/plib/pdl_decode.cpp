// Decoding a data document into its tree of arrays and objects. Scalars are
// not converted here: each stays a pointer to its tag.
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plib/pdl.h"
#include "plib/pdl_element.h"

using plovik::string_t;

const char* pdl_status_text(pdl_status_t status) {
  switch (status) {
    case pdl_status_t::ok:
      return "ok";
    case pdl_status_t::truncated:
      return "the document ends too early";
    case pdl_status_t::stray_close:
      return "a close mark with no open container";
    case pdl_status_t::second_root:
      return "a container after the root";
    case pdl_status_t::stray_scalar:
      return "a value outside any container";
    case pdl_status_t::bad_size_class:
      return "an invalid size class";
    case pdl_status_t::pool_overrun:
      return "the text pool runs past the end";
    case pdl_status_t::too_deep:
      return "containers nested too deeply";
  }
  return "unknown status";
}

namespace {

// Bytes taken by the element at p (tag, fixed payload and the text or block
// after a length), or 0 when it is malformed or runs past the end.
size_t element_size(const uint8_t* p, const uint8_t* end, pdl_status_t& status) {
  pdl_element::parts_t e;
  if (!pdl_element::split(p, end, e)) {
    status = e.size_class > 4 ? pdl_status_t::bad_size_class : pdl_status_t::truncated;
    return 0;
  }
  size_t size = 1 + e.width;
  if (pdl_element::has_length_prefix(e.kind) && e.width != 0) {
    const uint8_t* begin;
    size_t length;
    if (!pdl_element::block(e, end, begin, length)) {
      status = pdl_status_t::truncated;
      return 0;
    }
    size += length;
  }
  return size;
}

// Object keys. The same few keys repeat in every record of a document, so
// each distinct text is made (and lower-cased) once and then shared.
class key_maker_t {
 public:
  key_maker_t(const pdl_pool_t* pool, bool lowercase) : pool_(pool), lowercase_(lowercase) {}

  // The key of the element at p; element_size has checked that it fits.
  string_t make(const uint8_t* p, const uint8_t* end) {
    const uint8_t tag = *p;
    const uint8_t kind = tag & 0x0F;
    const uint8_t size_class = (tag >> 4) & 0x07;
    if (kind == pdl_text && size_class == 1) {
      return shared(std::string_view(reinterpret_cast<const char*>(p + 2), p[1]));
    }
    if (kind == pdl_pooled_text && size_class <= 1 && lowercase_) {
      const size_t index = size_class == 0 ? 0 : p[1];
      if (pool_ != nullptr && index < pool_->size()) {
        const string_t& entry = (*pool_)[index];
        return shared(std::string_view(entry.data(), entry.size()));
      }
    }
    string_t key = pdl_to_string(p, end, pool_).value;
    if (lowercase_) key.to_lower();
    return key;
  }

 private:
  // Enough for the keys of any real document; a hostile one with endless
  // distinct keys only stops being cached.
  static constexpr size_t kMaxCached = 4096;

  // The text stays valid while decoding: it lies in the document or the pool.
  string_t shared(std::string_view text) {
    auto it = cache_.find(text);
    if (it != cache_.end()) return it->second;
    string_t key(text.data(), static_cast<int32_t>(text.size()));
    if (lowercase_) key.to_lower();
    if (cache_.size() < kMaxCached) cache_.emplace(text, key);
    return key;
  }

  const pdl_pool_t* pool_;
  bool lowercase_;
  std::unordered_map<std::string_view, string_t> cache_;
};

std::shared_ptr<pdl_pool_t> read_pool(const uint8_t*& p, const uint8_t* end, pdl_status_t& status) {
  auto pool = std::make_shared<pdl_pool_t>();
  ++p;  // the 0 that announces the pool
  for (;;) {
    if (p >= end) {
      status = pdl_status_t::pool_overrun;
      break;
    }
    const uint8_t length = *p;
    if (length == 0) {
      ++p;
      break;
    }
    if (static_cast<size_t>(end - p) - 1 < length) {
      // A damaged entry ends the pool and the document: nothing after it can be trusted.
      status = pdl_status_t::pool_overrun;
      p = end;
      break;
    }
    pool->emplace_back(reinterpret_cast<const char*>(p + 1), static_cast<int32_t>(length));
    p += 1 + length;
  }
  if (pool->empty()) pool.reset();  // an empty pool needs no sharing
  return pool;
}

}  // namespace

pdlValue pdl_decode(const uint8_t*& cursor, const uint8_t* end, bool lowercase_keys,
                    pdl_status_t* status_out) {
  pdl_status_t status = pdl_status_t::ok;
  pdlValue result;
  const uint8_t* p = cursor;

  std::shared_ptr<const pdl_pool_t> pool;
  if (p != nullptr && p < end && *p == 0) pool = read_pool(p, end, status);
  const pdl_pool_t* pool_entries = pool.get();
  static const std::shared_ptr<const pdl_pool_t> kNoPool;

  if (p == nullptr || end == nullptr || p >= end) {
    if (status == pdl_status_t::ok) status = pdl_status_t::truncated;
    cursor = p;
    if (status_out) *status_out = status;
    return result;
  }

  // Open containers, innermost last. Pointers into a parent vector stay valid
  // while a child is open: a parent only grows after its child has closed.
  key_maker_t keys(pool_entries, lowercase_keys);
  std::vector<pdlValue*> stack;
  stack.reserve(16);
  pdl_array_t* array = nullptr;
  pdl_object_t* object = nullptr;
  auto take_top = [&] {
    pdlValue* top = stack.back();
    array = top->array();
    object = top->object();
  };

  while (p < end) {
    uint8_t tag = *p;
    if (tag & kPdlCloseMark) {
      if (stack.empty()) {
        status = pdl_status_t::stray_close;
        break;
      }
      stack.pop_back();
      if (stack.empty()) {
        // The root has ended. An element merged into its close would belong to no container.
        const uint8_t kind = tag & 0x0F;
        if (kind == pdl_none) {
          ++p;
        } else {
          status = (kind == pdl_array || kind == pdl_object) ? pdl_status_t::second_root
                                                             : pdl_status_t::stray_scalar;
          pdl_status_t ignored;
          if (size_t size = element_size(p, end, ignored)) p += size;
        }
        break;
      }
      take_top();
      if ((tag & 0x0F) == pdl_none) {
        ++p;
        continue;
      }
    }

    string_t key;
    if (object != nullptr) {
      const size_t key_size = element_size(p, end, status);
      if (key_size == 0) break;
      key = keys.make(p, end);
      p += key_size;
      if (p >= end) {
        status = pdl_status_t::truncated;
        break;
      }
      tag = *p;
    }

    const size_t size = element_size(p, end, status);
    if (size == 0) break;
    const uint8_t kind = tag & 0x0F;
    if (kind == pdl_array || kind == pdl_object) {
      if (stack.size() >= kPdlMaxDepth) {
        status = pdl_status_t::too_deep;
        break;
      }
      auto make = [&] {
        return kind == pdl_array ? pdlValue::make_array(pool) : pdlValue::make_object(pool);
      };
      pdlValue* opened;
      if (object != nullptr) {
        // A repeated key keeps its first value; the children that follow go into that one.
        auto [it, inserted] = object->try_emplace(std::move(key));
        if (inserted) it->second = make();
        opened = &it->second;
      } else if (array != nullptr) {
        array->push_back(make());
        opened = &array->back();
      } else if (stack.empty() && result.empty()) {
        result = make();
        opened = &result;
      } else {
        status = pdl_status_t::second_root;
        break;
      }
      stack.push_back(opened);
      take_top();
    } else {
      // Only pooled texts read the pool; other scalars skip the shared count.
      const auto& scalar_pool = kind == pdl_pooled_text ? pool : kNoPool;
      if (object != nullptr) {
        object->try_emplace(std::move(key), p, end, scalar_pool);
      } else if (array != nullptr) {
        array->emplace_back(p, end, scalar_pool);
      } else {
        status = pdl_status_t::stray_scalar;
        break;
      }
    }
    p += size;
  }
  if (status == pdl_status_t::ok && !stack.empty()) status = pdl_status_t::truncated;

  cursor = p;
  if (status_out) *status_out = status;
  return result;
}

pdlValue pdl_decode_range(const void* begin, const void* end, bool lowercase_keys, pdl_status_t* status) {
  const uint8_t* cursor = static_cast<const uint8_t*>(begin);
  return pdl_decode(cursor, static_cast<const uint8_t*>(end), lowercase_keys, status);
}
