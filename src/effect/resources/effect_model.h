// Effect models by name: .x objects of the object mesh folder (else the enemy
// mesh folder), shared by reference count and, under a cache name, found
// again by later effects.
#pragma once

class D3DObject;

// Binds the named model into *out (one reference). With a cache name, an
// object already known under it is shared; a new load is then given that
// name. Textures load with sides divided by the "FieldReduce" divisor. False,
// with *out null, when the model is in neither folder or cannot be loaded.
bool LoadEffectModel(D3DObject** out, const char* name, const char* cache_name);

// Drops the reference held in *model (if any) and empties it; the last
// reference clears and frees the object.
void release_model_ref(D3DObject** model);
