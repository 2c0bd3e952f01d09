/*
 * Saving walks the sections in a fixed order, re-encodes those whose bytes are stale and copies
 * the blocks into one root object. Loading runs in two phases: the whole document is first decoded
 * and checked into a staged_t, and only then is the game state reset and handed the blocks. The
 * checks decode into scratch objects that are thrown away; the live objects decode the same bytes
 * later, through the functions that install_section_decoders assigns. Saving also refreshes cached
 * bytes and present flags, so it writes to the section objects too.
 */
#include "data/game_document.h"

#include <memory>
#include <string>

#include "data/document_codec.h"
#include "data/log_line.h"

namespace plovik::data {

namespace {

using namespace codec;

// One enclosed section: its lazy object and its codec.
struct enclosed_t {
  const char* key;
  section_base_t& (*section)();
  // Encodes the runtime object into the saved bytes when they are stale.
  void (*refresh)();
  // Decodes a section root into a scratch object: false when damaged.
  bool (*check)(const pdlValue&);
  void (*install)();
};

// The codec functions are template arguments, so each instantiation yields plain static functions
// whose addresses fit the untyped enclosed_t entry. That lets vectors, maps and records share one
// table although their value types differ.
template <class T, lazy_t<T>& (*Section)(), void (*Encode)(pdlWriter&, const T&),
          bool (*Decode)(const pdlValue&, T&)>
struct codec_of {
  static section_base_t& section() { return Section(); }
  static void refresh() {
    lazy_t<T>& s = Section();
    if (s.present) return;
    // raw() hands out the value without decoding, so the decode has to come first.
    s.ensure_parsed();
    s.saved = encode_document(Encode, static_cast<const T&>(s.raw()));
    s.present = true;
  }
  static bool check(const pdlValue& root) {
    T scratch{};
    return Decode(root, scratch);
  }
  // A damaged block leaves the emptied value the lazy section handed in.
  static void decode(const pdlValue& root, T& value) {
    // Starting from a copy of the emptied value keeps its defaults for anything Decode leaves
    // unset, and a failed Decode spoils only the copy.
    T scratch = value;
    if (Decode(root, scratch)) value = std::move(scratch);
  }
  static void install() { Section().decoder = &decode; }
  static constexpr enclosed_t entry(const char* key) { return {key, &section, &refresh, &check, &install}; }
};

// The enclosed sections before "status", in the order they are written.
const enclosed_t kEnclosed[] = {
    codec_of<std::vector<int32_t>, ivalue_section, encode_ints, decode_ints>::entry("ivalue"),
    codec_of<std::vector<double>, fvalue_section, encode_reals, decode_reals>::entry("fvalue"),
    codec_of<std::vector<string_t>, svalue_section, encode_texts, decode_texts>::entry("svalue"),
    codec_of<level_state_t, player_section, encode_player, decode_player>::entry("pc"),
    codec_of<id_set_t, existing_players, encode_id_set, decode_id_set>::entry("exist"),
    codec_of<valet_map_t, valet_section, encode_valets, decode_valets>::entry("dvalet"),
    codec_of<std::vector<int32_t>, party_section, encode_ints, decode_party>::entry("pvalet"),
    codec_of<id_set_t, active_valets, encode_id_set, decode_id_set>::entry("avalet"),
    codec_of<id_map_t, capture_map, encode_id_map, decode_id_map>::entry("cvalet"),
    codec_of<id_map_t, youriki_values, encode_id_map, decode_id_map>::entry("vyriki"),
    codec_of<id_map_t, youriki_ranks, encode_id_map, decode_id_map>::entry("ryriki"),
    codec_of<drop_streams_t, drop_stream_section, encode_drop_streams, decode_drop_streams>::entry("rdrp"),
    codec_of<inventory_t, bag_section, encode_inventory, decode_inventory>::entry("items"),
    codec_of<inventory_t, storage_section, encode_inventory, decode_inventory>::entry("strage"),
    codec_of<inventory_t, delivery_section, encode_inventory, decode_delivery>::entry("delivery"),
    codec_of<shortcuts_t, shortcut_section, encode_shortcuts, decode_shortcuts>::entry("shortcut"),
    codec_of<id_set_t, kill_set, encode_id_set, decode_id_set>::entry("kill"),
    codec_of<id_map_t, best_experience, encode_id_map, decode_id_map>::entry("bexp"),
};
// Stands apart from the table: it is written after the optional status, dungeon and dung2, and
// result_bytes and take_result_bytes use it by itself.
const enclosed_t kResult =
    codec_of<battle_result_t, result_section, encode_result, decode_result>::entry("result");

// Decodes straight into the live object, so a failure may leave it half filled; values and entries
// are both cleared then, giving an empty status instead of a partial one.
void decode_status_lazily(const pdlValue& root, status_t& status) {
  if (!decode_status(root, status)) {
    status.raw() = status_values_t{};
    status.entries().clear();
  }
}
// Takes over hp and passives alone; whatever else the entry holds stays as it was, and a failed
// decode changes nothing.
void decode_entry_lazily(const pdlValue& root, status_entry_t& entry) {
  status_entry_t scratch;
  if (decode_status_entry(root, scratch)) {
    entry.hp = scratch.hp;
    entry.passives = std::move(scratch.passives);
  }
}
void decode_dungeon_lazily(const pdlValue& root, dungeon_values_t& values) {
  dungeon_values_t scratch = values;
  if (decode_dungeon(root, scratch)) values = std::move(scratch);
}

void write_enclosed(pdlWriter& root, const enclosed_t& e) {
  // Must precede the put_binary below, since saved may be out of date or empty until the section
  // is refreshed.
  e.refresh();
  root.put_string(e.key);
  root.put_binary(e.section().saved);
}

// ---- Reading ----

// Why a document is refused, for the log.
struct refusal_t {
  std::string reason;
  // True means refused: an empty reason is the sign of acceptance, so every failing path has to
  // set one.
  explicit operator bool() const { return !reason.empty(); }
};

// The bytes of a binary member; refused when the member has another kind.
bool member_block(const pdlValue& root, const char* key, bool required, pdl_binary_t& block, refusal_t& why) {
  // Cleared first so that an absent optional member yields true with an empty block, which callers
  // tell from a real one by its size.
  block = {};
  const pdlValue* member = root.find(key);
  if (!member) {
    if (required) why.reason = std::string("missing section \"") + key + "\"";
    return !required;
  }
  block = pdl_get_binary(*member);
  if (!block.ok) {
    why.reason = std::string("section \"") + key + "\" is not a binary block";
    return false;
  }
  return true;
}

std::span<const uint8_t> span_of(const pdl_binary_t& block) { return {block.begin, block.size()}; }

// Returns false in every case, so a check can record the reason and fail in a single return
// statement.
bool damaged(const char* key, refusal_t& why) {
  why.reason = std::string("section \"") + key + "\" is damaged";
  return false;
}

// Everything the load installs once the whole document has been checked.
struct staged_t {
  floor_context_t context;
  // Blocks are kept encoded, paired with pointers to entries that live as long as the program.
  // They are used after the decoded root is gone, so they must not depend on it, and the
  // document's bytes have to stay in place until the load has copied them.
  std::vector<std::pair<const enclosed_t*, pdl_binary_t>> sections;
  pdl_binary_t status, dungeon, battle;
  std::unique_ptr<dung2_t> dung2;
};

// Stops at the first refusal, so after false the staged object is only partly filled and must be
// discarded.
bool stage(const pdlValue& root, staged_t& out, refusal_t& why) {
  const pdlValue* inf = root.find("inf");
  if (!inf || !inf->is_array()) {
    why.reason = "missing section \"inf\"";
    return false;
  }
  decode_floor_context(*inf, out.context);

  auto enclosed = [&](const enclosed_t& e) {
    pdl_binary_t block;
    // Required, because the writer puts out these sections unconditionally.
    if (!member_block(root, e.key, true, block, why)) return false;
    if (!e.check(decode_document(span_of(block)))) return damaged(e.key, why);
    out.sections.emplace_back(&e, block);
    return true;
  };
  for (const enclosed_t& e : kEnclosed)
    if (!enclosed(e)) return false;
  if (!enclosed(kResult)) return false;

  // The writer omits status, dungeon, dung2 and battle when there is nothing to store, so their
  // absence is accepted.
  if (!member_block(root, "status", false, out.status, why)) return false;
  // A zero-length block skips the check, and read_game_data likewise creates no object for it.
  if (out.status.size() != 0) {
    status_t scratch;
    // Entries have a lazy decoder of their own, so they get a separate check; the || runs it only
    // once scratch has been filled.
    if (!decode_status(decode_document(span_of(out.status)), scratch) || !check_status_entries(scratch))
      return damaged("status", why);
  }
  if (!member_block(root, "dungeon", false, out.dungeon, why)) return false;
  if (out.dungeon.size() != 0) {
    dungeon_values_t scratch;
    if (!decode_dungeon(decode_document(span_of(out.dungeon)), scratch)) return damaged("dungeon", why);
  }
  // Has no enclosed block and no lazy form: it is decoded in full here and the finished object is
  // moved into the state on load.
  if (const pdlValue* dung2 = root.find("dung2")) {
    if (!dung2->is_array()) return damaged("dung2", why);
    out.dung2 = std::make_unique<dung2_t>();
    if (!decode_dung2(*dung2, *out.dung2)) return damaged("dung2", why);
  }
  // Only the member's kind is checked; the battle bytes are passed on undecoded.
  return member_block(root, "battle", false, out.battle, why);
}

}  // namespace

// Must run before a loaded section is first accessed: a lazy_t without a decoder falls to its
// emptied value and counts as parsed, so installing one later would not bring the saved value
// back. Repeated calls store the same pointers.
void install_section_decoders() {
  for (const enclosed_t& e : kEnclosed) e.install();
  kResult.install();
  status_t::decoder = &decode_status_lazily;
  status_t::entry_decoder = &decode_entry_lazily;
  dungeon_t::decoder = &decode_dungeon_lazily;
}

bool write_game_data(pdlWriter& writer) {
  install_section_decoders();
  auto root = writer.open_object();
  {
    auto inf = root.open_keyed_array("inf");
    encode_floor_context(inf, floor_context());
  }
  for (const enclosed_t& e : kEnclosed) write_enclosed(root, e);

  if (status_t* status = status_object()) {
    // A changed valet entry makes the whole section stale.
    bool stale = !status->bytes.present;
    // The entries carry present flags of their own; going by the section's flag alone would write
    // the old bytes and lose an entry's change.
    for (const auto& [id, entry] : status->entries()) stale |= !entry.bytes.present;
    if (stale) {
      pdlWriter section(pdlWriter::array_root);
      encode_status(section, *status);
      status->bytes.saved = section.finish();
      status->bytes.present = true;
    }
    root.put_string("status");
    root.put_binary(status->bytes.saved);
  }
  if (dungeon_t* dungeon = dungeon_object()) {
    // Like status, encoded only when stale; otherwise the bytes go out as they are.
    if (!dungeon->bytes.present) {
      dungeon->bytes.saved = encode_document(encode_dungeon, dungeon->get());
      dungeon->bytes.present = true;
    }
    root.put_string("dungeon");
    root.put_binary(dungeon->bytes.saved);
  }
  // Has no cached bytes, so it is encoded anew on every save.
  if (const dung2_t* dung2 = dung2_object()) {
    auto a = root.open_keyed_array("dung2");
    encode_dung2(a, *dung2);
  }
  write_enclosed(root, kResult);

  if (const auto store = game_state_hooks().store_battle) {
    pdlWriter battle;
    // The battle goes into a writer of its own and its key is put only after success, so a store
    // that returns false leaves no trace in the document and the save carries on.
    if (store(battle)) {
      const std::vector<uint8_t> bytes = battle.finish();
      root.put_string("battle");
      root.put_binary(bytes);
    }
  }
  return true;
}

// The reference is to the section's live buffer; a later load, reset or refresh changes its
// contents, so copy it to keep it.
const std::vector<uint8_t>& result_bytes() {
  install_section_decoders();
  kResult.refresh();
  return kResult.section().saved;
}

bool take_result_bytes(std::span<const uint8_t> bytes) {
  install_section_decoders();
  // Empty input is refused before any decode, and the check fills a scratch record, so refused
  // bytes never reach the section.
  if (bytes.empty() || !kResult.check(decode_document(bytes))) {
    log_line_t("data\\gameData", 1, false)
        << "result. the saved battle's result record is damaged; it is kept";
    return false;
  }
  kResult.section().load_bytes(bytes);
  return true;
}

std::vector<uint8_t> game_data_bytes() {
  pdlWriter writer;
  write_game_data(writer);
  return writer.finish();
}

namespace {

// Decodes and checks the whole document without touching the game state;
// the reason is logged on refusal.
bool stage_document(std::span<const uint8_t> bytes, staged_t& staged) {
  install_section_decoders();
  pdl_status_t status = pdl_status_t::ok;
  const pdlValue root = pdl_decode_range(bytes, false, &status);
  refusal_t why;
  if (status != pdl_status_t::ok) {
    why.reason = std::string("the document does not decode (") + pdl_status_text(status) + ")";
  } else if (!root.is_object()) {
    why.reason = "the document is not an object";
  } else {
    // The return value can be ignored because each false path in stage leaves a reason, and why is
    // tested below.
    stage(root, staged, why);
  }
  if (why) {
    log_line_t("data\\gameData", 1, false) << "load. " << why.reason << "; the game state is kept";
    return false;
  }
  return true;
}

}  // namespace

// Runs the full staging and drops the result, so it costs as much decoding as the first phase of a
// load.
bool check_game_data(std::span<const uint8_t> bytes) {
  staged_t staged;
  return stage_document(bytes, staged);
}

bool read_game_data(std::span<const uint8_t> bytes) {
  staged_t staged;
  if (!stage_document(bytes, staged)) return false;

  // Nothing is refused from here on. The reset must come before the blocks go in, as it empties
  // the sections and destroys the status, dungeon and dung2 objects; those the document lacks then
  // stay absent.
  reset_all();
  floor_context() = staged.context;
  // Copies the bytes and marks them unparsed, which also replaces the script integers reset_all
  // has just set.
  for (const auto& [e, block] : staged.sections) e->section().load_bytes(span_of(block));
  if (staged.status.size() != 0) {
    auto object = std::make_unique<status_t>();
    object->bytes.load_bytes(span_of(staged.status));
    set_status(std::move(object));
  }
  if (staged.dungeon.size() != 0) {
    auto object = std::make_unique<dungeon_t>();
    object->bytes.load_bytes(span_of(staged.dungeon));
    set_dungeon(std::move(object));
  }
  if (staged.dung2) set_dung2(std::move(staged.dung2));
  // An absent battle gives an empty range, which leaves the buffer empty.
  battle_bytes().assign(staged.battle.begin, staged.battle.end);
  return true;
}

}  // namespace plovik::data
