/*
 * Opens the battle's boxes for the screen's notices and questions. Where a core may be passed in,
 * it is preferred to the screen's own; with neither, the request goes to the interface's default.
 */
#include <utility>

#include "battle/interface/boxes/msgbox.h"
#include "battle/interface/screen/screen.h"

namespace plovik::Interface {

std::shared_ptr<void> screen_t::open_notice(core::core_t* core, const std::string& text, completion_t done,
                                            double delay) {
  core::core_t* on = core ? core : core_;
  // The default waits out a delay on the core, then opens this same box.
  if (!on || delay > 0) return interface_t::open_notice(on, text, std::move(done), delay);
  // Null when the text is empty, since no box was opened.
  return Interface::open_notice(*on, text, std::move(done)).lock();
}

std::weak_ptr<void> screen_t::open_query(core::core_t* core, const std::string& question,
                                         const std::string& second, answer_t answer, int32_t option) {
  core::core_t* on = core ? core : core_;
  if (!on) return interface_t::open_query(core, question, second, std::move(answer), option);
  // Any non-zero option makes yes the default answer, and 0 makes it no.
  return Interface::open_query(*on, question, second, std::move(answer), option != 0);
}

std::weak_ptr<void> screen_t::open_notice(battle::system_t&, const std::string& text, completion_t done) {
  if (!core_) return interface_t::open_notice(nullptr, text, std::move(done), 0.0);
  return Interface::open_notice(*core_, text, std::move(done));
}

}  // namespace plovik::Interface
