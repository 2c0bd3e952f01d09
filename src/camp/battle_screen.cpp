/*
 * Routes notices, yes/no questions, puppets and button names to whichever interface object is in
 * force: the installed one or, when there is none, the default defined here. The default turns
 * notices and questions into calls of the show hook in message_box_hooks(). A delayed notice first
 * becomes a node on the core, which counts its time down and then takes the same path as an
 * immediate one.
 */
#include "camp/battle_screen.h"

#include "core/core.h"
#include "data/battle/btText.h"
#include "plib/pre_shared.h"

namespace plovik::Interface {

namespace {

interface_t default_interface;
// Not owned. Null means the default is in force, so whoever installs an object must put null back
// before destroying it.
interface_t* installed_interface = nullptr;

// Keeps the completion with the box: it runs once, when the box is answered.
std::shared_ptr<void> show_box(const std::string& text, bool question, std::function<void(bool)> answered) {
  auto& hooks = message_box_hooks();
  // With no hook filled, `answered` is dropped without being called, so a caller must not rely on
  // its completion when the handle comes back empty.
  if (!hooks.show) return {};
  return hooks.show(text, question, std::move(answered));
}

std::shared_ptr<void> show_notice(const std::string& text, interface_t::completion_t done) {
  return show_box(text, false, [done = std::move(done)](bool) {
    if (done) done();
  });
}

// A notice waiting out its delay in the core's running time; the core owns
// it, so the caller need not keep the handle.
class delayed_notice_t : public advancer::node_t, public suicider::node_t {
 public:
  delayed_notice_t(const std::shared_ptr<delayed_notice_t>& self, core::core_t& core, std::string text,
                   interface_t::completion_t done, double delay)
      : text_(std::move(text)), done_(std::move(done)), remaining_(delay) {
    core.advancers->add(self);
    core.adopt(self);
  }

  void advance(const inputter::state_t& state) override {
    if (!state.running) return;
    // Only running frames count. A delay of 0.5 with frames of 0.2 leaves 0.3, 0.1 and then -0.1,
    // so the notice appears on the third frame.
    remaining_ -= state.elapsed;
    if (remaining_ > 0) return;
    // done_ is moved into the box, which may outlive this node; the node needs no member after
    // that and can retire.
    show_notice(text_, std::move(done_));
    suicide();
  }

 private:
  std::string text_;
  interface_t::completion_t done_;
  double remaining_;
};

}  // namespace

std::shared_ptr<void> interface_t::open_notice(core::core_t* core, const std::string& text, completion_t done,
                                               double delay) {
  // On this path the handle returned is the waiting node's, not the box's.
  if (core && delay > 0)
    return pre_shared::make_pre_shared<delayed_notice_t>(*core, text, std::move(done), delay);
  return show_notice(text, std::move(done));
}

std::weak_ptr<void> interface_t::open_query(core::core_t*, const std::string& question,
                                            const std::string& second, answer_t answer, int32_t) {
  std::string text = question;
  // "A" and "B" become "A\nB"; an empty second line adds no line break.
  if (!second.empty()) text += "\n" + second;
  return show_box(text, true, [answer = std::move(answer)](bool yes) {
    if (answer) answer(yes);
  });
}

std::shared_ptr<puppet_t> interface_t::load_puppet(core::core_t*, int32_t, double, double, double, int32_t,
                                                   double) {
  return {};
}

void interface_t::replace_pad_button_names(std::string&) {}

// Looked up at each call, so a newly installed object serves the very next one.
interface_t& interface() { return installed_interface ? *installed_interface : default_interface; }

void install_interface(interface_t* installed) { installed_interface = installed; }

std::shared_ptr<void> open_notice(core::core_t* core, const std::string& text, interface_t::completion_t done,
                                  double delay) {
  return interface().open_notice(core, text, std::move(done), delay);
}

std::shared_ptr<void> open_notice_text(core::core_t* core, int32_t group, int32_t id,
                                       interface_t::completion_t done, double delay) {
  return open_notice(core, battle::text(group, id).to_std_string(), std::move(done), delay);
}

std::weak_ptr<void> open_query(core::core_t* core, const std::string& question,
                               interface_t::answer_t answer) {
  return interface().open_query(core, question, std::string(), std::move(answer), 1);
}

void replace_pad_button_names(std::string& text) { interface().replace_pad_button_names(text); }

message_box_hooks_t& message_box_hooks() {
  static message_box_hooks_t hooks;
  return hooks;
}

}  // namespace plovik::Interface
