// D3DX 9 as the game uses it: math, images and textures, effects, meshes,
// .x files and animation.
#pragma once

#include "platform/d3dx9/d3dx9anim.h"
#include "platform/d3dx9/d3dx9core.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "platform/d3dx9/d3dx9line.h"
#include "platform/d3dx9/d3dx9math.h"
#include "platform/d3dx9/d3dx9mesh.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "platform/d3dx9/d3dx9xof.h"
