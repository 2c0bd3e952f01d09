/*
 * Stands in for the battle screen in tests: a call is written down as a name plus an argument
 * text, and nothing is drawn. Calls that return a command go through command(), which records
 * first and then makes a node that stays unfinished until finish_started() or finish_all()
 * completes it. Immediate calls go through note(), and dialogs through dialog(), which keeps their
 * completion for the same two methods. Callers push command nodes on the two queues, and advance()
 * drives both. Tests then read records directly or through names(), find(), calls() and
 * message_lines(). With presents_nothing set, calls are still recorded but no command nodes are
 * made.
 */
#include "support/battle_screen_double.h"

#include <sstream>
#include <type_traits>
#include <utility>

namespace test_support {

using namespace plovik::Interface;

namespace {

// Lets the generic part() tell a shared_ptr from a container at compile time, since a shared_ptr
// can't be walked with a range for.
template <class T>
struct is_shared : std::false_type {};
template <class T>
struct is_shared<std::shared_ptr<T>> : std::true_type {};
// The same test for weak_ptr, which needs a branch of its own because it has no conversion to
// bool.
template <class T>
struct is_weak : std::false_type {};
template <class T>
struct is_weak<std::weak_ptr<T>> : std::true_type {};

// Nothing inside the text is escaped, so a quote or comma in it appears as is. message_lines()
// relies on exactly one quote being added at each end.
void part(std::ostream& out, const std::string& text) { out << '"' << text << '"'; }
// Without this overload a bool would reach the generic template and print as 1 or 0.
void part(std::ostream& out, bool value) { out << (value ? "true" : "false"); }
void part(std::ostream& out, const cell_t& cell) { out << '(' << cell.x << ' ' << cell.y << ')'; }
void part(std::ostream& out, const area_t& area) {
  out << '(' << area.x0 << ' ' << area.y0 << ' ' << area.x1 << ' ' << area.y1 << ')';
}
// The braces keep a pair apart from a cell, which uses round brackets: first 3 and second 4 read
// {3 4}, while a cell reads (3 4).
void part(std::ostream& out, const aura_request_t& aura) {
  out << '{' << aura.first << ' ' << aura.second << '}';
}
void part(std::ostream& out, const hp_gauge_t& gauge) {
  out << '{' << (gauge.flag ? "true" : "false") << ' ' << gauge.maximum << '}';
}
void part(std::ostream& out, const guide_key_t& key) {
  out << '{' << key.type << ' ' << key.mode << ' ' << key.value << '}';
}
void part(std::ostream& out, const world_point_t& point) {
  out << '(' << point.x << ' ' << point.y << ' ' << point.z << ')';
}
// The object is reduced to a fixed word, so the text shows that one was passed but can't tell two
// of them apart.
void part(std::ostream& out, const plovik::battle::system_t&) { out << "battle"; }
// None of the light's values reach the text, so tests can't compare them through records.
void part(std::ostream& out, const D3DLIGHT9&) { out << "light"; }
// Being a non-template, this overload wins over the generic one, which would print only "set" or
// "null". The fields are read at the time of the call, so later changes to the shared record don't
// show in the text.
void part(std::ostream& out, const std::shared_ptr<const unit_actor_init_t>& record) {
  if (!record) {
    out << "null";
    return;
  }
  out << "{id " << record->id << " model " << record->model << " kind " << record->kind << " at ";
  part(out, record->position);
  out << " facing " << record->direction << " size " << record->size << '}';
}

// Fallback for numbers, smart pointers and containers. Overloads for particular types must stay
// above it: the call for nested elements finds names in this unnamed namespace only if they are
// declared before the template. A string literal would also land here and be listed as character
// codes, "ab" as [97 98 0], so pass std::string.
template <class T>
void part(std::ostream& out, const T& value) {
  if constexpr (std::is_arithmetic_v<T>) {
    // The unary plus promotes char-sized integers to int, so an int8_t of 65 prints 65 and not A.
    // Floating values use the stream's default of six significant digits: 2.0 reads 2 and
    // 1234567.0 reads 1.23457e+06.
    out << +value;
  } else if constexpr (is_shared<T>::value) {
    // Only presence is printed. An address would differ from run to run and make the expected text
    // unstable.
    out << (value ? "set" : "null");
  } else if constexpr (is_weak<T>::value) {
    // This is the state at the moment of the call. An object that dies afterwards leaves "live" in
    // the record.
    out << (value.expired() ? "expired" : "live");
  } else {
    // Elements go back through part(), so lists of cells, auras or pointers get their own format.
    // An empty container gives [], and {2, 5} gives [2 5].
    out << '[';
    bool first = true;
    for (const auto& element : value) {
      if (!first) out << ' ';
      first = false;
      part(out, element);
    }
    out << ']';
  }
}

// Joins the arguments in call order with a comma and a space, while list elements are split by a
// space alone. For example, describe(7, true, list) with list {2, 5} gives "7, true, [2 5]". The
// fold runs left to right, so the first argument gets no separator.
template <class... Args>
std::string describe(const Args&... args) {
  std::ostringstream out;
  bool first = true;
  ((out << (first ? "" : ", "), part(out, args), first = false), ...);
  return out.str();
}

}  // namespace

// A command that runs until the test finishes it.
class battle_screen_double_t::command_node_t : public plovik::driver::node_t {
 public:
  // The record is held by index because records keeps growing while the command waits, which could
  // invalidate a pointer to an element. Entries must therefore not be removed while a command that
  // refers to them can still start or complete. The node also holds a plain reference to the
  // screen and must not be used after it is gone.
  command_node_t(battle_screen_double_t& screen, size_t record, completion_t work)
      : screen_(screen), record_(record), work_(std::move(work)) {}

  // The queue is known only once the node runs, since command() hands it to a caller who chooses
  // where to push it. Until then the record keeps its default queue value.
  void on_start() override { screen_.records[record_].queue = screen_.queue_of(*this); }

  // Called by finish_started() for nodes that have started. A second call on a finished node does
  // nothing.
  void complete() {
    if (is_finished()) return;
    // Set before the work runs, so work that inspects records already sees this command as
    // finished.
    screen_.records[record_].finished = true;
    // Moved to a local so that whatever the work captured is released when this method returns,
    // and not when the last owner drops the node. Several commands capture an object just to keep
    // it alive until this point.
    completion_t work = std::move(work_);
    if (work) work();
    // Comes after the work, so commands the work pushes are in place before this node reports its
    // end to the queue.
    end();
  }

 private:
  battle_screen_double_t& screen_;
  size_t record_;
  completion_t work_;
};

// Both queues are built on the same advancers_, which is why a single advance_all() moves them
// together.
battle_screen_double_t::battle_screen_double_t()
    : queue_a_(std::make_shared<plovik::driver::container_t>(advancers_, 0)),
      queue_b_(std::make_shared<plovik::driver::container_t>(advancers_, 1)) {}

battle_screen_double_t::~battle_screen_double_t() = default;

// Lists names in the order the calls were made, not the order commands ran. Immediate calls and
// dialogs are included, and repeated names stay repeated.
std::vector<std::string> battle_screen_double_t::names() const {
  std::vector<std::string> out;
  for (const record_t& record : records) out.push_back(record.name);
  return out;
}

// Returns the first call of that name, or null if there was none; use calls() to see later ones.
// The pointer leads into records, so read it before anything else is recorded.
const battle_screen_double_t::record_t* battle_screen_double_t::find(const std::string& name) const {
  for (const record_t& record : records)
    if (record.name == name) return &record;
  return nullptr;
}

// Runs one step of both queues with the input state marked as running. It lets pushed commands
// start but completes none of this class's commands.
void battle_screen_double_t::advance() {
  plovik::inputter::state_t state;
  state.running = true;
  advancers_.advance_all(state);
}

// Completes what is running now, one round only. Commands go first and dialogs second, so a dialog
// opened by a command's work is closed in this same call, while a dialog opened by another
// dialog's completion waits for the next call.
void battle_screen_double_t::finish_started() {
  // A snapshot is needed because completing a node can run work that creates commands and so grows
  // commands_ during the walk. The strong pointers also keep each node alive until its turn.
  std::vector<std::shared_ptr<command_node_t>> started;
  // commands_ holds weak pointers and is not pruned here, so nodes already dropped fail to lock
  // and are skipped. Nodes that were never started are left alone.
  for (const auto& weak : commands_)
    if (auto node = weak.lock(); node && node->is_started() && !node->is_finished()) started.push_back(node);
  for (const auto& node : started) node->complete();
  // Taken out before any completion runs, so a completion can open a new dialog without changing
  // the list being walked. The local list still owns the handles, so they expire only when this
  // method returns.
  auto dialogs = std::move(dialogs_);
  // A moved-from container has an unspecified state, so it is emptied explicitly before new
  // dialogs can be added.
  dialogs_.clear();
  for (auto& [handle, done] : dialogs)
    if (done) done();
}

// Repeats advance and finish until both queues are idle and no dialog is open. A completion that
// queues another command each time would keep this from returning.
void battle_screen_double_t::finish_all() {
  // Each round may start commands pushed after the finished ones.
  for (;;) {
    // Advancing comes before the idle check so that the queues can take in nodes ended in the
    // previous round and start what follows them.
    advance();
    const bool busy = queue_a_->has_running() || queue_b_->has_running() || !dialogs_.empty();
    if (!busy) return;
    finish_started();
  }
}

// Null under presents_nothing, so the caller's handling of a screen without queues can be tested.
// The queues themselves still exist, and tail_a() and tail_b() use them regardless of the flag.
std::shared_ptr<plovik::driver::container_t> battle_screen_double_t::driver_a() {
  return presents_nothing ? nullptr : queue_a_;
}
std::shared_ptr<plovik::driver::container_t> battle_screen_double_t::driver_b() {
  return presents_nothing ? nullptr : queue_b_;
}
interface_t::command_t battle_screen_double_t::tail_a() { return queue_a_->join_all(); }
interface_t::command_t battle_screen_double_t::tail_b() { return queue_b_->join_all(); }

// Finds the queue by comparing the node's runner with that of each container. It gives 'a', 'b',
// or 0 for a node run by something else.
char battle_screen_double_t::queue_of(const plovik::driver::node_t& node) const {
  const auto runner = node.runner.lock();
  if (runner == queue_a_->runner()) return 'a';
  if (runner == queue_b_->runner()) return 'b';
  return 0;
}

// Common path of the calls that return a command. It does not queue the node: the caller must push
// or keep it, as commands_ holds only a weak pointer. A node that is dropped stays in records but
// its work never runs.
interface_t::command_t battle_screen_double_t::command(const char* name, std::string arguments,
                                                       completion_t work) {
  records.push_back({name, std::move(arguments)});
  // The call is already recorded here, but the work is discarded without running, along with
  // anything it captured.
  if (presents_nothing) return {};
  // The new entry is the last one, so its index is size minus one. With three calls recorded
  // before, this command gets index 3.
  auto node = std::make_shared<command_node_t>(*this, records.size() - 1, std::move(work));
  commands_.push_back(node);
  return node;
}

// Unlike command(), this also pushes the result, and always on queue a.
interface_t::weak_node_t battle_screen_double_t::queue_command(const char* name, completion_t work) {
  return plovik::driver::push(queue_a_, command(name, std::string(), std::move(work)));
}

// Recorded as an immediate call, so its record counts as finished while the dialog is still open.
// The screen owns the handle and the caller gets a weak one, which stays live until
// finish_started() has run the completion. This holds under presents_nothing too.
std::weak_ptr<void> battle_screen_double_t::dialog(const char* name, std::string arguments,
                                                   completion_t done) {
  note(name, std::move(arguments));
  auto handle = std::make_shared<int>(0);
  dialogs_.emplace_back(handle, std::move(done));
  return handle;
}

// For calls that take effect at once: no node is made, the queue stays 0 and the record is
// finished from the start.
void battle_screen_double_t::note(const char* name, std::string arguments) {
  records.push_back({name, std::move(arguments), 0, true});
}

interface_t::weak_node_t battle_screen_double_t::first_queue_command(completion_t function) {
  return queue_command("first_queue_command", std::move(function));
}

// The seconds are only written down. The command ends when the test completes it, however short or
// long the wait.
interface_t::command_t battle_screen_double_t::wait_time(double seconds) {
  return command("wait_time", describe(seconds), {});
}

// The watched object doesn't end this command when it expires; only the test does. The text shows
// whether it was live when the call was made.
interface_t::command_t battle_screen_double_t::wait_watch(std::weak_ptr<void> watched) {
  return command("wait_watch", describe(watched), {});
}

interface_t::command_t battle_screen_double_t::find_actor_node(unit_id_t unit) {
  return command("find_actor_node", describe(unit), {});
}

// A set is walked in ascending order, so units added as 9, 2, 5 read [2 5 9]. The overloads share
// one record name and differ in their text: this one gives a single list, the others two separate
// ids first.
interface_t::command_t battle_screen_double_t::find_actors_node(const std::set<unit_id_t>& units) {
  return command("find_actors_node", describe(units), {});
}

// The subjects keep the caller's order and any duplicates: a 1, b 2 and subjects {5, 3, 5} read
// "1, 2, [5 3 5]".
interface_t::command_t battle_screen_double_t::find_actors_node(unit_id_t a, unit_id_t b,
                                                                const std::vector<unit_id_t>& subjects) {
  return command("find_actors_node", describe(a, b, subjects), {});
}

interface_t::command_t battle_screen_double_t::find_actors_node(unit_id_t a, unit_id_t b) {
  return command("find_actors_node", describe(a, b), {});
}

interface_t::command_t battle_screen_double_t::find_actor_node_b(unit_id_t unit) {
  return command("find_actor_node_b", describe(unit), {});
}

interface_t::command_t battle_screen_double_t::find_actors_node_b(const std::set<unit_id_t>& units) {
  return command("find_actors_node_b", describe(units), {});
}

interface_t::command_t battle_screen_double_t::wait_odd(std::weak_ptr<void> watched) {
  return command("wait_odd", describe(watched), {});
}

interface_t::command_t battle_screen_double_t::wait_adv() { return command("wait_adv", std::string(), {}); }

// The function is copied into a command on queue a. The result is a strong pointer to that node,
// or null if there is no live node to lock.
std::shared_ptr<void> battle_screen_double_t::wait_drive(const completion_t& function) {
  return queue_command("wait_drive", function).lock();
}

interface_t::command_t battle_screen_double_t::callback(completion_t function) {
  return command("callback", std::string(), std::move(function));
}

// The empty lambda is there for its capture: it keeps the object alive until the command completes
// or is dropped. Under presents_nothing the capture goes at once.
interface_t::command_t battle_screen_double_t::callback(std::shared_ptr<void> held) {
  return command("callback", describe(held), [held] {});
}

interface_t::command_t battle_screen_double_t::named_callback(const std::string& name,
                                                              completion_t function) {
  return command("named_callback", describe(name), std::move(function));
}

interface_t::command_t battle_screen_double_t::turn_start() {
  return command("turn_start", std::string(), {});
}

interface_t::command_t battle_screen_double_t::cell_command(cell_t cell) {
  return command("cell_command", describe(cell), {});
}

interface_t::command_t battle_screen_double_t::clear_pending() {
  return command("clear_pending", std::string(), {});
}

interface_t::command_t battle_screen_double_t::set_scope_actor(unit_id_t unit) {
  return command("set_scope_actor", describe(unit), {});
}

interface_t::command_t battle_screen_double_t::follow_actor(unit_id_t unit) {
  return command("follow_actor", describe(unit), {});
}

interface_t::command_t battle_screen_double_t::clear_busy_times() {
  return command("clear_busy_times", std::string(), {});
}

// Holds the object by capture in the same way as callback(), so its lifetime can stand for the
// length of the block.
interface_t::command_t battle_screen_double_t::block_skip(std::shared_ptr<void> object) {
  return command("block_skip", describe(object), [object] {});
}

void battle_screen_double_t::reset_pacing(double interval) { note("reset_pacing", describe(interval)); }

// The record's fields appear in the text, as in "{id 7 model 2 kind 1 at (3 4) ...". A null record
// reads "null".
interface_t::command_t battle_screen_double_t::make_actor(std::shared_ptr<const unit_actor_init_t> record) {
  return command("make_actor", describe(record), {});
}

void battle_screen_double_t::preload_figure(int32_t race) { note("preload_figure", describe(race)); }

// The handle is shown as live or expired and is not kept. A typical text is "7, live, true, false,
// 3".
interface_t::command_t battle_screen_double_t::show_actor(unit_id_t id, std::weak_ptr<void> handle,
                                                          bool at_once, bool next_at_once,
                                                          int32_t order_key) {
  return command("show_actor", describe(id, handle, at_once, next_at_once, order_key), {});
}

interface_t::command_t battle_screen_double_t::hide_actor(unit_id_t id, std::weak_ptr<void> handle,
                                                          bool at_once, bool next_at_once,
                                                          int32_t order_key) {
  return command("hide_actor", describe(id, handle, at_once, next_at_once, order_key), {});
}

interface_t::command_t battle_screen_double_t::erase_actor(unit_id_t id) {
  return command("erase_actor", describe(id), {});
}

interface_t::command_t battle_screen_double_t::ignite_actor(unit_id_t id, bool ignited, bool flag) {
  return command("ignite_actor", describe(id, ignited, flag), {});
}

interface_t::command_t battle_screen_double_t::watch_from_actor(unit_id_t id, std::weak_ptr<void> object) {
  return command("watch_from_actor", describe(id, object), {});
}

// The answer is fixed, so code that waits for an actor to become idle goes straight on. The
// question itself is recorded.
bool battle_screen_double_t::is_actor_busy(unit_id_t id) {
  note("is_actor_busy", describe(id));
  return false;
}

// The object is described but not retained. keep_with_actor() is the call that holds one until its
// command completes.
void battle_screen_double_t::attach_to_actor(unit_id_t id, std::shared_ptr<void> object) {
  note("attach_to_actor", describe(id, object));
}

interface_t::command_t battle_screen_double_t::set_player_actor(unit_id_t id) {
  return command("set_player_actor", describe(id), {});
}

interface_t::command_t battle_screen_double_t::place_actor(unit_id_t id, cell_t cell) {
  return command("place_actor", describe(id, cell), {});
}

interface_t::command_t battle_screen_double_t::turn_actor(unit_id_t id, int32_t direction, bool tilt, bool snap) {
  return command("turn_actor", describe(id, direction, tilt, snap), {});
}

interface_t::command_t battle_screen_double_t::set_actor_height(unit_id_t id, float height) {
  return command("set_actor_height", describe(id, height), {});
}

interface_t::command_t battle_screen_double_t::subside(unit_id_t id, double rate) {
  return command("subside", describe(id, rate), {});
}

interface_t::command_t battle_screen_double_t::modify_actor(unit_id_t id, int32_t appearance, float scale,
                                                            bool mutant, int32_t value) {
  return command("modify_actor", describe(id, appearance, scale, mutant, value), {});
}

// Here keep is only described as set or null and is not captured, so this command doesn't extend
// its life.
interface_t::command_t battle_screen_double_t::motion(unit_id_t id, int32_t index, std::weak_ptr<void> watched,
                                                      std::shared_ptr<void> keep) {
  return command("motion", describe(id, index, watched, keep), {});
}

interface_t::command_t battle_screen_double_t::effect(int32_t singly_id, area_t source, unit_id_t unit,
                                                      area_t target) {
  return command("effect", describe(singly_id, source, unit, target), {});
}

// Only the number of responses is recorded, not their content.
interface_t::command_t battle_screen_double_t::voice(int32_t race, int32_t code, const response_map_t& responses) {
  return command("voice", describe(race, code, responses.size()), {});
}

interface_t::command_t battle_screen_double_t::speak_list(const std::vector<speech_line_t>& lines,
                                                          const response_map_t& responses) {
  return command("speak_list", describe(lines.size(), responses.size()), {});
}

// A null list counts as 0 lines and so reads the same as an empty one. Three lines without
// responses give "3, 0".
interface_t::command_t battle_screen_double_t::speak(std::shared_ptr<const std::vector<speech_line_t>> lines,
                                                     const response_map_t& responses) {
  return command("speak", describe(lines ? lines->size() : 0, responses.size()), {});
}

interface_t::command_t battle_screen_double_t::begin_hug(unit_id_t unit, unit_id_t partner, bool instant) {
  return command("begin_hug", describe(unit, partner, instant), {});
}

interface_t::command_t battle_screen_double_t::rehug(unit_id_t holder, unit_id_t held) {
  return command("rehug", describe(holder, held), {});
}

interface_t::command_t battle_screen_double_t::end_hug(unit_id_t id) {
  return command("end_hug", describe(id), {});
}

// Both lists keep the caller's order: unit 7 with ids {3, 5} and one aura of 1 and 2 reads "7, [3
// 5], [{1 2}]".
interface_t::command_t battle_screen_double_t::set_conditions(unit_id_t id, const std::vector<int32_t>& ids,
                                                              const std::vector<aura_request_t>& auras) {
  return command("set_conditions", describe(id, ids, auras), {});
}

interface_t::command_t battle_screen_double_t::change_aura(unit_id_t id, aura_request_t aura, bool on) {
  return command("change_aura", describe(id, aura, on), {});
}

interface_t::command_t battle_screen_double_t::footer_text(unit_id_t id, const std::string& text) {
  return command("footer_text", describe(id, text), {});
}

interface_t::command_t battle_screen_double_t::footer_update(unit_id_t id, const std::string& label,
                                                             bool pinch, double hp, double max_hp) {
  return command("footer_update", describe(id, label, pinch, hp, max_hp), {});
}

interface_t::command_t battle_screen_double_t::footer_gauge(unit_id_t id) {
  return command("footer_gauge", describe(id), {});
}

interface_t::command_t battle_screen_double_t::actor_status(unit_id_t id, const std::string& label,
                                                            bool pinch, double hp, double max_hp) {
  return command("actor_status", describe(id, label, pinch, hp, max_hp), {});
}

interface_t::command_t battle_screen_double_t::discard(const std::vector<std::shared_ptr<void>>& nodes) {
  return command("discard", describe(nodes), {});
}

// The vector is only read, although it arrives as an rvalue, so the caller's nodes are neither
// moved out nor released here.
interface_t::command_t battle_screen_double_t::discard(std::vector<std::shared_ptr<void>>&& nodes) {
  return command("discard", describe(nodes), {});
}

interface_t::command_t battle_screen_double_t::discard(std::vector<command_t>&& nodes) {
  return command("discard", describe(nodes), {});
}

interface_t::command_t battle_screen_double_t::pop_kotodama(int32_t id, area_t area) {
  return command("pop_kotodama", describe(id, area), {});
}

interface_t::command_t battle_screen_double_t::pop_youkon(int32_t amount, area_t area) {
  return command("pop_youkon", describe(amount, area), {});
}

// Changes the marks at once, even under presents_nothing, whereas marker() changes them only when
// its command completes.
void battle_screen_double_t::set_marked(const std::set<unit_id_t>& marked) {
  note("set_marked", describe(marked));
  keep_marked(marked);
}

interface_t::command_t battle_screen_double_t::marker(const std::set<unit_id_t>& ids) {
  // The ids are captured by value because the work runs after this call has returned, when the
  // caller's set may be gone. Until completion, or for good if the node is dropped, the marks stay
  // unchanged.
  return command("marker", describe(ids), [this, ids] { add_marked(ids); });
}

interface_t::command_t battle_screen_double_t::set_marker_visible(uint32_t reveal) {
  return command("set_marker_visible", describe(reveal), {});
}

interface_t::command_t battle_screen_double_t::update_marker() {
  return command("update_marker", std::string(), {});
}

void battle_screen_double_t::update_marker_now() { note("update_marker_now", std::string()); }

// Always null after recording the request, so callers under test must cope without a cockpit.
// radar() behaves the same way.
cockpit_t* battle_screen_double_t::cockpit() {
  note("cockpit", std::string());
  return nullptr;
}

interface_t::command_t battle_screen_double_t::set_pc_race(int32_t race) {
  return command("set_pc_race", describe(race), {});
}

// The gauge prints its flag and maximum in braces ahead of the current value: a set flag, maximum
// 100 and current 40 read "{true 100}, 40".
interface_t::command_t battle_screen_double_t::change_pc_hp(hp_gauge_t gauge, int32_t current) {
  return command("change_pc_hp", describe(gauge, current), {});
}

interface_t::command_t battle_screen_double_t::change_mp(int32_t value, int32_t maximum) {
  return command("change_mp", describe(value, maximum), {});
}

interface_t::command_t battle_screen_double_t::mp_flash(int32_t pip) {
  return command("mp_flash", describe(pip), {});
}

interface_t::command_t battle_screen_double_t::change_tp(int32_t value, int32_t maximum) {
  return command("change_tp", describe(value, maximum), {});
}

interface_t::command_t battle_screen_double_t::change_dp(int32_t value) {
  return command("change_dp", describe(value), {});
}

interface_t::command_t battle_screen_double_t::change_lv(int32_t level) {
  return command("change_lv", describe(level), {});
}

interface_t::command_t battle_screen_double_t::change_valet_hp(unit_id_t id, bool flag, int32_t hp,
                                                               int32_t max_hp) {
  return command("change_valet_hp", describe(id, flag, hp, max_hp), {});
}

interface_t::command_t battle_screen_double_t::set_valet_panel(unit_id_t id, int32_t valet, int32_t value) {
  return command("set_valet_panel", describe(id, valet, value), {});
}

// The record is noted as set or null and isn't stored, so it lives only as long as the caller's
// own references.
void battle_screen_double_t::add_valet_cockpit(const std::shared_ptr<valet_cockpit_t>& record) {
  note("add_valet_cockpit", describe(record));
}

void battle_screen_double_t::update_valet() { note("update_valet", std::string()); }

interface_t::command_t battle_screen_double_t::change_valet_turn(unit_id_t valet, int32_t value,
                                                                 int32_t maximum) {
  return command("change_valet_turn", describe(valet, value, maximum), {});
}

void battle_screen_double_t::show_alert(bool shown) { note("show_alert", describe(shown)); }

interface_t::command_t battle_screen_double_t::show_loss(bool shown, bool flag) {
  return command("show_loss", describe(shown, flag), {});
}

radar_widget_t* battle_screen_double_t::radar() {
  note("radar", std::string());
  return nullptr;
}

interface_t::command_t battle_screen_double_t::log(const std::string& text) {
  return command("log", describe(text), {});
}

interface_t::command_t battle_screen_double_t::log_unless(const std::string& text) {
  return command("log_unless", describe(text), {});
}

interface_t::command_t battle_screen_double_t::play_se(const std::string& name, float volume) {
  return command("play_se", describe(name, volume), {});
}

interface_t::command_t battle_screen_double_t::floor_caption(const std::string& text,
                                                             std::shared_ptr<void> token, int32_t value) {
  return command("floor_caption", describe(text, token, value), {});
}

interface_t::command_t battle_screen_double_t::floor_warning(int32_t stage, bool quiet) {
  return command("floor_warning", describe(stage, quiet), {});
}

// The text returned is empty for every key, so tests check which key and id were asked for and not
// the wording.
std::string battle_screen_double_t::guide_text(guide_key_t key, int32_t id) {
  note("guide_text", describe(key, id));
  return {};
}

// The system appears as the fixed word "battle", followed by the quoted text.
std::weak_ptr<void> battle_screen_double_t::open_notice(plovik::battle::system_t& system,
                                                        const std::string& text, completion_t done) {
  return dialog("open_notice", describe(system, text), std::move(done));
}

std::weak_ptr<void> battle_screen_double_t::open_stable_log(int32_t offset, completion_t done) {
  return dialog("open_stable_log", describe(offset), std::move(done));
}

std::weak_ptr<void> battle_screen_double_t::open_manual(completion_t done) {
  return dialog("open_manual", std::string(), std::move(done));
}

// Returns a new, non-null object owned by the caller alone. As the double keeps no reference, a
// test can follow through a weak pointer when the code under test lets the arrow go.
std::shared_ptr<void> battle_screen_double_t::arrow(cell_t start, cell_t end,
                                                    const std::vector<float>& values) {
  note("arrow", describe(start, end, values));
  return std::make_shared<int>(0);
}

std::shared_ptr<void> battle_screen_double_t::arrow_between(world_point_t from, world_point_t to,
                                                            const std::vector<float>& values) {
  note("arrow_between", describe(from, to, values));
  return std::make_shared<int>(0);
}

interface_t::command_t battle_screen_double_t::remove_valet_panel(int32_t valet) {
  return command("remove_valet_panel", describe(valet), {});
}

interface_t::command_t battle_screen_double_t::look_at(world_point_t point, float rate) {
  return command("look_at", describe(point, rate), {});
}

interface_t::command_t battle_screen_double_t::look_at_cell(cell_t cell, float height, float rate) {
  return command("look_at_cell", describe(cell, height, rate), {});
}

interface_t::command_t battle_screen_double_t::look_at_area(area_t area, float height, float rate) {
  return command("look_at_area", describe(area, height, rate), {});
}

interface_t::command_t battle_screen_double_t::look_at_area(area_t area, float height) {
  return command("look_at_area", describe(area, height), {});
}

interface_t::command_t battle_screen_double_t::look_at_point(float x, float y, float height) {
  return command("look_at_point", describe(x, y, height), {});
}

interface_t::command_t battle_screen_double_t::camera_view(float yaw, float pitch, float distance, float rate) {
  return command("camera_view", describe(yaw, pitch, distance, rate), {});
}

interface_t::command_t battle_screen_double_t::camera_lens(float fov, float second, float rate) {
  return command("camera_lens", describe(fov, second, rate), {});
}

interface_t::command_t battle_screen_double_t::shake(float amplitude, double seconds) {
  return command("shake", describe(amplitude, seconds), {});
}

// The owner is shown as set or null and not held. The light itself prints as a fixed word, so
// calls differ only in owner, rise and fall.
interface_t::command_t battle_screen_double_t::light(std::shared_ptr<void> owner, const D3DLIGHT9& record,
                                                     double rise, double fall) {
  return command("light", describe(owner, record, rise, fall), {});
}

// Only the fields passed to describe() reach the text, in this order. Adding or moving one changes
// the text that tests compare.
void battle_screen_double_t::setup_cockpit(const cockpit_setup_t& setup) {
  note("setup_cockpit",
       describe(setup.race, setup.level, setup.figures, setup.maxima, setup.floor_number, setup.floor_tail));
}

// ---- act D ----

interface_t::command_t battle_screen_double_t::keep_with_actor(unit_id_t id, std::shared_ptr<void> object) {
  // The capture keeps the object alive until this command completes, which attach_to_actor() does
  // not do.
  return command("keep_with_actor", describe(id, object), [object] {});
}

interface_t::command_t battle_screen_double_t::dead(unit_id_t unit, bool at_once) {
  return command("dead", describe(unit, at_once), {});
}

interface_t::command_t battle_screen_double_t::marker_blind(bool on) {
  return command("marker_blind", describe(on), {});
}

// Shares its record name with the one-argument overload, so calls("footer_gauge") returns both;
// this form has four values in its text.
interface_t::command_t battle_screen_double_t::footer_gauge(unit_id_t id, int32_t mode, double value,
                                                            double maximum) {
  return command("footer_gauge", describe(id, mode, value, maximum), {});
}

interface_t::command_t battle_screen_double_t::effect_on_actor(int32_t singly_id, unit_id_t unit) {
  return command("effect_on_actor", describe(singly_id, unit), {});
}

// Reads units and targets through byte strides, so they can be packed arrays or fields inside
// larger structs. Each non-null pointer must have count readable, properly aligned elements at its
// stride. A count of 0 reads nothing and gives [].
interface_t::command_t battle_screen_double_t::effect(int32_t singly_id, area_t source,
                                                      const unit_id_t* units, size_t count,
                                                      size_t unit_stride, const area_t* targets,
                                                      size_t target_stride) {
  std::ostringstream spots;
  spots << '[';
  for (size_t i = 0; i < count; ++i) {
    // Null units name unit 0.
    const char* unit = units ? reinterpret_cast<const char*>(units) + i * unit_stride : nullptr;
    spots << (i ? " " : "") << (unit ? *reinterpret_cast<const unit_id_t*>(unit) : 0u);
    // Without targets the list holds units only, as in [7 9].
    if (targets) {
      const char* target = reinterpret_cast<const char*>(targets) + i * target_stride;
      spots << ' ';
      part(spots, *reinterpret_cast<const area_t*>(target));
    }
  }
  spots << ']';
  // With id 5, source (0 0 1 1), units 7 and 9 and a target for each, the text is "5, (0 0 1 1),
  // [7 (1 2 3 4) 9 (5 6 7 8)]".
  return command("effect", describe(singly_id, source) + ", " + spots.str(), {});
}

// ---- act A ----

interface_t::command_t battle_screen_double_t::run(unit_id_t id, cell_t target, double seconds) {
  return command("run", describe(id, target, seconds), {});
}

// The token is held until the command completes. The warp is only described, so its lifetime stays
// with the caller.
interface_t::command_t battle_screen_double_t::lend_token(unit_id_t unit, std::shared_ptr<warp_t> warp,
                                                          std::shared_ptr<int> token) {
  return command("lend_token", describe(unit, warp, token), [token] {});
}

// A length set for the unit wins over one set for the motion name and applies to every motion of
// that unit. If neither is set the result is 0.0, so code that times itself by this length sees no
// duration.
double battle_screen_double_t::motion_length(unit_id_t id, const std::string& name) {
  note("motion_length", describe(id, name));
  if (const auto found = motion_lengths.find(id); found != motion_lengths.end()) return found->second;
  const auto named = motion_lengths_by_name.find(name);
  return named != motion_lengths_by_name.end() ? named->second : 0.0;
}


// Both step() overloads record eight values under one name. The fifth tells them apart: "set" or
// "null" for the warp here, a number for the distance in the other.
interface_t::command_t battle_screen_double_t::step(unit_id_t id, cell_t cell, int32_t direction, float hop,
                                                    std::shared_ptr<warp_t> warp, float distance,
                                                    double out_seconds, double hold_seconds) {
  return command("step", describe(id, cell, direction, hop, warp, distance, out_seconds, hold_seconds), {});
}

interface_t::command_t battle_screen_double_t::step(unit_id_t id, cell_t cell, int32_t direction, float hop,
                                                    float distance, double out_seconds, double hold_seconds,
                                                    double back_seconds) {
  return command("step",
                 describe(id, cell, direction, hop, distance, out_seconds, hold_seconds, back_seconds), {});
}

interface_t::command_t battle_screen_double_t::move2(unit_id_t id, cell_t target, int32_t end_direction,
                                                     bool smoke, double seconds) {
  return command("move2", describe(id, target, end_direction, smoke, seconds), {});
}

// The turn point has no part() overload, so its x and y are passed as two separate values and
// appear without brackets.
interface_t::command_t battle_screen_double_t::recipro(unit_id_t id, cell_t home, float_point_t turn,
                                                       double out_seconds, double hold_seconds,
                                                       double back_seconds) {
  return command("recipro", describe(id, home, turn.x, turn.y, out_seconds, hold_seconds, back_seconds), {});
}

interface_t::command_t battle_screen_double_t::time_alpha(unit_id_t id, double level, double end_time,
                                                          double rise_time, double fall_time) {
  return command("time_alpha", describe(id, level, end_time, rise_time, fall_time), {});
}

interface_t::command_t battle_screen_double_t::scale_actor(unit_id_t id, float target, double seconds) {
  return command("scale_actor", describe(id, target, seconds), {});
}

// The capture holds keep until the command completes; the seconds are recorded but not waited for.
interface_t::command_t battle_screen_double_t::play_damage(unit_id_t id, std::shared_ptr<void> keep,
                                                           double seconds) {
  return command("play_damage", describe(id, keep, seconds), [keep] {});
}

interface_t::command_t battle_screen_double_t::unlock_motion(unit_id_t id) {
  return command("unlock_motion", describe(id), {});
}

interface_t::command_t battle_screen_double_t::launch(unit_id_t id) {
  return command("launch", describe(id), {});
}

// Looks up by unit alone and ignores the motion name. Unlike motion_length(), it leaves no record,
// so these queries don't show in names(). A unit without an entry gets a default-constructed
// result.
motion_info_t battle_screen_double_t::motion_info(unit_id_t id, const std::string&) {
  const auto found = motion_infos.find(id);
  return found != motion_infos.end() ? found->second : motion_info_t{};
}


namespace {

// Needed because describe() can't print raw pointers. Each pointer is dereferenced unchecked, so
// none may be null. Two points read [(1 2) (3 4)], and an empty list reads [].
void point_list(std::ostream& out, const std::vector<const float_point_t*>& points) {
  out << '[';
  for (size_t i = 0; i < points.size(); ++i)
    out << (i ? " " : "") << '(' << points[i]->x << ' ' << points[i]->y << ')';
  out << ']';
}

}  // namespace

// The two point lists are formatted apart and joined with the same separator that describe() uses,
// so the text looks like one argument list: "12, (0 0 1 1), 3, [(1 2)], [], [(4 5)]".
interface_t::command_t battle_screen_double_t::effect_between(int32_t effect_id, area_t user, int32_t facing,
                                                              const std::vector<const float_point_t*>& first,
                                                              const std::vector<const float_point_t*>& second,
                                                              const std::vector<cell_t>& cells) {
  std::ostringstream lists;
  point_list(lists, first);
  lists << ", ";
  point_list(lists, second);
  return command("effect_between",
                 describe(effect_id, user, facing) + ", " + lists.str() + ", " + describe(cells), {});
}

// The user area and target point are recorded but don't affect the answer, which depends on the
// effect id alone. An id without an entry gives four zeros.
std::array<double, 4> battle_screen_double_t::effect_timing(int32_t effect_id, area_t user,
                                                            float_point_t target) {
  std::ostringstream point;
  point << '(' << target.x << ' ' << target.y << ')';
  note("effect_timing", describe(effect_id, user) + ", " + point.str());
  const auto found = effect_timings.find(effect_id);
  return found != effect_timings.end() ? found->second : std::array<double, 4>{};
}

// ---- console ----

std::vector<std::string> battle_screen_double_t::message_lines() const {
  std::vector<std::string> lines;
  for (const record_t& r : records) {
    // The argument is the quoted text.
    if (r.name == "log" && r.arguments.size() >= 2)
      lines.push_back(r.arguments.substr(1, r.arguments.size() - 2));
  }
  return lines;
}

// Gives one argument text per call, in call order with repeats kept. Overloads recorded under the
// same name are mixed, and an unknown name gives an empty list.
std::vector<std::string> battle_screen_double_t::calls(const std::string& name) const {
  std::vector<std::string> out;
  for (const auto& r : records)
    if (r.name == name) out.push_back(r.arguments);
  return out;
}

// ---- act C ----

interface_t::command_t battle_screen_double_t::rebind_gauge(unit_id_t unit, int32_t level) {
  return command("rebind_gauge", describe(unit, level), {});
}

interface_t::command_t battle_screen_double_t::change_linked_turn(unit_id_t unit, int32_t turn,
                                                                  int32_t turns) {
  return command("change_linked_turn", describe(unit, turn, turns), {});
}

interface_t::command_t battle_screen_double_t::scope(int32_t key, std::weak_ptr<void> target,
                                                     bool immediate) {
  return command("scope", describe(key, target, immediate), {});
}

interface_t::command_t battle_screen_double_t::pop_hp(area_t area, unit_id_t unit, double value,
                                                      bool zero_is_loss) {
  return command("pop_hp", describe(area, unit, value, zero_is_loss), {});
}

interface_t::command_t battle_screen_double_t::pop_levelup(area_t area, unit_id_t unit, bool with_sound) {
  return command("pop_levelup", describe(area, unit, with_sound), {});
}

interface_t::command_t battle_screen_double_t::pop_result(area_t area, unit_id_t unit) {
  return command("pop_result", describe(area, unit), {});
}

interface_t::command_t battle_screen_double_t::fly(unit_id_t id, cell_t target, double seconds) {
  return command("fly", describe(id, target, seconds), {});
}

interface_t::command_t battle_screen_double_t::toss(unit_id_t id, float height, double seconds, double span) {
  return command("toss", describe(id, height, seconds, span), {});
}

// The watched object is reported as live or expired at the time of the call and has no say in when
// the command ends.
interface_t::command_t battle_screen_double_t::hiscale(unit_id_t id, std::weak_ptr<void> watched,
                                                       float reference_height, float scale) {
  return command("hiscale", describe(id, watched, reference_height, scale), {});
}


interface_t::command_t battle_screen_double_t::play_bomb_remove(unit_id_t unit, int32_t strength) {
  return command("play_bomb_remove", describe(unit, strength), {});
}

interface_t::command_t battle_screen_double_t::touch_radar(std::vector<int32_t> cells) {
  return command("touch_radar", describe(cells), {});
}

// Only records the ids; the marks kept through set_marked() and marker() are not changed by this
// command.
interface_t::command_t battle_screen_double_t::reset_markers(const std::set<unit_id_t>& ids) {
  return command("reset_markers", describe(ids), {});
}

interface_t::command_t battle_screen_double_t::hide_marker(unit_id_t id, std::weak_ptr<void> object) {
  return command("hide_marker", describe(id, object), {});
}

// The skip flag is shown as set or null according to the pointer, not the bool behind it. The
// command is recorded and completes the same way whatever the flag says.
interface_t::command_t battle_screen_double_t::log_unless(const std::string& text, std::weak_ptr<void> owner,
                                                          std::shared_ptr<bool> skip) {
  return command("log_unless", describe(text, owner, skip), {});
}

// Takes an argument text already formatted by the caller and stores it unchanged. To match the
// other records it should follow the describe() style, and under the name "log" it must be quoted,
// as message_lines() strips its first and last character.
interface_t::command_t battle_screen_double_t::recorded_command(const char* name, std::string arguments) {
  return command(name, std::move(arguments), {});
}

}  // namespace test_support
