// Code 9: sealing or unsealing what the target wears, or unsealing one
// sealed, worn piece of the bag with the row's chance.
#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/logic/level_curse/kind_lines.h"
#include "battle/logic/level_curse/level_curse_kinds.h"
#include "data/inventory.h"

namespace plovik::battle::logic {
namespace curse_kind_local {

enum message_id : int32_t {
  kSealed = 105,
  kPieceUnsealed = 106,
  kUnsealed = 107,
  kNoSealedPiece = 187,
  kPieceStaysSealed = 188,
};
// The passive that keeps a unit's equipment from being sealed.
constexpr int32_t kSealGuardPassive = 107;

// The whole-target form has no chance (+52 unset).
bool whole_target(data::skill_record_t row) { return std::isnan(row.real_param(0)); }
bool seals(data::skill_record_t row) { return row.int_param(0) != 0; }

// The sealed, worn pieces of the bag: those the user wears, or when it wears
// none, anyone's.
std::vector<data::item_t*> sealed_pieces(data::inventory_t& bag, const unit::unit_t* user) {
  std::vector<data::item_t*> pieces;
  const int32_t own = user ? user->race_id() : 0;
  for (data::item_t& item : bag)
    if (item.sealed_and_worn() && item.owner() == own) pieces.push_back(&item);
  if (pieces.empty())
    for (data::item_t& item : bag)
      if (item.sealed_and_worn()) pieces.push_back(&item);
  return pieces;
}

}  // namespace curse_kind_local
using namespace curse_kind_local;
using namespace level_curse_lines;

bool bag_has_sealed_worn() {
  const data::inventory_t& bag = data::bag();
  return std::any_of(bag.begin(), bag.end(), [](const data::item_t& item) { return item.sealed_and_worn(); });
}

int32_t curse_precheck(const participant_t& target, data::skill_record_t row) {
  if (!open_target(target)) return kCheckFailed;
  if (seals(row) && target.unit_ptr->has_passive(kSealGuardPassive)) return kCheckFailed;
  if (whole_target(row)) return kCheckPassed;
  return bag_has_sealed_worn() ? kCheckPassed : kCheckFailed;
}

bool curse_t::is_hit(participant_t& target) {
  if (curse_precheck(target, row) != kCheckPassed) return false;
  return remembered_chance(*this, target, row);
}

bool curse_t::apply(act::subject_t& subject, participant_t& target) {
  if (whole_target(row)) {
    if (subject.hit < 2 || !is_hit(target)) return false;
    const bool seal = seals(row);
    const int32_t wearer = target.unit_ptr->race_id();
    for (data::item_t& item : data::bag_for_write()) {
      if (!item.is_worn() || item.owner() != wearer) continue;
      if (seal)
        item.flags |= data::kItemSealed;
      else
        item.flags &= static_cast<uint8_t>(~data::kItemSealed);
    }
    push_unit_line<4>(*act, seal ? kSealed : kUnsealed, *target.unit_ptr);
    return true;
  }

  const std::vector<data::item_t*> pieces =
      sealed_pieces(data::bag_for_write(), user ? user->unit_ptr : nullptr);
  if (pieces.empty()) {
    log_plain(*act, kNoSealedPiece);
    return false;
  }
  data::item_t& piece = *pieces[pick_index(pieces.size())];
  if (subject.hit >= 2 && is_hit(target)) {
    piece.flags &= static_cast<uint8_t>(~data::kItemSealed);
    log_item(*act, kPieceUnsealed, piece);
    return true;
  }
  log_item(*act, kPieceStaysSealed, piece);
  return false;
}

}  // namespace plovik::battle::logic
