/*
 * Lets Lua scripts drive the scene behind CSceneMgr. Each row pairs a script name with a wrapper
 * that checks the Lua arguments, converts them and calls a small forwarding function; nothing is
 * stored here. The exec and field of view rows pass through optional_argument first, which chooses
 * between that checked wrapper and a call with the default value.
 */
#include "script/api/backdrop_scene_functions.h"

#include "effect/backdrop/scene_mgr.h"

// Named after the file: the library's sources are compiled several to a unit.
namespace backdrop_scene_functions {

void scene_release() { CSceneMgr::Release(); }
void scene_exec(bool prewarm) { CSceneMgr::Exec(prewarm); }
void scene_exec_plain() { CSceneMgr::Exec(false); }
// Speed and size are rounded to single precision here, while rate goes on as the double the script
// gave. A nil name arrives as null.
void scene_set_info(int32_t kind, double speed, double size, double rate, const char* name) {
  CSceneMgr::SetInfo(kind, plovik::script_api::to_float(speed), plovik::script_api::to_float(size), rate,
                     name);
}
void scene_set_area(float extent, float top, float bottom) { CSceneMgr::SetArea(extent, top, bottom); }
void scene_set_camera(double duration, double yaw, double pitch, double roll) {
  using plovik::script_api::to_float;
  CSceneMgr::SetCamera(duration, to_float(yaw), to_float(pitch), to_float(roll));
}
void scene_set_fov(float degrees) { CSceneMgr::SetFov(degrees); }
void scene_set_default_fov() { CSceneMgr::SetFov(0.0f); }

DECLARE_SCRIPT_FUNCTION_NAME(_SceneRelease)
DECLARE_SCRIPT_FUNCTION_NAME(_SceneExec)
DECLARE_SCRIPT_FUNCTION_NAME(_SceneSetInfo)
DECLARE_SCRIPT_FUNCTION_NAME(_SceneSetArea)
DECLARE_SCRIPT_FUNCTION_NAME(_SceneSetCamera)
DECLARE_SCRIPT_FUNCTION_NAME(_SceneSetFov)

// The scene's two optional arguments: left out, the prewarm flag is false
// and the field of view 0 (its default); given, they are tested and
// converted as every argument is.
template <lua_CFunction Wrapped, void (*WithoutArgument)()>
int optional_argument(lua_State* lua) {
  // The wrapped function insists on exactly one argument, so the empty call must be caught before
  // it. An explicit nil counts as an argument: _SceneExec(nil) is accepted as false, but
  // _SceneSetFov(nil) raises an argument error instead of choosing the default.
  if (lua_gettop(lua) != 0) return Wrapped(lua);
  WithoutArgument();
  return 0;
}
constexpr lua_CFunction kExec =
    optional_argument<plovik::script_api::wrap<SCRIPT_FUNCTION_NAME(_SceneExec), scene_exec>::function,
                      scene_exec_plain>;
constexpr lua_CFunction kSetFov =
    optional_argument<plovik::script_api::wrap<SCRIPT_FUNCTION_NAME(_SceneSetFov), scene_set_fov>::function,
                      scene_set_default_fov>;

const plovik::script_api::script_function_row_t kRows[] = {
    SCRIPT_FUNCTION_ROW(_SceneRelease, scene_release),
    {SCRIPT_FUNCTION_NAME(_SceneExec), kExec},
    SCRIPT_FUNCTION_ROW(_SceneSetInfo, scene_set_info),
    SCRIPT_FUNCTION_ROW(_SceneSetArea, scene_set_area),
    SCRIPT_FUNCTION_ROW(_SceneSetCamera, scene_set_camera),
    {SCRIPT_FUNCTION_NAME(_SceneSetFov), kSetFov},
};

}  // namespace backdrop_scene_functions

std::span<const plovik::script_api::script_function_row_t> plovik::script_api::BackdropSceneFunctions() {
  return backdrop_scene_functions::kRows;
}
