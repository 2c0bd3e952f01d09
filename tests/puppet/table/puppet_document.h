// Data documents for the puppet table tests: a small value tree (numbers,
// texts, flags, arrays, objects with members in the order given) written
// with the document writer, so a test reads like the table it builds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "plib/pdl.h"

namespace puppet_document {

class doc_t {
 public:
  using members_t = std::vector<std::pair<std::string, doc_t>>;
  struct array_t {
    std::vector<doc_t> items;
  };
  struct object_t {
    members_t members;
  };
  struct flag_t {
    bool on;
  };
  struct unsigned_t {
    uint32_t value;
  };

  doc_t(int32_t v) : value_(v) {}                   // NOLINT: literals convert
  doc_t(double v) : value_(v) {}                    // NOLINT
  doc_t(const char* v) : value_(std::string(v)) {}  // NOLINT
  doc_t(flag_t v) : value_(v) {}                    // NOLINT
  doc_t(unsigned_t v) : value_(v) {}                // NOLINT
  doc_t(array_t v) : value_(std::move(v)) {}        // NOLINT
  doc_t(object_t v) : value_(std::move(v)) {}       // NOLINT

  // Writes this value as the next element (array) or member value (object,
  // after its key).
  void write(pdlWriter& w) const {
    if (const auto* i = std::get_if<int32_t>(&value_)) return w.put_int(*i);
    if (const auto* d = std::get_if<double>(&value_)) return w.put_double(*d);
    if (const auto* s = std::get_if<std::string>(&value_)) return w.put_string(*s);
    if (const auto* f = std::get_if<flag_t>(&value_)) return w.put_bool(f->on);
    if (const auto* u = std::get_if<unsigned_t>(&value_)) return w.put_uint(u->value);
    if (const auto* a = std::get_if<array_t>(&value_)) {
      auto scope = w.open_array();
      for (const doc_t& item : a->items) item.write(scope);
      return;
    }
    auto scope = w.open_object();
    write_members(scope, std::get<object_t>(value_).members);
  }

  // The bytes of a document whose root is this value.
  std::vector<uint8_t> bytes() const {
    if (const auto* o = std::get_if<object_t>(&value_)) {
      pdlWriter w(pdlWriter::object_root);
      write_members(w, o->members);
      return w.finish();
    }
    pdlWriter w(pdlWriter::array_root);
    if (const auto* a = std::get_if<array_t>(&value_))
      for (const doc_t& item : a->items) item.write(w);
    return w.finish();
  }

 private:
  static void write_members(pdlWriter& w, const members_t& members) {
    for (const auto& [key, value] : members) {
      if (const auto* a = std::get_if<array_t>(&value.value_)) {
        auto scope = w.open_keyed_array(key);
        for (const doc_t& item : a->items) item.write(scope);
      } else if (const auto* o = std::get_if<object_t>(&value.value_)) {
        auto scope = w.open_keyed_object(key);
        write_members(scope, o->members);
      } else {
        w.put_string(key);
        value.write(w);
      }
    }
  }

  std::variant<int32_t, double, std::string, flag_t, unsigned_t, array_t, object_t> value_;
};

inline doc_t arr(std::initializer_list<doc_t> items) { return doc_t::array_t{items}; }
inline doc_t obj(std::initializer_list<std::pair<std::string, doc_t>> members) {
  return doc_t::object_t{doc_t::members_t(members)};
}
inline doc_t flag(bool on) { return doc_t::flag_t{on}; }
inline doc_t word(uint32_t v) { return doc_t::unsigned_t{v}; }

}  // namespace puppet_document
