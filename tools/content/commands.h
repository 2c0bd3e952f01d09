// The sub-commands of the content compiler, one per format family; their
// names and arguments are the table in main.cpp. Each returns the program's
// exit status: 0 done, 1 refused (reported on standard error as
// "file:line: message" where a source line is at fault).
#pragma once

#include <string>

namespace content {

// The frame layout record.
int CompileFrames(const char* source_path, const char* output_path);
// The cursor table.
int CompileCursors(const char* source_path, const char* output_path);
// The speaker name table.
int CompileNames(const char* source_path, const char* output_path);
// The message window's back picture.
int DrawMessageBack(const char* output_path);
// The cells of the click-wait mark.
int DrawMarkPicture(const char* output_path);
// The cells of the message window's frame and bar, and of the backlog's voice
// mark.
int DrawMessageFramePicture(const char* output_path);
int DrawVoiceMarkPicture(const char* output_path);
// A sprite file.
int CompileSprite(const char* source_path, const char* output_path);
// The frame and cursor pictures, as PNG files in a folder.
int DrawPictures(const char* folder);
// The speech balloon's frame picture.
int DrawBalloonPicture(const char* source_path, const char* output_path);
// The sample field's textures, as PNG files in a folder.
int DrawFieldPictures(const char* folder);
// A UTF-8 text as a Shift-JIS document.
int CompileDocText(const char* source_path, const char* output_path);
// The news page's background picture.
int DrawNewsBackground(const char* output_path);
// The screenshot sound.
int MakeShutterSound(const char* output_path);
// A menu sound, its number as in its file name (001 decide, 002 back, 003
// refuse, 004 cursor, 087 pay).
int MakeMenuSound(const char* number, const char* output_path);
// The trial scene's backgrounds and rule picture under the picture folder.
int DrawScenePictures(const char* folder);
// The trial's face and standing portraits under the picture folder.
int DrawPortraitPictures(const char* folder);
// The cells of the trial's star sprite.
int DrawStarPicture(const char* output_path);
// The sample scene's synthesised sounds: a voice line (its seed varies it),
// the music loop and the ambient loop.
int MakeVoiceLine(const char* seed, const char* output_path);
int MakeMusicLoop(const char* output_path);
int MakeAmbientSound(const char* output_path);
// A staff-roll record file.
int CompileStaffRoll(const char* source_path, const char* output_path);
// A syntax-checked Lua source as a script file.
int CompileScript(const char* source_path, const char* output_path);

// A title data file (items, animations, names, pages or code).
int CompileTitle(const char* kind, const char* source_path, const char* output_path);
// The title screen's pictures, as PNG files in a folder.
int DrawTitlePictures(const char* folder);
// The save and load screens' pictures, as PNG files in a folder.
int DrawSaveLoadPictures(const char* folder);
// An articulated figure's project, anime pack or cell map, checked by the
// game's own reader and copied.
int CompileArticulated(const char* source_path, const char* output_path);
// The sample figure's picture.
int DrawArticulatedPicture(const char* output_path);
// A portrait model's settings, model data, motion, expression, physics or
// pose file, checked by the kit's own reader and copied.
int CompilePortraitModelFile(const char* kind, const char* source_path, const char* output_path);
// The sample portrait model's texture.
int DrawPortraitModelTexture(const char* output_path);

// A fixed-record table of the data folder (unit, skill, level, passive, shop,
// grow, master, deviltry, difficulty or image).
int CompileDataTable(const char* kind, const char* source_path, const char* output_path);
// The battle texts, the battle configuration and the range table documents.
int CompileBattleText(const char* source_path, const char* output_path);
int CompileBattleConfig(const char* source_path, const char* output_path);
int CompileBattleRange(const char* source_path, const char* output_path);
// The motion table: each motion's parts by motion id and race.
int CompileBattleMotion(const char* source_path, const char* output_path);
// The figure table: motions, attachment points and shadow points per figure.
int CompileBattlePuppet(const char* source_path, const char* output_path);
// The cells of a sample unit's sprite figure (NUMBER as in its name chNNN),
// and the figures' blob shadow.
int DrawUnitPicture(const char* number, const char* output_path);
int DrawShadowPicture(const char* output_path);
// The inline icon sheet of the item lists.
int DrawBattleIcons(const char* output_path);
// The figures' footer gauges and condition icons.
int DrawBattleFooters(const char* output_path);
// The heads-up display's sheet, and its panels' portraits as PNG files in a
// folder.
int DrawBattleHud(const char* output_path);
int DrawHudPortraits(const char* folder);
// The battle screen's signs (alert, exclamation mark, kotodama signs) and
// the miasma veil.
int DrawBattleSigns(const char* output_path);
int DrawMiasmaVeil(const char* output_path);
// The floor's area frame picture.
int DrawAreaFramePicture(const char* output_path);
// The spotlight's soft-edged hole.
int DrawHolePicture(const char* output_path);
// The radar's marker sheet: the ping ring and three marker icons.
int DrawRadarPicture(const char* output_path);

// An .x text (a model or a field), checked by the game's own .x document
// reader and copied.
int CompileModel(const char* source_path, const char* output_path);
// The check of CompileModel: false (reported under `name`) when the game's
// .x reader refuses the text.
bool CheckModelText(const std::string& bytes, const char* name);
// A floor folder's tile models and their textures from its description.
int CompileFloorTiles(const char* source_path, const char* folder);
// The sample model character's picture.
int DrawModelPicture(const char* output_path);
// A field's walkable floor: the ground in one-unit squares, holes left out.
int CompileFieldWay(const char* source_path, const char* output_path);

// The effect pictures (bmp/effect) and effect sounds (sound) from their lists,
// one file a line, into a folder.
int DrawEffectTextures(const char* source_path, const char* folder);
int MakeEffectSounds(const char* source_path, const char* folder);

}  // namespace content
