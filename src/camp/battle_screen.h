// What the camp calls of the battle screen: notice and yes/no boxes, unit
// puppets and the pad button names. Until the battle screen installs its own,
// the default shows notices and questions through the message-box hook the
// system layer fills, gives no puppets and leaves texts unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plovik::core {
class core_t;
}

namespace plovik::Interface {

// A unit's sprite shown on a core while the handle lives.
class puppet_t {
 public:
  virtual ~puppet_t() = default;
  // 0.0 invisible to 1.0 opaque.
  virtual void alpha(double value) = 0;
};

class interface_t {
 public:
  using completion_t = std::function<void()>;
  using answer_t = std::function<void(bool yes)>;

  virtual ~interface_t() = default;

  // Shows `text` once `core` has run for `delay` seconds (at once without a
  // core); `done` (may be empty) runs when the box closes. The default's
  // boxes stay until answered, whoever keeps the handle.
  virtual std::shared_ptr<void> open_notice(core::core_t* core, const std::string& text, completion_t done,
                                            double delay);
  // A yes/no question; `answer` gets the choice. `second` is a second line
  // (the camp passes it empty), `option` the box's option (the camp passes 1).
  virtual std::weak_ptr<void> open_query(core::core_t* core, const std::string& question,
                                         const std::string& second, answer_t answer, int32_t option);
  // The sprite of `race` at (x, y) in logical pixels; empty for a race
  // without a sprite.
  virtual std::shared_ptr<puppet_t> load_puppet(core::core_t* core, int32_t race, double x, double y,
                                                double scale, int32_t priority, double time);
  // Puts the names of the connected pad kind's buttons into `text`.
  virtual void replace_pad_button_names(std::string& text);
};

// The installed battle screen, or the default.
interface_t& interface();
// Null puts the default back; the caller keeps the object alive.
void install_interface(interface_t* installed);

// The notice forms with a battle text id: group 0 or group 3.
std::shared_ptr<void> open_notice(core::core_t* core, const std::string& text,
                                  interface_t::completion_t done = {}, double delay = 0.0);
std::shared_ptr<void> open_notice_text(core::core_t* core, int32_t group, int32_t id,
                                       interface_t::completion_t done = {}, double delay = 0.0);
std::weak_ptr<void> open_query(core::core_t* core, const std::string& question, interface_t::answer_t answer);
void replace_pad_button_names(std::string& text);

// The system layer's in-window message box as the default reaches it:
// `question` picks yes/no buttons over OK; `answered` gets true for OK or
// yes. Returns the box's handle, or empty when no box could be shown.
struct message_box_hooks_t {
  std::function<std::shared_ptr<void>(const std::string& text, bool question,
                                      std::function<void(bool yes)> answered)>
      show;
};
message_box_hooks_t& message_box_hooks();

}  // namespace plovik::Interface
