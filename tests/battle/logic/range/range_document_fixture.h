// "btRange" documents for the range tests: patterns and references by range
// id and size, written with the document writer, plus raw members for
// damaged documents; and a fixture that serves one as the data folder's file.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "battle/logic/range/range_table.h"
#include "data/game_state.h"
#include "plib/pdl.h"
#include "support/data_fixture.h"

namespace range_test {

using plovik::battle::logic::point_list_t;
using plovik::battle::logic::point_t;

class range_document_t {
 public:
  using member_t = std::function<void(pdlWriter&)>;

  // A pattern array: the flags word, then each coordinate list (x, y pairs).
  range_document_t& pattern(int32_t id, int32_t size, uint32_t flags,
                            std::initializer_list<std::vector<int32_t>> lists = {}) {
    std::vector<std::vector<int32_t>> kept(lists);
    return raw(std::to_string(id), [=](pdlWriter& w) {
      auto a = w.open_keyed_array(std::to_string(size));
      a.put_uint(flags);
      for (const auto& list : kept) {
        auto l = a.open_array();
        for (int32_t v : list) l.put_int(v);
      }
    });
  }
  // A reference object; a negative member is left out.
  range_document_t& reference(int32_t id, int32_t size, int32_t target, int32_t volume = -1,
                              int32_t option = -1) {
    return raw(std::to_string(id), [=](pdlWriter& w) {
      auto o = w.open_keyed_object(std::to_string(size));
      const auto put = [&o](const char* name, int32_t v) {
        if (v < 0) return;
        o.put_string(name);
        o.put_int(v);
      };
      put("id", target);
      put("volume", volume);
      put("option", option);
    });
  }
  // Anything under a range's member name (the member's key and value).
  range_document_t& raw(const std::string& id_name, member_t member) {
    members_[id_name].push_back(std::move(member));
    return *this;
  }
  // A root member whose value is not an object.
  range_document_t& scalar(const std::string& id_name, int32_t v) {
    scalars_[id_name] = v;
    return *this;
  }

  std::string bytes() const {
    pdlWriter w(pdlWriter::object_root);
    for (const auto& [name, v] : scalars_) {
      w.put_string(name);
      w.put_int(v);
    }
    for (const auto& [name, sizes] : members_) {
      auto o = w.open_keyed_object(name);
      for (const member_t& member : sizes) member(o);
    }
    const std::vector<uint8_t> out = w.finish();
    return std::string(out.begin(), out.end());
  }

 private:
  std::map<std::string, std::vector<member_t>> members_;
  std::map<std::string, int32_t> scalars_;
};

class RangeTableTest : public data_test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    plovik::battle::logic::free_range_table();
    plovik::data::active_valets().for_write() = {1};
  }
  void TearDown() override {
    plovik::battle::logic::free_range_table();
    plovik::data::active_valets().for_write().clear();
    DataTest::TearDown();
  }
  // Serves the document as the data folder's "btRange" and drops the table read before.
  void serve(const range_document_t& document) { serve_bytes(document.bytes()); }
  void serve_bytes(const std::string& bytes) {
    file("btRange", bytes);
    mount();
    plovik::battle::logic::free_range_table();
  }
  static const plovik::battle::logic::rangeinf_t* find(int32_t id, int32_t size) {
    return plovik::battle::logic::find_range({id, {}, 0}, size);
  }
};

inline point_list_t points(std::initializer_list<int32_t> xy) {
  point_list_t out;
  for (auto it = xy.begin(); it + 1 < xy.end(); it += 2) out.push_back({*it, *(it + 1)});
  return out;
}

}  // namespace range_test
