// The script API's wiring into the script host.
#pragma once

void register_script_api();
