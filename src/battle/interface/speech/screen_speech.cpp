// The facade's speech commands: each speaks when the chain reaches it.
#include <memory>
#include <utility>
#include <vector>

#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "battle/interface/speech/speech.h"

namespace plovik::Interface {

auto screen_t::voice(int32_t race, int32_t code, const response_map_t& responses) -> command_t {
  core::core_t* core = body_ptr_->core;
  // The replies are copied, since the caller's map may be gone by the time the chain gets here.
  return make_command<callback_t>(body_ptr_, [core, race, code, responses] {
    if (core) speak_line(*core, {race, 0, code}, responses);
  });
}

auto screen_t::speak(std::shared_ptr<const std::vector<speech_line_t>> lines, const response_map_t& responses)
    -> command_t {
  core::core_t* core = body_ptr_->core;
  return make_command<callback_t>(body_ptr_, [core, lines = std::move(lines), responses] {
    // Without a core or a list the command does nothing. speak_lines takes its list by value, so
    // its filtering and reordering leave the shared one untouched.
    if (core && lines) speak_lines(*core, *lines, responses);
  });
}

auto screen_t::speak_list(const std::vector<speech_line_t>& lines, const response_map_t& responses)
    -> command_t {
  // Copies the lines, so the caller's vector may go away before the command runs.
  return speak(std::make_shared<const std::vector<speech_line_t>>(lines), responses);
}

}  // namespace plovik::Interface
