// The battle's operations that need no running floor (the floor table, the
// battle's creation and restoring, key and control texts, the operation
// guide panels), filled by the battle subsystems when they start. Until then
// every answer is the one given without a floor record or battle.
#pragma once

#include <cstdint>

namespace plovik {
template <class C>
class basic_string_t;
}

namespace plovik::battle {

class battle_process_t;

class services_t {
 public:
  virtual ~services_t() = default;

  // Floor table: the answers for a serial without record.
  virtual int32_t init_floor(int32_t serial, int32_t mode, int32_t value, bool flag);
  virtual bool next_floor(bool advance_from_rest, bool allow_monster, bool to_event);
  virtual const char* get_floor_name(int32_t serial);
  virtual const char* get_floor_name_ex(int32_t serial);
  virtual int32_t find_entry_floor_serial(int32_t serial);
  virtual int32_t find_boss_floor_serial(int32_t serial);
  virtual int32_t get_terrain(int32_t serial);
  virtual int32_t get_floor_no(int32_t serial);
  virtual int32_t get_floor_level(int32_t serial);
  // A serial other than 0.
  virtual bool is_accel_hungry(int32_t serial);

  // The battle's lifetime: no battle can be made without its subsystem.
  virtual bool initialize(bool option, bool restore_mp);
  virtual void mark_initialized();
  virtual bool restore_data();
  // Moves the battle process to the top of the process stack.
  virtual void raise_process(battle_process_t& process);

  // The name of a key (below 1000) on a device (1 keyboard, 2 pad, 255 any).
  virtual const char* key_text(int32_t key, int32_t device);

  // The battle screen.
  virtual bool is_operation_guide();
  virtual void set_operation_guide(bool show, float a, double seconds);
  virtual const char* control_text(int32_t device_type, int32_t variant, bool flag, int32_t control);
};

// The battle screen's text of a control, which the default control_text
// answers with once the screen's wiring fills it (empty: null).
using control_text_source_t = basic_string_t<char> (*)(int32_t device_type, int32_t variant, bool flag,
                                                       int32_t control);
control_text_source_t& control_text_source();

// The battle screen's operation guide panels, which the default
// is_operation_guide and set_operation_guide reach once the screen's wiring
// fills them (empty: no panel is ever shown).
struct operation_guide_source_t {
  bool (*shown)() = nullptr;
  void (*set)(bool show, float vertical, double seconds) = nullptr;
};
operation_guide_source_t& operation_guide_source();

// The installed services, or the defaults.
services_t& services();
// Installs (null: the defaults); the caller keeps the object alive.
void install_services(services_t* installed);

}  // namespace plovik::battle
