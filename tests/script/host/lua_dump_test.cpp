// The error report's dump of locals that hold deep, cyclic, shared or very
// wide tables: the report is written whole, bounded, and the Lua stack is
// never written past its end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "script/host/lua_script.h"

namespace lua_dump_test {

// A Lua heap whose every block is followed by guard bytes, checked when the
// block is freed or moved and by intact(). The Lua library is not built with
// the address sanitizer, so a push past the end of a Lua stack (which lives
// in one of these blocks) is seen here or not at all.
class guarded_heap_t {
 public:
  guarded_heap_t() { live_.prev = live_.next = &live_; }

  static void* alloc(void* ud, void* ptr, size_t, size_t size) {
    auto* heap = static_cast<guarded_heap_t*>(ud);
    block_t* old = ptr ? static_cast<block_t*>(ptr) - 1 : nullptr;
    if (old) heap->release(old);
    if (size == 0) {
      std::free(old);
      return nullptr;
    }
    auto* block = static_cast<block_t*>(std::realloc(old, sizeof(block_t) + size + kGuard));
    if (!block) {
      if (old) heap->link(old);  // Lua goes on with the old block
      return nullptr;
    }
    block->size = size;
    std::memset(reinterpret_cast<char*>(block + 1) + size, kFill, kGuard);
    heap->link(block);
    return block + 1;
  }

  // True while no block's guard has been written and nothing freed was.
  bool intact() const {
    for (const block_t* b = live_.next; b != &live_; b = b->next)
      if (!guard_intact(b)) return false;
    return !damaged_;
  }

 private:
  struct alignas(16) block_t {
    block_t* prev;
    block_t* next;
    size_t size;
  };
  static constexpr size_t kGuard = 256;
  static constexpr unsigned char kFill = 0xA5;

  static bool guard_intact(const block_t* b) {
    const auto* guard = reinterpret_cast<const unsigned char*>(b + 1) + b->size;
    for (size_t i = 0; i < kGuard; ++i)
      if (guard[i] != kFill) return false;
    return true;
  }
  void link(block_t* b) {
    b->prev = &live_;
    b->next = live_.next;
    live_.next->prev = b;
    live_.next = b;
  }
  void release(block_t* b) {
    if (!guard_intact(b)) damaged_ = true;
    b->prev->next = b->next;
    b->next->prev = b->prev;
  }

  block_t live_{};
  bool damaged_ = false;
};

// Runs `code` (which ends in an error) under the program's message handler on
// a guarded heap and returns the report; the heap must come out intact.
std::string report_of(const std::string& code) {
  guarded_heap_t heap;
  lua_State* lua = lua_newstate(guarded_heap_t::alloc, &heap);
  if (!lua) {
    ADD_FAILURE() << "no Lua state";
    return {};
  }
  luaL_openlibs(lua);
  lua_pushcfunction(lua, LuaTracebackHandler);
  std::string report;
  if (luaL_loadbuffer(lua, code.data(), code.size(), "=case") != 0) {
    ADD_FAILURE() << lua_tostring(lua, -1);
  } else {
    EXPECT_EQ(lua_pcall(lua, 0, 0, 1), LUA_ERRRUN);
    if (const char* text = lua_tostring(lua, -1)) report = text;
    EXPECT_EQ(lua_gettop(lua), 2) << "the handler and the report";
  }
  EXPECT_TRUE(heap.intact()) << "a Lua block was written past its end";
  lua_close(lua);
  EXPECT_TRUE(heap.intact()) << "a Lua block was written past its end";
  return report;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST(LuaErrorReport, DeepWideAndCyclicLocalsAreWrittenWithinBounds) {
  const struct {
    const char* name;
    const char* build;     // Lua that leaves the value in local `v`
    const char* expected;  // a part of the report
    const char* absent;    // not in the report (null: no check)
    size_t cuts;           // how many "{...}" the value is written with
  } cases[] = {
      {"list 20 deep", "local v = nil; for i = 1, 20 do v = {value = i + 0.5, next = v} end", "\"value\"=1.5",
       "{...}", 0},
      {"list 21 deep", "local v = nil; for i = 1, 21 do v = {value = i + 0.5, next = v} end", "\"value\"=2.5",
       "\"value\"=1.5", 1},
      {"list 1,000 deep", "local v = nil; for i = 1, 1000 do v = {value = i + 0.5, next = v} end",
       "\"value\"=981.5", "\"value\"=980.5", 1},
      {"list 100,000 deep", "local v = nil; for i = 1, 100000 do v = {value = i + 0.5, next = v} end",
       "\"value\"=99981.5", "\"value\"=99980.5", 1},
      {"sequence 100,000 deep", "local v = 0; for i = 1, 100000 do v = {v} end",
       " v={{{{{{{{{{{{{{{{{{{{{...}}}}}}}}}}}}}}}}}}}}}--\r\n", nullptr, 1},
      {"nested as a key", "local v = 0; for i = 1, 1000 do v = {[v] = i} end", "{...}=981}", nullptr, 1},
      {"cycle", "local v = {1}; v.self = v", " v={1, \"self\"={", "{...}", 0},
      {"cycle three tables round", "local v = {}; v.a = {b = {c = v}}", "\"c\"={", "{...}", 0},
      {"many keys", "local v = {}; for i = 1, 100000 do v['key' .. i] = i end", ",...}", nullptr, 0},
      {"long sequence", "local v = {}; for i = 1, 100000 do v[i] = i end", " v={1,2,3,", nullptr, 0},
      {"shared tables", "local v = {}; for i = 1, 40 do v = {v, v, v} end", "{...}", nullptr, 0},
      {"__tostring without end",
       "local v = newproxy(true); getmetatable(v).__tostring = function(u) return newproxy(u) end", " v=<",
       nullptr, 0},
  };
  for (const auto& c : cases) {
    const std::string report = report_of(std::string(c.build) + "; error('boom')");
    EXPECT_EQ(report.rfind("case:1: boom\r\n-- Lua call stack\r\n\"case\"(1): v=", 0), 0u)
        << c.name << report;
    EXPECT_TRUE(report.ends_with("--\r\n")) << c.name;
    EXPECT_NE(report.find(c.expected), std::string::npos) << c.name << "\n" << report.substr(0, 2000);
    if (c.absent) {
      EXPECT_EQ(report.find(c.absent), std::string::npos) << c.name << "\n" << report.substr(0, 2000);
    }
    if (c.cuts) {
      EXPECT_EQ(count(report, "{...}"), c.cuts) << c.name;
    }
    // 64 KiB for the value, the rest is the frame's head.
    EXPECT_LT(report.size(), 64u * 1024 + 4096) << c.name;
  }
}

TEST(LuaErrorReport, ShallowValuesAreWrittenAsBefore) {
  const std::string report =
      report_of("local a = {1, 2, k = 'v'}; local b = {{}, {x = {true}}}; local c = 'text'; error('boom')");
  EXPECT_NE(report.find(" a={1,2, \"k\"=\"v\"} b={{},{\"x\"={true}}} c=\"text\"--\r\n"), std::string::npos)
      << report;
}

}  // namespace lua_dump_test
