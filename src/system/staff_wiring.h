// The staff roll's share of the system layer's wiring.
#pragma once

void register_staff_roll();
