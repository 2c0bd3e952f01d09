/*
 * Puts a figure's status on display: condition icons, auras, and a footer with a text or a gauge.
 * Footer contents are set through one helper, which makes the footer on first use and replaces it
 * when the marker kind has changed; a new footer starts without the old one's text and gauge. The
 * figure's record decides whether a gauge call sets a gauge, shows the text given with it or does
 * nothing.
 */
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/interface/actor/actor.h"
#include "battle/interface/footer/conditions.h"
#include "battle/interface/footer/figure_facts.h"
#include "battle/interface/footer/footer.h"
#include "battle/interface/screen/implement.h"

namespace plovik::Interface {

namespace {

constexpr int32_t kAuraSlots = 8;

// The figure's footer, made again when the marker kind changed since.
footer_t& footer_of(actor_t& actor) {
  const int32_t kind = actor.marker.kind;
  if (!actor.footer || actor.footer->kind != kind) {
    actor.footer.reset();
    core::core_t* core = actor.screen ? actor.screen->core : nullptr;
    const uint32_t* mask = actor.screen ? &actor.screen->marker_mask : nullptr;
    actor.footer = footer_t::make(core, actor.weak_from_this(), kind, mask);
  }
  return *actor.footer;
}

}  // namespace

void actor_t::set_conditions(const std::vector<int32_t>& ids,
                             const std::vector<std::pair<int32_t, float>>& requests) {
  if (ids.empty()) {
    conditions.reset();
  } else if (conditions) {
    conditions->update(ids);
  } else {
    conditions = conditions_t::make(screen ? screen->core : nullptr, weak_from_this(), ids);
  }

  // The strongest request of each kind counts, and at least 0.
  std::map<int32_t, float> wanted;
  for (const auto& [kind, strength] : requests) {
    if (kind < 0 || kind >= kAuraSlots) continue;
    // Starting from 0 makes a negative strength count as 0, while its kind still counts as wanted:
    // (3, 0.2), (3, 0.7) and (4, -1) give 0.7 for kind 3 and 0 for kind 4.
    float& slot = wanted.try_emplace(kind, 0.0f).first->second;
    if (strength > slot) slot = strength;
  }
  for (int32_t kind = 0; kind < kAuraSlots; ++kind) {
    // aura_strengths still holds the previous call's kinds here, which is how a kind no longer
    // wanted is found and dropped; it must be replaced only after this loop.
    if (const auto it = wanted.find(kind); it != wanted.end())
      set_aura(kind, it->second, true);
    else if (aura_strengths.count(kind))
      auras[static_cast<size_t>(kind)].reset();
  }
  aura_strengths = std::move(wanted);
}

void actor_t::footer_text(const std::string& text) {
  footer_t& footer = footer_of(*this);
  footer.drop_gauge();
  footer.set_text(text, false, footer_kind::kWhite);
}

void actor_t::footer_gauge(double value, double maximum, int32_t mode) {
  if (figure_facts::texts_instead_of_gauge(record_)) return;
  footer_of(*this).set_gauge(value, maximum, mode);
}

void actor_t::footer_gauge_or_text(const std::string& text, double value, double maximum, int32_t mode) {
  if (figure_facts::texts_instead_of_gauge(record_))
    footer_text(text);
  else
    footer_of(*this).set_gauge(value, maximum, mode);
}

}  // namespace plovik::Interface
