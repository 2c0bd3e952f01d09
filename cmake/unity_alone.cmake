# Library sources compiled alone rather than in a batch of a unity build: each
# defines, in its unnamed namespace, a name that a neighbour of its folder
# defines too (a table of script rows, a colour, a device getter, a settings
# page's tips), or opens a library's implementation with macros of its own
# (the image codecs, the sound device's extension prototypes, the GL call
# counter, the X11 names GLX brings). A file that stops clashing may leave
# the list; a new clash shows as a redefinition in the batch that joins them.
# Two test files meet a neighbour's names in the test programs' batches of
# thirty-two: the battle's item tests open their fixture's namespace in an
# unnamed one, which reaches every file after them in the unit (the after-
# command test's fixture has names of the same spelling), and the figures'
# fake holder declares a namespace `testing` of its own inside the library's
# namespace, which the shadow test's unqualified `testing::` then finds too.
# The content compiler's cursor table and menu sounds name a layout alias, a
# count and a sample rate in their unnamed namespaces as neighbours do.
set(OSTRAWEN_UNITY_ALONE
  src/app/frame/main_loop.cpp
  src/app/launcher/pad_selection.cpp
  src/app/online/update_check.cpp
  src/app/online/update_dialog.cpp
  src/app/resources/launcher_templates.cpp
  src/app/resources/settings_templates.cpp
  src/app/settings/message_position.cpp
  src/app/settings/settings_dialog.cpp
  src/app/settings/settings_message_page.cpp
  src/app/settings/settings_misc_page.cpp
  src/app/settings/system_info_page.cpp
  src/app/settings/voice_page.cpp
  src/app/settings/volume_levels.cpp
  src/app/settings/volume_page.cpp
  src/app/startup/startup_wiring.cpp
  src/app/window/main_window_commands.cpp
  src/app/window/main_window_hooks.cpp
  src/battle/logic/zones_traps/message_kind.cpp
  src/battle/scene/entry_points.cpp
  src/camp/balloons/balloon_skill.cpp
  src/camp/balloons/balloon_valet.cpp
  src/camp/config/config_menu.cpp
  src/camp/config/key_config_menu.cpp
  src/camp/config/key_reception.cpp
  src/camp/facilities/purchase_menu.cpp
  src/camp/facilities/refine_menu.cpp
  src/camp/facilities/youkon_menus.cpp
  src/camp/menus/lower_menu.cpp
  src/camp/menus/target_lists.cpp
  src/camp/party_check.cpp
  src/camp/party_menus.cpp
  src/camp/trade/belongings_menu.cpp
  src/camp/trade/shop_menus.cpp
  src/camp/trade/storage_menus.cpp
  src/camp/valets/valet_menus.cpp
  src/camp/viewers/status_viewer.cpp
  src/core/input/input.cpp
  src/data/battle/btText.cpp
  src/data/refine_prices.cpp
  src/field/collision/collision_query.cpp
  src/field/efftest/eff_test_script.cpp
  src/field/efftest/scene_input.cpp
  src/field/field_material.cpp
  src/field/field_shaders.cpp
  src/field/objects/sprite_facing.cpp
  src/field/objects/sprite_motion.cpp
  src/framework/graphics/d3d_plane.cpp
  src/framework/graphics/d3d_surface.cpp
  src/framework/graphics/d3d_texture.cpp
  src/framework/graphics/image_cache.cpp
  src/framework/movie/ds_movie9.cpp
  src/framework/skinning/skinning.cpp
  src/framework/sound/direct_sound.cpp
  src/framework/sound/music_stream.cpp
  src/menu2/menu2_input.cpp
  src/platform/base/handles.cpp
  src/platform/d3d9/backend/gl_renderer.cpp
  src/platform/d3d9/backend/window_part_copy.cpp
  src/platform/d3dx9/backend/image_codec.cpp
  src/platform/d3dx9/backend/line.cpp
  src/platform/d3dx9/backend/pixel_format.cpp
  src/platform/dshow/backend/video_renderer.cpp
  src/platform/dsound/backend/device.cpp
  src/platform/win32/backend/menu_bar.cpp
  src/platform/win32/backend/menus.cpp
  src/platform/win32/backend/timers.cpp
  src/script/api/choice_functions.cpp
  src/script/api/data_value_functions.cpp
  src/script/api/effect_test_functions.cpp
  src/script/api/floor_functions.cpp
  src/script/api/item_functions.cpp
  src/script/api/message_command_functions.cpp
  src/script/api/model_functions.cpp
  src/script/api/party_functions.cpp
  src/script/api/scene_command_functions.cpp
  src/script/api/sound_functions.cpp
  src/script/api/system_functions.cpp
  src/script/api/variable_functions.cpp
  src/script/host/script_vars.cpp
  src/script/message/message_window_draw.cpp
  src/script/sound/voice_playback.cpp
  src/system/save/save_hooks.cpp
  src/system/save/slot_menu.cpp
  src/system/saveload/slot_edit.cpp
  src/system/staff_wiring.cpp
  src/system/sysmenu/messagebox.cpp
  src/system/title_process.cpp
  tests/battle/logic/kinds/kind_factory_test.cpp
  tests/battle/logic/zones_traps/message_kind_test.cpp
  tests/battle/scene/after_command_test.cpp
  tests/puppet/table/shadow_test.cpp
  tools/content/cursors.cpp
  tools/content/menu_sounds.cpp
)
