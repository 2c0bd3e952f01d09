// The system layer's wiring.
#include "system/staff_wiring.h"

void register_system() { register_staff_roll(); }
