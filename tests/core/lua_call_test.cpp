/*
 * Runs the Lua call helper, shared userdata, one-time binding and the held-text ring against real
 * Lua states. The fixture opens a new state for each test and installs a handler that prefixes
 * error text, so a test can tell whether an error passed through it. Calls follow a fixed order:
 * create the call object, push the function and its arguments, then call and read the results
 * above the reported base. The script host is global and is reset on both sides of a test.
 */
#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <string>

#include "core/lua/lua_call.h"
#include "core/process/script_host.h"

namespace lua_call_test {

// Prefixes the error text, as the script host's handler adds its trace.
int test_handler(lua_State* lua) {
  // The text is null when the error value is neither a string nor a number, for example a table,
  // so a fixed text takes its place.
  const char* message = lua_tostring(lua, -1);
  lua_pushfstring(lua, "handled: %s", message ? message : "(not text)");
  return 1;
}

class LuaCall : public ::testing::Test {
 protected:
  void SetUp() override {
    lua = luaL_newstate();
    luaL_openlibs(lua);
    plovik::core::reset_script_host();
    // Set after the reset so that the reset cannot discard it. The host stores a function that
    // returns the handler, not the handler itself.
    plovik::core::script_host().error_handler = [] { return &test_handler; };
  }
  void TearDown() override {
    lua_close(lua);
    plovik::core::reset_script_host();
  }
  // On failure the message is on top of the stack and becomes the assertion text. The assertion
  // leaves this helper but not the calling test.
  void run(const char* code) { ASSERT_EQ(luaL_dostring(lua, code), 0) << lua_tostring(lua, -1); }

  lua_State* lua = nullptr;
};

TEST_F(LuaCall, ResultsAboveTheBase) {
  run("function pair(a, b) return a + b, a * b end");
  lua_pushinteger(lua, 99);  // something below the call
  // Must be created before the function is pushed: the base is the stack height at this point,
  // here 1 because of the 99. The results 3 + 4 = 7 and 3 * 4 = 12 then land at indices 2 and 3.
  plovik::lua::call_t call(lua);
  lua_getglobal(lua, "pair");
  lua_pushinteger(lua, 3);
  lua_pushinteger(lua, 4);
  const auto result = call.call();
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.base, 1);
  ASSERT_EQ(result.count, 2);
  EXPECT_EQ(lua_tointeger(lua, 2), 7);
  EXPECT_EQ(lua_tointeger(lua, 3), 12);
  EXPECT_EQ(lua_tointeger(lua, 1), 99) << "the handler left the stack";
  // The call object gives up its base once it has been used.
  EXPECT_EQ(call.base, -1);
}

TEST_F(LuaCall, ErrorsGoThroughTheHandler) {
  // Level 0 keeps Lua from adding a source position, so the whole message can be compared exactly.
  run("function fails() error('bad thing', 0) end");
  plovik::lua::call_t call(lua);
  lua_getglobal(lua, "fails");
  const auto result = call.call();
  EXPECT_FALSE(result.ok);
  ASSERT_EQ(result.count, 1);
  EXPECT_STREQ(lua_tostring(lua, -1), "handled: bad thing");
}

TEST_F(LuaCall, NilFunctionFailsUnlessOptional) {
  {
    plovik::lua::call_t call(lua);
    lua_getglobal(lua, "missing");
    const auto result = call.call();
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(result.count, 1);
    // Lua words the nil-call error itself, so just the handler's prefix is checked.
    EXPECT_NE(std::string(lua_tostring(lua, -1)).find("handled: "), std::string::npos);
    lua_settop(lua, 0);
  }
  {
    plovik::lua::call_t call(lua);
    lua_getglobal(lua, "missing");
    lua_pushinteger(lua, 1);
    // With the optional flag a nil function counts as success with no results, and its argument is
    // removed with it, leaving the stack empty.
    const auto result = call.call(true);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(lua_gettop(lua), 0);
  }
  {
    plovik::lua::call_t call(lua);  // nothing pushed at all: nil is called
    plovik::core::script_host().error_handler = [] { return lua_CFunction(nullptr); };
    const auto result = call.call();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.count, 1) << "the raw error value without a handler";
  }
}

struct thing_t : plovik::lua::full_userdata_t {
  static int binds;
  static int value(lua_State* lua) {
    lua_pushinteger(lua, 42);
    return 1;
  }
  void bind(lua_State* lua, int32_t methods, int32_t metatable, int32_t after) override {
    ++binds;
    // Indices relative to the top would shift as soon as bind pushes a value. With absolute ones,
    // methods still names the same table after the function below is pushed.
    EXPECT_GT(methods, 0) << "absolute indices";
    EXPECT_GT(metatable, 0);
    EXPECT_TRUE(lua_rawequal(lua, methods, metatable)) << "the metatable indexes itself";
    EXPECT_GT(after, 0);
    lua_pushcfunction(lua, &thing_t::value);
    lua_setfield(lua, methods, "value");
  }
};
int thing_t::binds = 0;

TEST_F(LuaCall, UserdataSharesOwnershipAndBindsOncePerClass) {
  // The counter is static and outlives a single test, so it has to start from zero here.
  thing_t::binds = 0;
  auto thing = std::make_shared<thing_t>();
  std::weak_ptr<thing_t> watch = thing;
  thing->push(lua);
  lua_setglobal(lua, "a");
  thing->push(lua);
  lua_setglobal(lua, "b");
  EXPECT_EQ(thing_t::binds, 1);
  run("assert(a:value() == 42 and b:value() == 42) assert(getmetatable(a) == getmetatable(b))");
  thing.reset();
  EXPECT_FALSE(watch.expired()) << "the scripts hold it";
  // Clearing both globals removes the last references, and the full collection runs the finalizers
  // that release the shared ownership.
  run("a = nil b = nil collectgarbage('collect')");
  EXPECT_TRUE(watch.expired());

  thing_t loose;  // not owned by a shared pointer
  loose.push(lua);
  // Without a shared owner there is nothing for the script to hold, so nil is pushed in place of
  // the object.
  EXPECT_TRUE(lua_isnil(lua, -1));
}

TEST_F(LuaCall, BindOncePerState) {
  int runs = 0;
  auto binder = [&](lua_State*) { ++runs; };
  plovik::bind_to_global_for_lua(lua, "_plovik::bind_to_global_for_lua", binder);
  // The same key in the same state is skipped. The fresh state below has no record of the key, so
  // the binder runs there again, and a null state is ignored.
  plovik::bind_to_global_for_lua(lua, "_plovik::bind_to_global_for_lua", binder);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(lua_gettop(lua), 0);
  lua_State* fresh = luaL_newstate();
  plovik::bind_to_global_for_lua(fresh, "_plovik::bind_to_global_for_lua", binder);
  EXPECT_EQ(runs, 2);
  lua_close(fresh);
  plovik::bind_to_global_for_lua(nullptr, "key", binder);
  EXPECT_EQ(runs, 2);
}

TEST(HoldText, RingOf32) {
  EXPECT_STREQ(plovik::lua::hold_text(""), "");
  const char* first = plovik::lua::hold_text("first");
  const std::string kept(first);
  for (int i = 0; i < 30; ++i) plovik::lua::hold_text("filler");
  EXPECT_STREQ(first, "first") << "valid for the next 31 calls";
  EXPECT_EQ(kept, "first");
  // Some later call lands on the first's slot again once the ring wraps.
  bool reused = false;
  // Addresses are compared, not text. With 32 slots, the second call here is the 32nd after
  // "first" and returns to its slot; the bound of 33 leaves room to spare.
  for (int i = 0; i < 33 && !reused; ++i) reused = plovik::lua::hold_text("later") == first;
  EXPECT_TRUE(reused);
}

}  // namespace
