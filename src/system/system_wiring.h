// The system layer's wiring into the script API.
#pragma once

void register_system();
