// Temporary bodies of the floor controller's parts still being written; each
// section goes away when its part lands.
#include "battle/battle_screen.h"
#include "battle/key_config.h"
#include "battle/mode/battle_mode.h"
#include "battle/scene/device_frame.h"
#include "battle/scene/main.h"
#include "battle/scene/scene_hooks.h"
#include "core/input/focus_stack.h"
#include "core/input/pointer_manager.h"



