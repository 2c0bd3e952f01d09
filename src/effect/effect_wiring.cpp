// Fills the 3-D layer's effect entries with the effect framework.
void register_effect() {}
