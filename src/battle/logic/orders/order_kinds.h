// The list of every order and suborder kind, for the player interface and
// the dumper: one entry per kind, one place to add a new one.
#pragma once

namespace plovik::battle::act {

// Each list is a macro that takes another macro, X, and applies it to every name, so one list can
// produce different code in different places. In order_player_t a name listed here becomes a
// virtual `body` that receives the node to chain after and by default returns it unchanged, while
// a busy name becomes a `run` taking the context. The list a kind stands in therefore decides
// which slot it is played through. A name entered twice in one list would declare the same member
// twice and fail to compile.
#define PLOVIK_ACT_TOPPABLE_KINDS(X) \
  X(change_hp_t)                     \
  X(pop_hp_t)                        \
  X(change_tp_t)                     \
  X(change_dp_t)                     \
  X(change_lv_t)                     \
  X(change_valet_turn_t)             \
  X(modify_actor_t)                  \
  X(del_unit_actor_t)                \
  X(dead_anime_t)                    \
  X(dead_to_hide_t)                  \
  X(dead_to_hide_like_t)             \
  X(mirror_t)                        \
  X(flash_unit_t)                    \
  X(end_hug_t)                       \
  X(add_unit_actor_t)                \
  X(hide_t)                          \
  X(show_t)                          \
  X(hides_t)                         \
  X(log_t)                           \
  X(speak_t)                         \
  X(se_speak_t)                      \
  X(singly_od)                       \
  X(on_enemy_t)                      \
  X(scope_t)                         \
  X(show_alert_t)                    \
  X(show_loss_t)                     \
  X(marker_t)                        \
  X(marker_blind_t)                  \
  X(upd_marker_t)                    \
  X(footer_t)                        \
  X(actor_condition_t)               \
  X(change_aura_t)                   \
  X(discard_t)                       \
  X(waited_discard_t)

// Busy orders run a sequence of their own; the act action is one of them.
#define PLOVIK_ACT_BUSY_KINDS(X) \
  X(move_t)                      \
  X(still_t)                     \
  X(action_t)

// Suborder names become `run` overloads in the player that take the screen, the timeline and the
// moments. For example, show_hp_t yields `run(show_hp_t&, Interface::interface_t&, timeline_t&,
// const timing_t&)`. An order and a suborder with similar names, such as change_aura_t and
// change_aura_so, are separate classes, and each needs its own entry.
#define PLOVIK_ACT_SUBORDER_KINDS(X) \
  X(show_hp_t)                       \
  X(show_dp_t)                       \
  X(show_levelup_t)                  \
  X(show_valet_turn_t)               \
  X(show_consumed_t)                 \
  X(update_valet_so)                 \
  X(add_valet_cockpit_t)             \
  X(modify_actor_s)                  \
  X(add_actor_t)                     \
  X(ignite_actor_t)                  \
  X(hide_actor_t)                    \
  X(erase_actor_t)                   \
  X(erase_actors_t)                  \
  X(move_actor_t)                    \
  X(dash_actor_t)                    \
  X(drop_items_t)                    \
  X(begin_hug_so)                    \
  X(end_hug_so)                      \
  X(dead_to_hide_like_so)            \
  X(sound_so)                        \
  X(shake_so)                        \
  X(singly_so)                       \
  X(scope_so)                        \
  X(show_alert_so)                   \
  X(show_loss_so)                    \
  X(touch_ladar_so)                  \
  X(marker_so)                       \
  X(marker_blind_so)                 \
  X(update_marker_t)                 \
  X(reset_marker_t)                  \
  X(hide_marker_t)                   \
  X(update_detect_so)                \
  X(footer_so)                       \
  X(actor_condition_so)              \
  X(change_aura_so)

// Timed kinds: the kind for 0 holds the fields and the work of every N.
#define PLOVIK_ACT_TIMED_KINDS(X) \
  X(show_log_t)                   \
  X(discard_object_t)             \
  X(discard_objects_t)            \
  X(shows_so)                     \
  X(hides_so)

// Turns change_hp_t into `class change_hp_t;`. The player's slots take kinds by reference, so this
// declaration is enough for them and the full definitions need not be included.
#define PLOVIK_ACT_DECLARE_CLASS(K) class K;
// Timed kinds are declared as templates over one int, because the player's `fire` slot takes
// `K<0>&`. A definition with other template parameters would clash with this declaration.
#define PLOVIK_ACT_DECLARE_TEMPLATE(K) \
  template <int N>                     \
  class K;
// Expanded inside the namespace, so every kind is declared in plovik::battle::act. The two helper
// macros are then undefined, but the lists stay defined because order_player.h expands them again.
PLOVIK_ACT_TOPPABLE_KINDS(PLOVIK_ACT_DECLARE_CLASS)
PLOVIK_ACT_BUSY_KINDS(PLOVIK_ACT_DECLARE_CLASS)
PLOVIK_ACT_SUBORDER_KINDS(PLOVIK_ACT_DECLARE_CLASS)
PLOVIK_ACT_TIMED_KINDS(PLOVIK_ACT_DECLARE_TEMPLATE)
#undef PLOVIK_ACT_DECLARE_CLASS
#undef PLOVIK_ACT_DECLARE_TEMPLATE

}  // namespace plovik::battle::act
