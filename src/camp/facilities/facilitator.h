// The facility one camp run serves: which viewers the camp makes, the first
// menu it opens, and for the command facilities the commands they list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace plovik {
// An id of group 0 of the battle texts; a camp command's id is also the id
// of its label and of the title of the menu it opens.
using text_id = int32_t;
}  // namespace plovik

namespace plovik::camp {

class io_t;
class system_t;
class base_viewer_t;
class status_viewer_t;
class balloon_viewer_t;
struct underfoot_t;

class facilitator_t {
 public:
  facilitator_t();
  virtual ~facilitator_t();
  virtual std::shared_ptr<status_viewer_t> make_status_viewer(system_t& system);
  virtual std::shared_ptr<base_viewer_t> make_money_viewer(system_t& system);
  virtual std::shared_ptr<balloon_viewer_t> make_balloon_viewer(system_t& system);
  // Opens the first menu.
  virtual void open(system_t& system) = 0;
  virtual bool show_help_balloons();

  bool from_script = false;    // opened outside a battle
  bool keep_scenario = false;  // the scenario script runs on under the camp
};

class command_facilitator_t : public facilitator_t {
 public:
  using add_fn = std::function<void(text_id id, bool enabled, unsigned long colour)>;

  virtual void list_commands(io_t& io, bool several_valets, const add_fn& add) = 0;
  // The pending underfoot record, or null.
  virtual underfoot_t* underfoot_lists();
  virtual void clear_underfoot();
};

}  // namespace plovik::camp
