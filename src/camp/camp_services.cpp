#include "camp/camp_services.h"

namespace plovik::camp {

services_t& services() {
  static services_t table;
  return table;
}

int32_t get_script_var(const char* name) {
  return services().get_script_var ? services().get_script_var(name) : 0;
}

void set_script_var(const char* name, int32_t value) {
  if (services().set_script_var) services().set_script_var(name, value);
}

bool system_flag(int32_t flag) { return services().system_flag ? services().system_flag(flag) : false; }

}  // namespace plovik::camp
