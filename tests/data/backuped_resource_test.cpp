/*
 * Resource handles are parked in a Lua state and must live exactly as long as Lua keeps the
 * userdata that holds them. The backup call asks the backup_script_state hook for the state and
 * stores the handles under one global, replacing what was there. Tests drop their own references
 * and watch weak pointers to see when Lua lets go: by collection, by an explicit drop or by
 * closing the state. The hook must be set before a backup, and without it the caller keeps the
 * handles.
 */
#include "data/backuped_resource.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <vector>

namespace plovik::data {
namespace backuped_resource_test {

// lua_close runs the finalizers of the remaining userdata, so resetting the pointer also frees any
// handles still parked in the state.
struct lua_closer {
  void operator()(lua_State* lua) const { lua_close(lua); }
};

class BackupedResource : public ::testing::Test {
 protected:
  void SetUp() override {
    lua.reset(luaL_newstate());
    current = lua.get();
    // The lambda captures nothing, so it reaches the state through a static member. TearDown
    // clears the hook before closing the state, so the hook cannot return a closed one.
    backup_script_state = [] { return current; };
  }
  void TearDown() override {
    backup_script_state = nullptr;
    lua.reset();
  }

  static inline lua_State* current = nullptr;
  std::unique_ptr<lua_State, lua_closer> lua;
};

TEST_F(BackupedResource, ScriptStateHoldsTheOnlyReferenceUntilCollected) {
  auto a = std::make_shared<int>(1);
  auto b = std::make_shared<int>(2);
  std::weak_ptr<int> wa = a, wb = b;
  std::vector<std::shared_ptr<void>> handles{a, b};
  a.reset();
  b.reset();
  backup_battle_resources(std::move(handles));

  EXPECT_FALSE(wa.expired());
  // Both local pointers were reset and the vector was moved from, so the one reference left
  // belongs to Lua.
  EXPECT_EQ(wa.use_count(), 1);
  lua_getfield(lua.get(), LUA_GLOBALSINDEX, "btl_backuped_resource");
  EXPECT_EQ(lua_type(lua.get(), -1), LUA_TUSERDATA);
  lua_pop(lua.get(), 1);
  // Storing the handles must leave the Lua stack balanced.
  EXPECT_EQ(lua_gettop(lua.get()), 0);

  // Still there after a collection while the global holds it.
  lua_gc(lua.get(), LUA_GCCOLLECT, 0);
  EXPECT_FALSE(wa.expired());

  // A script lets them go by dropping the global.
  ASSERT_EQ(luaL_dostring(lua.get(), "btl_backuped_resource = nil"), 0);
  EXPECT_FALSE(wa.expired()) << "kept until the next collection";
  lua_gc(lua.get(), LUA_GCCOLLECT, 0);
  EXPECT_TRUE(wa.expired());
  EXPECT_TRUE(wb.expired());
}

TEST_F(BackupedResource, SecondStoreReplacesFirstAndKeepsSharedHandles) {
  auto shared = std::make_shared<int>(1);
  auto only_first = std::make_shared<int>(2);
  auto only_second = std::make_shared<int>(3);
  std::weak_ptr<int> ws = shared, w1 = only_first, w2 = only_second;
  backup_battle_resources(std::vector<std::shared_ptr<void>>{shared, only_first});
  backup_battle_resources(std::vector<std::shared_ptr<void>>{shared, only_second});
  shared.reset();
  only_first.reset();
  only_second.reset();

  lua_gc(lua.get(), LUA_GCCOLLECT, 0);
  EXPECT_TRUE(w1.expired());
  EXPECT_FALSE(ws.expired());
  EXPECT_FALSE(w2.expired());

  // No collection is requested after this call, so the drop has to release the handles itself.
  drop_backuped_battle_resources();
  EXPECT_TRUE(ws.expired());
  EXPECT_TRUE(w2.expired());
}

TEST_F(BackupedResource, ClosingTheStateReleasesHandles) {
  auto a = std::make_shared<int>(1);
  std::weak_ptr<int> wa = a;
  backup_battle_resources(std::vector<std::shared_ptr<void>>{std::move(a)});
  EXPECT_FALSE(wa.expired());
  // Closing the state is enough, with no collection or drop before it.
  lua.reset();
  backup_script_state = nullptr;
  EXPECT_TRUE(wa.expired());
}

TEST(BackupedResourceNoHost, CallerKeepsAndFreesTheHandles) {
  backup_script_state = nullptr;
  auto a = std::make_shared<int>(1);
  std::weak_ptr<int> wa = a;
  {
    std::vector<std::shared_ptr<void>> handles{std::move(a)};
    // std::move only offers the vector. With no state to store into, the handles are not taken,
    // and they are freed when the vector leaves this scope.
    backup_battle_resources(std::move(handles));
    EXPECT_FALSE(wa.expired());
    drop_backuped_battle_resources();  // nothing to drop, and no state to reach
  }
  EXPECT_TRUE(wa.expired());
}

}  // namespace backuped_resource_test
}  // namespace plovik::data
