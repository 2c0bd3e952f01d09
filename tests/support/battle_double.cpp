// The battle doubles' construction, the one place their mocked calls are
// compiled in full.
#include "support/battle_double.h"

#include <memory>
#include <utility>

namespace test_support {

battle_system_double_t::battle_system_double_t() = default;
battle_system_double_t::~battle_system_double_t() = default;

battle_services_double_t::battle_services_double_t() = default;
battle_services_double_t::~battle_services_double_t() = default;

scoped_battle_t::scoped_battle_t(bool with_floor) {
  plovik::battle::install_services(&services);
  if (with_floor) {
    // The raw pointer is taken before the move, which leaves `owned` empty; `system` is good only
    // while something still owns the double.
    auto owned = std::make_shared<::testing::StrictMock<battle_system_double_t>>();
    system = owned.get();
    plovik::battle::battle_holder = std::make_shared<plovik::battle::battle_process_t>(std::move(owned));
  }
}

scoped_battle_t::~scoped_battle_t() {
  // The battle goes first, while the services double is still installed; `services` is a member
  // and is destroyed after this body.
  plovik::battle::battle_holder.reset();
  plovik::battle::install_services(nullptr);
}

}  // namespace test_support
