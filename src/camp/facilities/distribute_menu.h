// The grid that moves youkon from the party's pool into the three stats of
// one valet in steps of 5: the points stay pending until OK is confirmed,
// then the valet, the pool and the money change in one step.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include "camp/menus/menu_node.h"
#include "core/nodes.h"
#include "menu2/control_appearances.h"

namespace plovik::camp {

class distribute_menu_t : public menu_node_t, public inputter::node_t {
 public:
  enum kind_t : int32_t { kMinus = 1, kPlus = 2, kOk = 3, kCancel = 4 };
  // Why a button is refused; kUsable when it is not.
  enum reason_t : int32_t {
    kUsable = -1,
    kPoolShort = 1,
    kCapReached = 2,
    kFewPendingSome = 3,
    kFewPendingNone = 4,
    kNothingPending = 5,
  };
  static constexpr int32_t kStep = 5;
  static constexpr int32_t kColumns = 9;
  static constexpr int32_t kOkRow = 3;
  static constexpr int32_t kCancelRow = 4;
  static constexpr int32_t kPlusColumn = 4;
  static constexpr int32_t kValueColumn = 6;
  static constexpr int32_t kMinusColumn = 7;
  static constexpr int32_t kLastColumn = 8;

  // The payload of every button cell.
  struct datum_t {
    int32_t kind = 0;
    int32_t row = -1;  // the stat row 0 to 2; -1 for OK and Cancel
    int32_t state = kUsable;
  };
  struct entry_t {
    datum_t datum;
    bool flag = false;  // false for a held key's repeat
  };

  // What the buttons allow with the pending points as they are.
  struct limits_t {
    int32_t pool = 0;
    int32_t pending_total = 0;
    int32_t total = 0;  // the valet's youkon now
    int32_t cap = 0;
    int32_t plus = kUsable;
    std::array<int32_t, 3> minus{};
    int32_t ok = kUsable;
  };

  // The standard cursor frame, stretched over the two cells of the +5 and
  // the -5 group the cursor stands in; the fixed frame leaves it standard.
  class CCursorAppearance : public menu2::CStandardCursorAppearance {
   public:
    ~CCursorAppearance() override;
    void Rebuild() override;
    void advance(double seconds) override;

    bool fixed_frame = false;
    int32_t last_cell[2] = {-1, -1};
  };

  distribute_menu_t(const std::shared_ptr<distribute_menu_t>& self, system_t& system, const chain_t& chain,
                    int32_t valet);
  ~distribute_menu_t() override;

  static limits_t limits_of(int32_t valet, const std::array<int32_t, 4>& pending);
  // Money for the pending points, with `change` more on youkon index `stat`.
  static int32_t pending_cost(int32_t valet, const std::array<int32_t, 4>& pending, int32_t stat = 0,
                              int32_t change = 0);
  // The group 0 notice of a refusal reason.
  static int32_t notice_of(int32_t reason) { return 213 + reason; }

  void attach(bool first) override;
  void build() override;
  // Decisions arrive through the queue.
  void decide(menu2::CMenu2Item&, const any::CAny&, inputter::state_t&, bool) override {}
  void cursor_moved(const any::CAny*, handles_t&) override {}
  void input(inputter::state_t& state) override;
  // The balloon, the table and the previews go with the grid.
  void on_suicide(bool by_owner) override;

  // The grid's input filter: another id for the grid to act on, -1 to
  // swallow the input, 0 to leave it to the grid.
  int32_t filter(menu2::CMenu2& grid, int32_t id, bool first, bool second);
  void refresh(bool with_preview);
  void preview(const datum_t* datum);
  // Writes the pending points: the confirmed OK.
  void apply(int32_t cost, int32_t money);

  menu2::CMenu2* grid();
  const datum_t* datum_at(menu2::cell_t cell);

  std::deque<entry_t> queue;
  std::array<int32_t, 4> pending{};
  handles_t kept;
  handles_t previews;
  bool first_refresh = true;
  int32_t valet;
  std::shared_ptr<CCursorAppearance> cursor_look;

 private:
  void customise(widget_t& made);
  void fill_rows(menu2::CMenu2& grid);
  void align_column(menu2::CMenu2& grid);
  // Adds `sign` steps to a stat row while its button allows; fill and empty.
  int32_t repeat_step(menu2::CMenu2& grid, int32_t sign);
  int32_t decide_cell(menu2::CMenu2& grid, int32_t id, bool first, bool second);
  void step(int32_t row, int32_t sign, bool with_preview);
};

}  // namespace plovik::camp
