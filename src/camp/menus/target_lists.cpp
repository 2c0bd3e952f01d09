/*
 * Decides which bag items a using item may act on, carries out the chosen action and builds the
 * lists that offer the choice. Control runs from target_list_of, which picks the kind of list,
 * through make_target_plugin to open_target_list; the provider then makes a row per item, and the
 * row's enabled and decide do the work. In the appraisal, refining and transfer rows, decide finds
 * the using item again, changes or moves the target first, and then hands the using item to the
 * game-state interface through use_on. Swapping is a single call to that interface. Rows share the
 * global bag and address it by index, so indices are checked again before use.
 */
#include "camp/menus/target_lists.h"

#include <algorithm>

#include "camp/menus/item_sort.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/camp_io.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/passive_set.h"
#include "data/tables.h"
#include "framework/sound/play_sound_effect.h"

namespace plovik::camp {

namespace {

// Item sub-types (+32 of btUnit) that act on a target.
constexpr uint8_t kSubAppraise = 1;
constexpr uint8_t kSubRefine = 3;
constexpr uint8_t kSubRefineInCamp = 4;
constexpr uint8_t kSubTransfer = 6;
// Skill types of refining items.
constexpr int32_t kRefineLevel = 14;
constexpr int32_t kRefineAppend = 15;
// Identification bits of the item flags.
constexpr uint8_t kUnidentifiedBit = 0x08;
constexpr uint8_t kIdentifiedBit = 0x10;
// The btUnit flag that keeps an item out of the storage.
constexpr uint32_t kUnitNoStorage = 0x02;
// Texts: the storage is full, a sealed item, the log line of a transfer.
constexpr int32_t kStorageFullText = 239;
constexpr int32_t kSealedText = 240;
constexpr int32_t kTransferMessage = 276;
// Differs from kRefused, so a full storage closes the camp and finish plays the success sound for
// it.
constexpr int32_t kStorageFullResult = kCloseCamp;

void play(bool ok) { PlaySoundEffect(ok ? "se001" : "se003", 100, 0.0); }

// Lets a decision end in one expression: it sounds the outcome and passes the code through
// unchanged. Only kRefused (-1) gives "se003"; kStay (0) already counts as success.
int32_t finish(int32_t r) {
  play(r != kRefused);
  return r;
}

bool identified(const data::item_t& item) {
  data::item_t probe = item;  // reading the flag may settle it: ask a copy
  return probe.is_identified();
}

// Rows keep plain indices while the bag can shrink under them, so this is asked again before each
// direct access.
bool in_bag(int32_t index) { return index >= 0 && static_cast<size_t>(index) < data::bag().size(); }

int32_t level_cap() { return battle::config_int(9, 99); }

// The levels a level-change record adds, and the item type it works on
// (as the rows' level preview reads them).
int32_t refine_amount(data::skill_record_t skill) { return static_cast<int32_t>(skill.amount(1)); }
int32_t refine_kind(data::skill_record_t skill) { return skill.param(0); }

// The using item consumed on its target, by the bag or the underfoot form.
int32_t use_on(io_t& io, const using_item_ref_t& using_item, int32_t index, const inputter::state_t& input,
               const data::item_t* before, const data::item_t* target) {
  // The input arrives const, so the call gets its own copy; whatever it changes there does not
  // reach the caller. With an underfoot copy `index` is not used at all, which is why the -1 from
  // find() does no harm.
  inputter::state_t state = input;
  return using_item.copy ? io.use_floor_item_with(using_item.copy, state, before, target)
                         : io.use_item_with(index, state, before, target);
}

}  // namespace

// ---------------------------------------------------------------- the using item

std::pair<bool, int32_t> using_item_ref_t::find() const {
  if (copy) return {true, -1};
  const data::inventory_t& bag = data::bag();
  // The hint comes first so that, among several items with the same id, the one the player picked
  // wins while it is still in place. In a bag of 5 with hint 3 the order is 3, 4, 0, 1, 2. A
  // negative or outdated hint starts at 0, and the second loop then has nothing to do.
  const size_t start = index >= 0 && static_cast<size_t>(index) < bag.size() ? static_cast<size_t>(index) : 0;
  for (size_t i = start; i < bag.size(); ++i)
    if (bag[i].id == id) return {true, static_cast<int32_t>(i)};
  for (size_t i = 0; i < start; ++i)
    if (bag[i].id == id) return {true, static_cast<int32_t>(i)};
  return {false, -1};
}

target_list_t target_list_of(const data::item_t& item, bool in_battle) {
  if (!item.unit || !data::is_stacking_type(item.type())) return target_list_t::kNone;
  switch (item.unit.sub_type()) {
    case kSubAppraise:
      return target_list_t::kAppraise;
    case kSubRefine:
      return target_list_t::kExtra;
    case kSubRefineInCamp:
      return in_battle ? target_list_t::kNone : target_list_t::kExtra;
    case kSubTransfer:
      return target_list_t::kTransfer;
    default:
      return target_list_t::kNone;
  }
}

namespace {
// A function-local static is set up on first use, so installing works even during start-up of
// other static objects. The pointer is not owned: the installer must keep the presenter alive and
// install null before destroying it.
item_use_presenter_t*& presenter_slot() {
  static item_use_presenter_t* presenter = nullptr;
  return presenter;
}
}  // namespace

item_use_presenter_t* item_use_presenter() { return presenter_slot(); }
void install_item_use_presenter(item_use_presenter_t* presenter) { presenter_slot() = presenter; }

// ---------------------------------------------------------------- rows

void target_row_t::on_cursor(handles_t& handles) const { show_details(handles, 1); }

// The result points into the bag and may dangle once the bag changes, so the decisions below work
// from item copies across such changes. It yields whatever now sits at the index, without
// comparing it with the row's own item.
const data::item_t* target_row_t::target() const {
  return in_bag(index) ? &data::bag()[static_cast<size_t>(index)] : nullptr;
}

bool appraise_menu_t::data_t::enabled() const {
  const data::item_t* entry = target();
  return entry && !identified(*entry);
}

int32_t appraise_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t& input,
                                        bool) const {
  const auto [found, at] = using_item.find();
  if (!in_bag(index) || !found || !system || !system->io) return finish(kRefused);
  data::item_t& entry = data::bag_for_write()[static_cast<size_t>(index)];
  const uint8_t flags_before = entry.flags;
  const int32_t id_before = entry.id;
  // Clears one bit and sets the other: flags 0x09 become 0x01, then 0x11. This precedes the copy
  // below so that the use sees the target already identified. An entry with id 0 keeps its flags.
  if (entry.id != 0) entry.flags = static_cast<uint8_t>((entry.flags & ~kUnidentifiedBit) | kIdentifiedBit);
  const data::item_t target = entry;
  const int32_t r = use_on(*system->io, using_item, at, input, nullptr, &target);
  // The use may have altered the bag, so the entry is fetched anew instead of through the old
  // reference, and its flags are restored only if the same id is still there.
  if (r == kRefused && in_bag(index)) {
    // A refused use identifies nothing.
    data::item_t& back = data::bag_for_write()[static_cast<size_t>(index)];
    if (back.id == id_before) back.flags = flags_before;
  }
  return finish(r);
}

// The parameter has been moved into the base by the time `skill` is initialised, so the id is read
// from the member through `this->`; the bare name would mean the emptied parameter.
extra_menu_t::data_t::data_t(system_t* system, list_t* list, const data::item_t& item, int32_t index,
                             using_item_ref_t using_item)
    : target_row_t(system, list, item, index, std::move(using_item)),
      skill(data::find_skill_record(this->using_item.id)) {}

bool extra_menu_t::data_t::enabled() const {
  const data::item_t* entry = target();
  if (!skill || !entry || !identified(*entry) || !system || !system->io) return false;
  if (skill.type() == kRefineLevel)
    return entry->type() == refine_kind(skill) &&
           system->io->can_change_level(data::bag_section(), index, refine_amount(skill));
  // The append is tried on a copy, which leaves the bag's item untouched while rows are merely
  // being shown.
  if (skill.type() == kRefineAppend) {
    data::item_t probe = *entry;
    return entry->type() == data::kTypeWeapon && probe.can_add_append(skill.param(0));
  }
  return false;
}

// Reports a level preview through `mode`: 1 for identified equipment, or the negated gain when the
// refining is possible. With a cap of 99, level 98 and amount 3, the raised level is 99, the gain
// 1 and the mode -1. A gain of zero or less leaves 1.
void extra_menu_t::data_t::adjust_mode(int32_t& mode) const {
  if (!skill || skill.type() != kRefineLevel || !item.is_equipment() || !identified(item)) return;
  mode = 1;
  if (!enabled()) return;
  const int32_t cap = level_cap();
  const int32_t level = item.level();
  // The sum is made in 64 bits so that a large amount cannot overflow before it is clamped to the
  // range from -cap to cap.
  const int64_t raised =
      std::max<int64_t>(std::min<int64_t>(cap, int64_t{level} + refine_amount(skill)), -cap);
  const int64_t gain = raised - level;
  if (gain >= 1) mode = static_cast<int32_t>(-gain);
}

int32_t extra_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t& input,
                                     bool) const {
  const auto [found, at] = using_item.find();
  if (!in_bag(index) || !found || !skill || !system || !system->io) return finish(kRefused);
  io_t& io = *system->io;
  const size_t slot = static_cast<size_t>(index);
  // Copied before the change, because the use below is given the target both as it was and as it
  // became.
  const data::item_t before = data::bag()[slot];
  if (skill.type() == kRefineLevel) {
    action_result_t result;
    io.change_level(result, data::bag_section(), index, refine_amount(skill));
    if (result.code == kRefused) return finish(kRefused);
  } else if (skill.type() == kRefineAppend) {
    if (!data::bag_for_write()[slot].add_append(skill.param(0))) return finish(kRefused);
  } else {
    return finish(kRefused);
  }
  // Reached only when the level or append change succeeded; passives worked out from the old item
  // must be dropped before the use runs.
  data::invalidate_passives();
  const data::item_t after = data::bag()[slot];
  return finish(use_on(io, using_item, at, input, &before, &after));
}

bool transfer_menu_t::data_t::enabled() const {
  if (cached != 0) return cached == 1;
  // Recorded as "no" up front, so every early return below leaves a settled answer and only the
  // last test turns it into "yes". The answer lasts as long as the row and is copied by clone(),
  // so a changed bag needs new rows.
  cached = -1;
  if (!system || !system->io || !system->io->in_battle()) return false;
  const data::item_t* entry = target();
  if (!entry || !entry->unit || (data::unit_item_flags(entry->unit) & kUnitNoStorage) || !identified(*entry))
    return false;
  // A single piece cannot be both the tool and the thing sent away, so the using item's own row
  // needs a stack of at least two. An underfoot copy is not in the bag and skips this test.
  if (!using_item.copy && using_item.find().second == index && (entry->is_equipment() || entry->count() < 2))
    return false;
  const int code = data::bag().can_transfer(data::storage(), entry);
  // A full storage still leaves the row enabled, so that choosing it reaches the message in
  // decide.
  if (code == data::kItemAllowed || code == data::kItemListFull) cached = 1;
  return cached == 1;
}

string_t transfer_menu_t::data_t::label() const {
  const string_t shown = belongings_item_data_t::label();
  return enabled() ? shown : dim_colour_codes(shown);
}

int32_t transfer_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t& input,
                                        bool) const {
  auto [found, at] = using_item.find();
  if (!in_bag(index) || !found || !system || !system->io) return finish(kRefused);
  io_t& io = *system->io;
  const size_t slot = static_cast<size_t>(index);
  // Asked afresh instead of relying on `cached`, since this also tells the reasons for a refusal
  // apart.
  switch (data::bag().can_transfer(data::storage(), &data::bag()[slot])) {
    case data::kItemAllowed:
      break;
    case data::kItemListFull:
      io.show_message(battle::text(0, kStorageFullText));
      return finish(kStorageFullResult);
    case data::kItemSealedInWay:
      io.show_message(battle::text(0, kSealedText));
      return finish(kRefused);
    default:
      return finish(kRefused);
  }
  // Taken before the transfer, after which the slot may hold another item; the presenter, the
  // message and the use all work from this copy.
  data::item_t target = data::bag()[slot];
  const bool battle_runs = io.in_battle();
  battle::message_t message;
  if (battle_runs) {
    if (item_use_presenter_t* presenter = item_use_presenter())
      presenter->present(using_item.copy ? using_item.copy->id : using_item.id, io.active_player(), target);
  } else {
    message = battle::message_t(kTransferMessage, 0);
    if (target.type() == data::kTypeWeapon) {
      data::item_t named = target;
      message.replace_text(battle::placeholder_item, named.display_name(), battle::kItemColour);
    } else {
      message.replace_name(target.id);
    }
  }
  data::inventory_t& bag = data::bag_for_write();
  const data::inventory_t::transfer_result_t moved =
      bag.transfer(data::storage_for_write(), &bag[slot], false);
  // Removing an entry ahead of the using item moves that item down one place: target 2 and using
  // item 5 give 4. For an underfoot copy `at` is -1, so the test fails and it stays.
  if (!moved.source_remains && index < at) --at;
  const int32_t r = use_on(io, using_item, at, input, nullptr, &target);
  if (!battle_runs) io.log_message(message);
  return finish(r);
}

bool swap_menu_t::data_t::enabled() const { return system && system->io && system->io->can_swap_item(index); }

int32_t swap_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t&,
                                    bool) const {
  if (!system || !system->io) return finish(kRefused);
  // Read again after the call, which can thereby silence the sound; that is why finish() is not
  // used here.
  bool play_sound = true;
  const int32_t r = system->io->swap_item(underfoot, play_sound, index);
  if (play_sound) play(r != kRefused);
  return r;
}

// ---------------------------------------------------------------- providers

target_plugin_t::target_plugin_t(system_t* system, int32_t item_id, int32_t index)
    : itemlike_plugin_t(system),
      belongings_plugin_t(system, &data::bag_section()),
      using_item{item_id, index, nullptr},
      from_underfoot(false) {}

target_plugin_t::target_plugin_t(system_t* system, std::shared_ptr<data::item_t> copy)
    : itemlike_plugin_t(system),
      belongings_plugin_t(system, &data::bag_section()),
      using_item{copy ? copy->id : 0, 0, copy},
      from_underfoot(true) {}

string_t target_plugin_t::title() {
  return battle::text(1, using_item.copy ? using_item.copy->id : using_item.id);
}

// A list for an underfoot item goes to the right of its parent: x 100, width 80 and offset 4 give
// 184. For a bag item the width and offset are ignored, giving 168.
float target_plugin_t::place_x(float parent_x, float parent_width, float offset) {
  return from_underfoot ? parent_x + parent_width + offset : parent_x + kBesideCommands;
}

// The virtual base itemlike_plugin_t is initialised by the most derived class, hence its place in
// this list. The title is worked out once here, on a copy of the item, and stays empty when there
// is none.
swap_menu_t::plugin_t::plugin_t(system_t* system, std::shared_ptr<data::item_t> copy)
    : itemlike_plugin_t(system),
      belongings_plugin_t(system, &data::bag_section()),
      underfoot(std::move(copy)) {
  if (underfoot) {
    data::item_t named = *underfoot;
    name = named.short_text(true, true);
  }
}

namespace {
// Serves both ways of naming the using item: the arguments, an id with an index or an underfoot
// copy, select the matching plugin constructor. Only one case runs, so forwarding moves the source
// at most once. kNone gives null, which open_target_list treats as a refusal.
template <class... Source>
std::unique_ptr<itemlike_plugin_t> plugin_of(target_list_t kind, system_t& system, Source&&... source) {
  switch (kind) {
    case target_list_t::kAppraise:
      return std::make_unique<appraise_menu_t::plugin_t>(&system, std::forward<Source>(source)...);
    case target_list_t::kExtra:
      return std::make_unique<extra_menu_t::plugin_t>(&system, std::forward<Source>(source)...);
    case target_list_t::kTransfer:
      return std::make_unique<transfer_menu_t::plugin_t>(&system, std::forward<Source>(source)...);
    case target_list_t::kNone:
      break;
  }
  return nullptr;
}
}  // namespace

std::unique_ptr<itemlike_plugin_t> make_target_plugin(target_list_t kind, system_t& system, int32_t item_id,
                                                      int32_t index) {
  return plugin_of(kind, system, item_id, index);
}

std::unique_ptr<itemlike_plugin_t> make_target_plugin(target_list_t kind, system_t& system,
                                                      std::shared_ptr<data::item_t> copy) {
  return plugin_of(kind, system, std::move(copy));
}

bool open_target_list(menu_node_t& parent, inputter::state_t& input,
                      std::unique_ptr<itemlike_plugin_t> plugin) {
  bool opened = false;
  if (plugin) {
    system_t& owner = *parent.system;
    // The provider is captured by reference because std::function needs a copyable callable, which
    // one holding a unique_ptr would not be. The factory must therefore run before this function
    // returns, and only once, as it moves the provider out.
    opened = parent.open_child(input, [&](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
      return itemlike_menu_t::make(owner, chain, std::move(plugin), itemlike_menu_t::row_decides());
    });
  }
  play(opened);
  return opened;
}

}  // namespace plovik::camp
