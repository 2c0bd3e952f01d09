/*
 * Checks that an object can reach shared pointers to itself while its constructor still runs, and
 * what is left when that constructor throws. self_aware_t records what it saw in a member and in
 * statics that outlive it, which the tests read after the build. The statics are shared, so a test
 * sets the counter back before it builds. The last test makes a callback command and checks that
 * nothing has started it.
 */
#include "battle/interface/makers.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "battle/interface/commands/command.h"
#include "commands_fixture.h"
#include "plib/pre_shared.h"

namespace commands_test {

// Hands out a reference to itself from its constructor, and throws when told.
struct self_aware_t : plovik::pre_shared::enable_pre_shared_from_this<self_aware_t> {
  static inline int destroyed = 0;
  static inline std::weak_ptr<self_aware_t> handed_out;

  self_aware_t(const std::shared_ptr<self_aware_t>& self, int value, bool fail)
      : enable_pre_shared_from_this(self), value(value) {
    seen_alive = shared_from_this() != nullptr;
    handed_out = weak_from_this();
    // Comes after the self reference is handed out, so a refused object leaves a weak pointer
    // behind that the test can check. The destructor does not run, since construction never
    // finished.
    if (fail) throw std::runtime_error("refused");
  }
  ~self_aware_t() override { ++destroyed; }

  int value;
  bool seen_alive = false;
};

static_assert(plovik::Interface::is_pre_shared_v<self_aware_t>);
static_assert(!plovik::Interface::is_pre_shared_v<plovik::Interface::callback_t>);

using Makers = CommandsFixture;

TEST_F(Makers, PreSharedObjectReachesItselfWhileItIsBuilt) {
  self_aware_t::destroyed = 0;
  auto made = plovik::Interface::make_object<self_aware_t>(4, false);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->seen_alive);
  EXPECT_EQ(made->value, 4);
  EXPECT_EQ(self_aware_t::handed_out.lock(), made);
  EXPECT_EQ(made->weak_from_this().lock(), made) << "the self reference is set again afterwards";
  made.reset();
  EXPECT_EQ(self_aware_t::destroyed, 1);
}

TEST_F(Makers, AThrowingConstructorLeavesNothingAndRunsNoDestructor) {
  self_aware_t::destroyed = 0;
  EXPECT_THROW(plovik::Interface::make_object<self_aware_t>(1, true), std::runtime_error);
  EXPECT_TRUE(self_aware_t::handed_out.expired());
  EXPECT_EQ(self_aware_t::destroyed, 0);
}

TEST_F(Makers, CommandIsMadeUnstartedForTheScreenWithItsOwnCount) {
  bool ran = false;
  node_ptr command =
      plovik::Interface::make_command<plovik::Interface::callback_t>(body.get(), [&] { ran = true; });
  ASSERT_NE(command, nullptr);
  EXPECT_FALSE(command->is_started());
  EXPECT_FALSE(ran);
  // The local is the sole owner; a weak self reference adds nothing to this count.
  EXPECT_EQ(command.use_count(), 1);
  EXPECT_EQ(std::dynamic_pointer_cast<plovik::Interface::command_t>(command)->body, body.get());
  EXPECT_EQ(command->weak_from_this().lock(), command);
}

}  // namespace commands_test
