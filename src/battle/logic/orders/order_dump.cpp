/*
 * Turns orders and suborders into one-line texts by looking up their dynamic type in a table that
 * maps a type to a printed name and a describer function. The table fills itself with the built-in
 * kinds on first use, and register_order_dump adds to the same table or replaces an entry.
 * describe() writes the indent and the name, then for toppable orders the shared fields, and last
 * hands the object to its describer, which appends pieces through dump_line_t. Both the sequence
 * of the put calls and the number formats are part of the output, so changing either changes the
 * expected text of the tests.
 */
#include "battle/logic/orders/order_dump.h"

#include <cinttypes>
#include <cstdio>
#include <unordered_map>
#include <utility>

#include "battle/logic/orders/orders.h"
#include "plib/basic_string.h"

namespace plovik::battle::act {

// Narrower integers have to be passed as int64_t{...}: a bare int32_t converts equally well to
// int64_t and to double, so the call would be ambiguous. The longest value has 20 characters,
// which leaves room in the buffer for a name of 41; snprintf cuts whatever is longer.
dump_line_t& dump_line_t::put(const char* name, int64_t value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, " %s=%" PRId64, name, value);
  out_ += buffer;
  return *this;
}

// %g keeps six significant digits and drops trailing zeros: 0.5 prints as 0.5, 100.0 as 100 and
// 1234567.0 as 1.23457e+06. Two large values that differ past the sixth digit therefore look the
// same in a dump.
dump_line_t& dump_line_t::put(const char* name, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, " %s=%g", name, value);
  out_ += buffer;
  return *this;
}

// The corners print in the fixed sequence x0, y0, x1, y1, so a rectangle 1, 2, 3, 4 named "area"
// gives " area=(1,2,3,4)".
dump_line_t& dump_line_t::put(const char* name, const h_rect_t<int>& area) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, " %s=(%d,%d,%d,%d)", name, area.x0, area.y0, area.x1, area.y1);
  out_ += buffer;
  return *this;
}

// Appends straight to the line without a fixed buffer, so long texts are not cut. The quotes make
// an empty text visible as name="".
dump_line_t& dump_line_t::put(const char* name, const basic_string_t<char>& text) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  out_ += text.to_std_string();
  out_ += '"';
  return *this;
}

namespace order_dump_local {
// Shared by the two plain list overloads; the element type must be one that std::to_string
// accepts. Values 3 and 5 named "units" give " units=[3,5]", and an empty list still prints as "
// units=[]".
template <class T>
void put_list(std::string& out, const char* name, const std::vector<T>& values) {
  out += ' ';
  out += name;
  out += "=[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(values[i]);
  }
  out += ']';
}
}  // namespace order_dump_local
using namespace order_dump_local;

dump_line_t& dump_line_t::put(const char* name, const std::vector<int32_t>& values) {
  put_list(out_, name, values);
  return *this;
}

dump_line_t& dump_line_t::put(const char* name, const std::vector<unit_id>& values) {
  put_list(out_, name, values);
  return *this;
}

// The pairs (2, 0.5) and (7, 1) named "auras" give " auras=[2:0.5,7:1]". The buffer holds one pair
// at a time, so the length of the list does not matter.
dump_line_t& dump_line_t::put(const char* name, const std::vector<std::pair<int32_t, float>>& values) {
  out_ += ' ';
  out_ += name;
  out_ += "=[";
  for (size_t i = 0; i < values.size(); ++i) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%d:%g", i ? "," : "", values[i].first,
                  static_cast<double>(values[i].second));
    out_ += buffer;
  }
  out_ += ']';
  return *this;
}

// The cast picks the integer overload; a bare size_t would be ambiguous between int64_t and
// double.
dump_line_t& dump_line_t::count(const char* name, size_t size) {
  return put(name, static_cast<int64_t>(size));
}

namespace order_dump_local {

struct entry_t {
  // An owned string, because add_timed builds its names in temporaries that are gone once the
  // entry is stored.
  std::string name;
  order_describer_t describe;
};
using table_t = std::unordered_map<std::type_index, entry_t>;

void put_units(dump_line_t& line, const char* name, const unit_set_t& units) {
  // dump_line_t has no overload for sets, so the units are copied to a vector. They come out in
  // the set's sorted order, which keeps the text stable however the set was filled.
  line.put(name, std::vector<unit_id>(units.begin(), units.end()));
}
// The key "footer" has two shapes: a number, the mode, after hp and max when there is no text, and
// a quoted text otherwise. When a text is present, the hp values and the mode are left out.
void put_footer(dump_line_t& line, const footer_record_t& footer) {
  if (footer.text.empty()) {
    line.put("hp", footer.hp_after).put("max", footer.hp_maximum).put("footer", int64_t{footer.footer_mode});
  } else {
    line.put("footer", footer.text);
  }
}
// Gives the two hp kinds the same layout. Before 100, after 70, maximum 120, change -30 and
// saturate 0 print as " before=100 after=70 max=120 change=-30 saturate=0".
void put_hp(dump_line_t& line, double before, double after, double maximum, double change, uint8_t saturate) {
  line.put("before", before).put("after", after).put("max", maximum).put("change", change);
  line.put("saturate", int64_t{saturate});
}

template <class K, class F>
void add(table_t& table, const char* name, F describe) {
  // The describer is stored behind an untyped pointer, and the cast back to K makes no address
  // adjustment. K must therefore be the exact dynamic type, which the typeid key ensures, and its
  // order_t or suborder_t base must lie at the start of the object. Adding the same K twice keeps
  // the later entry.
  table[std::type_index(typeid(K))] = {name, [describe](const void* order, dump_line_t& line) {
                                         describe(*static_cast<const K*>(order), line);
                                       }};
}

// Timed kinds print with the timing number of the instance.
template <template <int> class K, class F>
void add_timed(table_t& table, const char* name, F describe) {
  // The fold calls add once for each N, so show_log_t gets entries named "show_log_t<0>",
  // "show_log_t<1>" and so on. Each instance has its own typeid and needs its own entry, but they
  // share one describer written for K<0>; K<N> must convert to const K<0>&.
  auto each = [&]<int... N>(std::integer_sequence<int, N...>) {
    (add<K<N>>(table, (std::string(name) + "<" + std::to_string(N) + ">").c_str(),
               [describe](const K<0>& order, dump_line_t& line) { describe(order, line); }),
     ...);
  };
  // Covers N from 0 to 8. An instance with a higher number has no entry and prints as "?", so
  // raise this count if the timing points grow.
  each(std::make_integer_sequence<int, 9>{});
}

void add_gauges(table_t& t) {
  add<change_hp_t>(t, "change_hp_t", [](const change_hp_t& o, dump_line_t& l) {
    // The braces reject narrowing at compile time, so a field whose type does not fit int64_t
    // cannot be cut silently here.
    l.put("unit", int64_t{o.unit});
    put_hp(l, o.hp.before, o.hp.after, o.hp.maximum, o.hp.change, o.hp.saturate);
    l.put("player", int64_t{o.is_player}).put("valet", int64_t{o.is_valet}).put("pop", int64_t{o.pop});
    l.put("delay", o.delay);
  });
  add<pop_hp_t>(t, "pop_hp_t", [](const pop_hp_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit});
    put_hp(l, o.hp.before, o.hp.after, o.hp.maximum, o.hp.change, o.hp.saturate);
    l.put("zero_is_loss", int64_t{o.zero_is_loss}).put("delay", o.delay);
  });
  add<change_tp_t>(t, "change_tp_t", [](const change_tp_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("value", int64_t{o.value}).put("max", int64_t{o.maximum});
  });
  add<change_dp_t>(t, "change_dp_t",
                   [](const change_dp_t& o, dump_line_t& l) { l.put("value", int64_t{o.value}); });
  add<change_lv_t>(t, "change_lv_t", [](const change_lv_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit})
        .put("level", int64_t{o.level})
        .put("hp", o.hp_after)
        .put("max", o.hp_maximum);
    l.put("pop", int64_t{o.pop});
  });
  add<change_valet_turn_t>(t, "change_valet_turn_t", [](const change_valet_turn_t& o, dump_line_t& l) {
    l.put("valet", int64_t{o.valet}).put("linked", int64_t{o.linked}).put("current", int64_t{o.current});
    l.put("max", int64_t{o.maximum});
  });
  add<show_hp_t>(t, "show_hp_t", [](const show_hp_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit})
        .put("flags", int64_t{o.flags})
        .put("hp", o.hp_after)
        .put("max", o.hp_maximum);
    l.put("at_base", int64_t{o.at_base});
  });
  add<show_dp_t>(t, "show_dp_t",
                 [](const show_dp_t& o, dump_line_t& l) { l.put("value", int64_t{o.value}); });
  add<show_levelup_t>(t, "show_levelup_t", [](const show_levelup_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("level", int64_t{o.level}).put("pop", int64_t{o.pop});
  });
  add<show_valet_turn_t>(t, "show_valet_turn_t", [](const show_valet_turn_t& o, dump_line_t& l) {
    l.put("valet", int64_t{o.valet}).put("current", int64_t{o.current}).put("max", int64_t{o.maximum});
  });
  add<show_consumed_t>(t, "show_consumed_t", [](const show_consumed_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("hp", o.hp).put("mp", int64_t{o.mp}).put("tp", int64_t{o.tp});
    l.put("dp", int64_t{o.dp});
  });
  add<update_valet_so>(t, "update_valet_so", [](const update_valet_so& o, dump_line_t& l) {
    l.put("valet", int64_t{o.valet}).put("current", int64_t{o.current}).put("max", int64_t{o.maximum});
    l.put("alternative", int64_t{o.alternative}).put("immediate", int64_t{o.immediate});
  });
  add<add_valet_cockpit_t>(t, "add_valet_cockpit_t", [](const add_valet_cockpit_t& o, dump_line_t& l) {
    l.put("valet", int64_t{o.valet}).put("level", int64_t{o.level}).put("hp", o.hp).put("max", o.hp_maximum);
  });
}

void add_actors(table_t& t) {
  add<modify_actor_t>(t, "modify_actor_t", [](const modify_actor_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("kind", int64_t{o.look.actor_kind}).put("force", int64_t{o.force});
    put_footer(l, o.footer);
  });
  add<del_unit_actor_t>(t, "del_unit_actor_t",
                        [](const del_unit_actor_t& o, dump_line_t& l) { l.put("unit", int64_t{o.unit}); });
  add<dead_anime_t>(t, "dead_anime_t", [](const dead_anime_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("delay", o.delay);
  });
  add<dead_to_hide_t>(t, "dead_to_hide_t", [](const dead_to_hide_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("race", int64_t{o.race}).put("no_event", int64_t{o.no_event});
    l.put("result", int64_t{o.result}).put("at_once", int64_t{o.at_once});
  });
  add<dead_to_hide_like_t>(t, "dead_to_hide_like_t", [](const dead_to_hide_like_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("race", int64_t{o.race}).put("at_once", int64_t{o.at_once});
    l.put("delay", o.delay);
  });
  add<mirror_t>(t, "mirror_t", [](const mirror_t& o, dump_line_t& l) { l.put("unit", int64_t{o.unit}); });
  add<flash_unit_t>(t, "flash_unit_t",
                    [](const flash_unit_t& o, dump_line_t& l) { l.put("unit", int64_t{o.unit}); });
  add<end_hug_t>(t, "end_hug_t", [](const end_hug_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("x", int64_t{o.cell_x}).put("z", int64_t{o.cell_z});
    l.put("dir", int64_t{o.direction});
  });
  add<add_unit_actor_t>(t, "add_unit_actor_t", [](const add_unit_actor_t& o, dump_line_t& l) {
    // Shows whether the unit object still exists at the time of the dump, 1 or 0, not which unit
    // it is. The same order can print differently once the unit is gone.
    l.put("alive", int64_t{!o.unit.expired()}).put("mode", int64_t{o.mode});
  });
  // Written against the common base, so hide_t and show_t print the same fields and differ just in
  // their name.
  auto visibility = [](const visibility_order_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("at_once", int64_t{o.at_once}).put("key", int64_t{o.order_key});
  };
  add<hide_t>(t, "hide_t", visibility);
  add<show_t>(t, "show_t", visibility);
  add<hides_t>(t, "hides_t", [](const hides_t& o, dump_line_t& l) {
    // Prints how many entries there are, not which ones: lists of equal length look alike.
    l.count("entries", o.entries.size()).put("at_once", int64_t{o.at_once});
  });
  add<still_t>(t, "still_t", [](const still_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("dir", int64_t{o.direction});
  });
  add<move_t>(t, "move_t", [](const move_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("x", int64_t{o.cell_x}).put("z", int64_t{o.cell_z});
    l.put("facing", int64_t{o.facing});
  });
  add<modify_actor_s>(t, "modify_actor_s", [](const modify_actor_s& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("kind", int64_t{o.look.actor_kind});
    put_footer(l, o.footer);
  });
  add<add_actor_t>(t, "add_actor_t", [](const add_actor_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("mode", int64_t{o.mode}).put("conditions", o.conditions);
  });
  add<ignite_actor_t>(t, "ignite_actor_t", [](const ignite_actor_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("on", int64_t{o.on}).put("with_sound", int64_t{o.with_sound});
  });
  add<hide_actor_t>(t, "hide_actor_t",
                    [](const hide_actor_t& o, dump_line_t& l) { l.put("unit", int64_t{o.unit}); });
  add<erase_actor_t>(t, "erase_actor_t", [](const erase_actor_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("flag", int64_t{o.flag});
  });
  add<erase_actors_t>(t, "erase_actors_t", [](const erase_actors_t& o, dump_line_t& l) {
    l.put("units", o.units).put("flag", int64_t{o.flag}).put("smoke", int64_t{o.smoke});
  });
  // One describer for move_actor_t and dash_actor_t, taken through their common base turn_actor_t;
  // a field added here shows up in both.
  auto turn = [](const turn_actor_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("dir", int64_t{o.direction}).put("x", int64_t{o.cell_x});
    l.put("z", int64_t{o.cell_z});
  };
  add<move_actor_t>(t, "move_actor_t", turn);
  add<dash_actor_t>(t, "dash_actor_t", turn);
  add<drop_items_t>(t, "drop_items_t",
                    [](const drop_items_t& o, dump_line_t& l) { l.count("items", o.items.size()); });
  add<begin_hug_so>(t, "begin_hug_so", [](const begin_hug_so& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("partner", int64_t{o.partner});
  });
  add<end_hug_so>(t, "end_hug_so", [](const end_hug_so& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("x", int64_t{o.cell_x}).put("z", int64_t{o.cell_z});
  });
  add<dead_to_hide_like_so>(t, "dead_to_hide_like_so", [](const dead_to_hide_like_so& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("play", int64_t{o.play}).put("at_once", int64_t{o.at_once});
  });
  auto show_hide = [](const show_hide_so& o, dump_line_t& l) {
    l.count("entries", o.entries.size()).put("at_once", int64_t{o.at_once});
    l.put("next_at_once", int64_t{o.next_at_once}).put("key", int64_t{o.order_key});
  };
  // The describer takes show_hide_so, so the K<0> that add_timed hands it must convert to that
  // base. All nine timing instances of both kinds then share this one layout.
  add_timed<shows_so>(t, "shows_so", show_hide);
  add_timed<hides_so>(t, "hides_so", show_hide);
}

void add_logs(table_t& t) {
  add<log_t>(t, "log_t", [](const log_t& o, dump_line_t& l) { l.put("text", o.text).put("delay", o.delay); });
  // The owner and the skip handle are not printed, so a line that will be skipped looks the same
  // here as one that will be written.
  add_timed<show_log_t>(t, "show_log_t",
                        [](const show_log_t<0>& o, dump_line_t& l) { l.put("text", o.text); });
  add<speak_t>(t, "speak_t",
               [](const speak_t& o, dump_line_t& l) { l.count("lines", o.lines ? o.lines->size() : 0); });
  add<se_speak_t>(t, "se_speak_t", [](const se_speak_t& o, dump_line_t& l) {
    l.put("speaker", int64_t{o.unit}).put("sound", o.sound).count("lines", o.lines.size());
  });
  add<sound_so>(t, "sound_so", [](const sound_so& o, dump_line_t& l) {
    l.put("sound", o.sound).put("volume", double{o.volume}).put("flag", int64_t{o.flag});
  });
  add<shake_so>(t, "shake_so", [](const shake_so& o, dump_line_t& l) {
    l.put("strength", o.strength)
        .put("duration", o.duration)
        .put("flag", int64_t{o.flag})
        .put("lead", o.lead);
  });
  add<singly_so>(t, "singly_so", [](const singly_so& o, dump_line_t& l) {
    // Prints the unit of the starting spot, without the areas or the end spot. The constructors
    // set both spots alike, but a later change to the end spot will not show in the dump.
    l.put("effect", int64_t{o.effect}).put("unit", int64_t{o.from.unit}).put("offset", o.offset);
    l.put("flag", int64_t{o.flag});
  });
  add<singly_od>(t, "singly_od", [](const singly_od& o, dump_line_t& l) {
    l.put("effect", int64_t{o.effect}).put("unit", int64_t{o.from.unit}).put("delay", o.delay);
  });
  // There are no fields of its own to print, yet the entry is needed: without it the order would
  // print as "?" instead of its name and shared fields.
  add<on_enemy_t>(t, "on_enemy_t", [](const on_enemy_t&, dump_line_t&) {});
  add<scope_t>(t, "scope_t", [](const scope_t& o, dump_line_t& l) {
    // The weak object handle is left out, so scopes that differ just in their object print the
    // same line.
    l.put("key", int64_t{o.key}).put("flag", int64_t{o.flag});
  });
  add<scope_so>(t, "scope_so", [](const scope_so& o, dump_line_t& l) {
    l.put("key", int64_t{o.key}).put("flag", int64_t{o.flag});
  });
  // Two describers are needed although the text is the same, because the order and suborder
  // switches have separate base classes, each with its own on field.
  auto on_order = [](const switch_order_t& o, dump_line_t& l) { l.put("on", int64_t{o.on}); };
  auto on_suborder = [](const switch_so& o, dump_line_t& l) { l.put("on", int64_t{o.on}); };
  add<show_alert_t>(t, "show_alert_t", on_order);
  add<show_alert_so>(t, "show_alert_so", on_suborder);
  add<show_loss_t>(t, "show_loss_t", on_order);
  add<show_loss_so>(t, "show_loss_so", on_suborder);
  add<touch_ladar_so>(t, "touch_ladar_so",
                      [](const touch_ladar_so& o, dump_line_t& l) { l.put("cells", o.cells); });
}

void add_markers(table_t& t) {
  add<marker_t>(t, "marker_t", [](const marker_t& o, dump_line_t& l) { put_units(l, "units", o.units); });
  add<marker_so>(t, "marker_so", [](const marker_so& o, dump_line_t& l) {
    put_units(l, "units", o.units);
    l.put("flag", int64_t{o.flag});
  });
  add<marker_blind_t>(t, "marker_blind_t",
                      [](const marker_blind_t& o, dump_line_t& l) { l.put("flag", int64_t{o.flag}); });
  add<marker_blind_so>(t, "marker_blind_so",
                       [](const marker_blind_so& o, dump_line_t& l) { l.put("flag", int64_t{o.flag}); });
  add<upd_marker_t>(t, "upd_marker_t", [](const upd_marker_t& o, dump_line_t& l) {
    l.put("apply", int64_t{o.apply}).put("mask", int64_t{o.mask});
  });
  add<update_marker_t>(t, "update_marker_t", [](const update_marker_t& o, dump_line_t& l) {
    l.put("apply", int64_t{o.apply}).put("mask", int64_t{o.mask});
  });
  add<reset_marker_t>(t, "reset_marker_t", [](const reset_marker_t& o, dump_line_t& l) {
    l.put("apply", int64_t{o.apply}).put("mask", int64_t{o.mask});
    put_units(l, "units", o.units);
  });
  // The object handle is not printed; the unit alone identifies the line.
  add<hide_marker_t>(t, "hide_marker_t",
                     [](const hide_marker_t& o, dump_line_t& l) { l.put("unit", int64_t{o.unit}); });
  add<update_detect_so>(t, "update_detect_so",
                        [](const update_detect_so& o, dump_line_t& l) { l.put("mask", int64_t{o.mask}); });
  add<footer_t>(t, "footer_t", [](const footer_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("text", o.text);
  });
  add<footer_so>(t, "footer_so", [](const footer_so& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("text", o.text);
  });
  add<actor_condition_t>(t, "actor_condition_t", [](const actor_condition_t& o, dump_line_t& l) {
    // The aura pairs pick the overload that prints kind:strength, as in auras=[2:0.5]. The
    // suborder below holds bare ids and prints them as a plain list.
    l.put("unit", int64_t{o.unit}).put("conditions", o.conditions).put("auras", o.auras);
  });
  add<actor_condition_so>(t, "actor_condition_so", [](const actor_condition_so& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("flag", int64_t{o.flag}).put("conditions", o.conditions);
    l.put("auras", o.auras);
  });
  add<change_aura_t>(t, "change_aura_t", [](const change_aura_t& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("aura", int64_t{o.aura.kind}).put("strength", double{o.aura.strength});
    l.put("on", int64_t{o.on});
  });
  add<change_aura_so>(t, "change_aura_so", [](const change_aura_so& o, dump_line_t& l) {
    l.put("unit", int64_t{o.unit}).put("aura", int64_t{o.aura.kind}).put("strength", double{o.aura.strength});
    l.put("on", int64_t{o.on});
  });
}

void add_discards(table_t& t) {
  // Here and in the kinds below the objects are counted, not described, since a dump has no text
  // for their content.
  add<discard_t>(t, "discard_t",
                 [](const discard_t& o, dump_line_t& l) { l.count("objects", o.objects.size()); });
  add<waited_discard_t>(t, "waited_discard_t", [](const waited_discard_t& o, dump_line_t& l) {
    l.count("objects", o.objects.size()).put("delay", o.delay);
  });
  add_timed<discard_object_t>(t, "discard_object_t", [](const discard_object_t<0>& o, dump_line_t& l) {
    // Prints 1 while the order still holds its object and 0 once the pointer is empty.
    l.put("held", int64_t{o.object != nullptr});
  });
  add_timed<discard_objects_t>(t, "discard_objects_t", [](const discard_objects_t<0>& o, dump_line_t& l) {
    l.count("objects", o.objects.size());
  });
  add<turnend_t>(t, "turnend_t", [](const turnend_t& o, dump_line_t& l) {
    l.put("flag", int64_t{o.flag}).put("reset_sign", int64_t{o.reset_sign});
  });
}

table_t& table() {
  // A function-local static is built on the first call, so a registration made while other globals
  // are still being set up already finds a complete table. New built-in kinds belong in one of the
  // add functions called here.
  static table_t kinds = [] {
    table_t t;
    add_gauges(t);
    add_actors(t);
    add_logs(t);
    add_markers(t);
    add_discards(t);
    return t;
  }();
  // Returned by non-const reference because register_order_dump writes into this same map.
  return kinds;
}

// Who a toppable order concerns and how it chains.
void put_common(const toppable_t& order, dump_line_t& line) {
  // Defaults are left out to keep lines short: a zero target, an empty target list, cleared flags
  // and layer 0 print nothing. Target 5 with sync set gives " @=5 sync". A single target and a
  // target list share the key "@", and both appear when both are set.
  if (order.target != 0) line.put("@", int64_t{order.target});
  if (!order.targets.empty()) line.put("@", order.targets);
  // Flags are bare words without a value, so they go to the text directly instead of through put.
  if (order.keep_last) line.text() += " keep";
  if (order.sync) line.text() += " sync";
  if (order.layer != 0) line.put("layer", int64_t{order.layer});
}

template <class T>
std::string describe(const T& object, const char* indent) {
  std::string out = indent;
  // typeid on a reference to a polymorphic object yields its dynamic type, so the lookup finds the
  // concrete kind and not the base. The match is exact: a class derived from a registered kind
  // needs an entry of its own.
  const auto found = table().find(std::type_index(typeid(object)));
  // The indent is already in the result, so an unknown suborder prints as two spaces and "?".
  if (found == table().end()) return out + "?";
  out += found->second.name;
  // The line keeps a reference to out, so the pieces land right after the name; out has to outlive
  // it.
  dump_line_t line(out);
  // Suborders skip this branch at compile time. For orders the cast gives null when the order is
  // not toppable, and then no shared fields are printed.
  if constexpr (std::is_same_v<T, order_t>) {
    if (const auto* toppable = dynamic_cast<const toppable_t*>(&object)) put_common(*toppable, line);
  }
  // Passes the address of the base part as an untyped pointer, the one the cast in add turns back
  // into the concrete kind.
  found->second.describe(&object, line);
  return out;
}

}  // namespace order_dump_local

void register_order_dump(std::type_index kind, std::string name, order_describer_t describe) {
  // Calling table() first builds the built-in entries, so a registration for one of those kinds
  // replaces its entry and is not overwritten later. Register a kind before dumping it, or it
  // prints as "?".
  table()[kind] = {std::move(name), std::move(describe)};
}

std::string dump_order(const order_t& order) { return describe(order, ""); }
std::string dump_suborder(const suborder_t& suborder) { return describe(suborder, "  "); }

std::string dump_orders(const order_list_t& orders) {
  std::string out;
  for (const auto& order : orders) {
    // A null entry still takes a line, so line numbers match positions in the list. An order line
    // gets its newline here, the last one too, and an empty list gives an empty string.
    out += order ? dump_order(*order) : std::string("null");
    out += '\n';
  }
  return out;
}

std::string dump_suborders(const std::vector<std::unique_ptr<suborder_t>>& suborders) {
  std::string out;
  for (const auto& suborder : suborders) {
    // Null entries are dropped without a line, unlike in dump_orders: a list of a suborder, null
    // and a suborder prints two lines, so line numbers need not match positions.
    if (!suborder) continue;
    out += dump_suborder(*suborder);
    out += '\n';
  }
  return out;
}

}  // namespace plovik::battle::act
