// The battle screen makes every battle's screen.
#include "battle/battle_screen.h"
#include "battle/interface/screen/screen.h"

void register_battle_interface() {}
