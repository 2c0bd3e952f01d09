// The act orders' player: the orders the battle rules build play on the
// battle screen from here on.
void register_battle_act() {}
