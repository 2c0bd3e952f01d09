// The camp's panel of what the player owns above the status panel: money
// (ivalue 3), the exchange items or "TMP_KOTODAMA", fixed or with previews
// of a payment or gain, and for the barn a youkon column with previews of
// youkon changes; and the facility mix-ins that pick one of them.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "camp/facilities/facilitator.h"
#include "camp/viewers/base_status_viewer.h"
#include "core/nodes.h"
#include "data/game_id.h"
#include "plib/pre_shared.h"

class D3DFont_UserIcon;

namespace plovik::camp {

// What a money viewer counts.
enum currency_t : int32_t {
  kCurrencyMoney = 0,         // ivalue 3
  kCurrencyExchangeItem = 1,  // items 0x08000001 in the bag
  kCurrencyKotodama = 2,      // the script variable "TMP_KOTODAMA"
};

class money_viewer_t : public base_status_viewer_t {
 public:
  money_viewer_t(const std::shared_ptr<money_viewer_t>& self, system_t& system, const widget::rect_t& rect,
                 int32_t kind);
  ~money_viewer_t() override;

  // Stores a new amount of the currency; the caller rebuilds afterwards.
  virtual void set_value(int32_t value);
  // Shows the change and its result while the handle lives.
  virtual std::shared_ptr<void> preview(int32_t amount);
  virtual void rebuild();

  // The currency now; 0 for an unknown kind.
  int32_t value() const;

  int32_t kind;
};

class static_money_viewer_t : public money_viewer_t {
 public:
  // The number's right edge lies `column_offset` left of the panel's.
  static_money_viewer_t(const std::shared_ptr<static_money_viewer_t>& self, system_t& system,
                        float column_offset = 0);
};

// Money and the party's youkon, side by side.
class static_youkon_viewer_t : public static_money_viewer_t {
 public:
  static_youkon_viewer_t(const std::shared_ptr<static_youkon_viewer_t>& self, system_t& system);
};

class dynamic_money_viewer_t : public money_viewer_t, public advancer::node_t {
 public:
  struct money_t {
    int32_t key = 0;
    int32_t amount = 0;
  };

  dynamic_money_viewer_t(const std::shared_ptr<dynamic_money_viewer_t>& self, system_t& system, int32_t kind,
                         float column_offset, bool rebuild_now);

  void set_value(int32_t value) override;
  std::shared_ptr<void> preview(int32_t amount) override;
  void rebuild() override;
  void advance(const inputter::state_t& state) override;

  float column_offset;
  texts_t number_widgets;
  int32_t shown_key = 0;
  std::deque<std::weak_ptr<money_t>> changes;  // newest at the back

 protected:
  // The money column alone.
  void rebuild_money();
};

class dynamic_youkon_viewer_t : public dynamic_money_viewer_t {
 public:
  // The party's youkon as a target.
  static constexpr int32_t kPartyTarget = -2;

  struct modify_t {
    int32_t amount = 0;
    std::shared_ptr<gameid::RACE_ID> target;  // empty for id 0
  };

  dynamic_youkon_viewer_t(const std::shared_ptr<dynamic_youkon_viewer_t>& self, system_t& system);

  // The youkon column is shown while the handle lives.
  std::shared_ptr<void> show_target();
  // Shows a youkon change of the party while the handle lives.
  std::shared_ptr<void> preview_youkon(int32_t amount);

  void rebuild() override;
  void advance(const inputter::state_t& state) override;

  std::deque<std::weak_ptr<modify_t>> modifications;   // newest at the front
  std::deque<std::weak_ptr<gameid::RACE_ID>> targets;  // newest at the front
  bool showing_modification = false;
  std::weak_ptr<modify_t> shown_modification;
  bool showing_target = false;
  std::weak_ptr<gameid::RACE_ID> shown_target;
  std::shared_ptr<D3DFont_UserIcon> icon_sheet;

 private:
  std::shared_ptr<void> push_target(const std::shared_ptr<gameid::RACE_ID>& target, bool rebuild_after);
  std::shared_ptr<void> push_modification(const std::shared_ptr<modify_t>& modification);
};

// ---- Facility mix-ins: each answers make_money_viewer ----

template <class Base = facilitator_t>
class static_money_facilitator_t : public Base {
 public:
  std::shared_ptr<base_viewer_t> make_money_viewer(system_t& system) override {
    return pre_shared::make_pre_shared<static_money_viewer_t>(system);
  }
};

template <class Base = facilitator_t>
class static_youkon_facilitator_t : public Base {
 public:
  std::shared_ptr<base_viewer_t> make_money_viewer(system_t& system) override {
    return pre_shared::make_pre_shared<static_youkon_viewer_t>(system);
  }
};

template <class Base = facilitator_t>
class dynamic_money_facilitator_t : public Base {
 public:
  std::shared_ptr<base_viewer_t> make_money_viewer(system_t& system) override {
    return pre_shared::make_pre_shared<dynamic_money_viewer_t>(system, currency_kind, 0.0f, true);
  }

  int32_t currency_kind = kCurrencyMoney;
};

template <class Base = facilitator_t>
class dynamic_youkon_facilitator_t : public Base {
 public:
  std::shared_ptr<base_viewer_t> make_money_viewer(system_t& system) override {
    return pre_shared::make_pre_shared<dynamic_youkon_viewer_t>(system);
  }
};

}  // namespace plovik::camp
