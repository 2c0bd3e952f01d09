// The script system's wiring into start-up, teardown and the engine core.
#pragma once

void register_script();
