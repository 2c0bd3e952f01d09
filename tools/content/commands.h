// The sub-commands of the content compiler, one per format family. Each
// returns the program's exit status: 0 done, 1 refused (reported on
// standard error as "file:line: message" where a source line is at fault).
#pragma once

namespace content {

// "frames SOURCE.txt OUTPUT.dat": the frame layout record.
int CompileFrames(const char* source_path, const char* output_path);
// "cursors SOURCE.txt OUTPUT.dat": the cursor table.
int CompileCursors(const char* source_path, const char* output_path);
// "names SOURCE.txt OUTPUT.dat": the speaker name table.
int CompileNames(const char* source_path, const char* output_path);
// "message-back OUTPUT.png": the message window's back picture.
int DrawMessageBack(const char* output_path);
// "mark-picture OUTPUT.png": the cells of the click-wait mark.
int DrawMarkPicture(const char* output_path);
// "message-frame-picture OUTPUT.png", "voice-mark-picture OUTPUT.png": the
// cells of the message window's frame and bar, and of the backlog's voice mark.
int DrawMessageFramePicture(const char* output_path);
int DrawVoiceMarkPicture(const char* output_path);
// "sprite SOURCE.txt OUTPUT.spr": a sprite file.
int CompileSprite(const char* source_path, const char* output_path);
// "pictures FOLDER": every drawn picture, as PNG files.
int DrawPictures(const char* folder);
// "balloon-picture SOURCE.txt OUTPUT.png": the speech balloon's frame picture.
int DrawBalloonPicture(const char* source_path, const char* output_path);
// "field-pictures FOLDER": the sample field's textures, as PNG files.
int DrawFieldPictures(const char* folder);
// "doc-text SOURCE.txt OUTPUT.txt": a UTF-8 text as a Shift-JIS document.
int CompileDocText(const char* source_path, const char* output_path);
// "news-background OUTPUT.jpg": the news page's background picture.
int DrawNewsBackground(const char* output_path);
// "shutter-sound OUTPUT.wav": the screenshot sound.
int MakeShutterSound(const char* output_path);
// "menu-sound NUMBER OUTPUT.wav": a menu sound, NUMBER as in its file name
// (001 decide, 002 back, 003 refuse, 004 cursor, 087 pay).
int MakeMenuSound(const char* number, const char* output_path);
// "scene-pictures FOLDER": the trial scene's backgrounds and rule picture
// under the picture folder.
int DrawScenePictures(const char* folder);
// "portrait-pictures FOLDER": the trial's face and standing portraits under
// the picture folder.
int DrawPortraitPictures(const char* folder);
// "star-picture OUTPUT.png": the cells of the trial's star sprite.
int DrawStarPicture(const char* output_path);
// "voice-line SEED OUTPUT.ogg", "music-loop OUTPUT.wav", "ambient-sound
// OUTPUT.wav": the sample scene's synthesised sounds.
int MakeVoiceLine(const char* seed, const char* output_path);
int MakeMusicLoop(const char* output_path);
int MakeAmbientSound(const char* output_path);
// "staff-roll SOURCE.txt OUTPUT.dat": a staff-roll record file.
int CompileStaffRoll(const char* source_path, const char* output_path);
// "script SOURCE.lua OUTPUT.scb": a syntax-checked Lua source as a script file.
int CompileScript(const char* source_path, const char* output_path);

// "title KIND SOURCE.txt OUTPUT.dat": a title data file (items, animations,
// names, pages or code).
int CompileTitle(const char* kind, const char* source_path, const char* output_path);
// "title-pictures FOLDER": the title screen's pictures, as PNG files.
int DrawTitlePictures(const char* folder);
// "save-load-pictures FOLDER": the save and load screens' pictures, as PNG files.
int DrawSaveLoadPictures(const char* folder);
// "articulated SOURCE OUTPUT": a project, anime pack or cell map, checked by
// the game's own reader and copied.
int CompileArticulated(const char* source_path, const char* output_path);
// "articulated-picture OUTPUT.png": the sample figure's picture.
int DrawArticulatedPicture(const char* output_path);
// "model-file KIND SOURCE OUTPUT": a portrait model's settings, model data,
// motion, expression, physics or pose file, checked by the kit's own reader
// and copied.
int CompilePortraitModelFile(const char* kind, const char* source_path, const char* output_path);
// "model-texture OUTPUT.png": the sample portrait model's texture.
int DrawPortraitModelTexture(const char* output_path);

// "data-table KIND SOURCE.txt OUTPUT.dat": a fixed-record table of the data
// folder (unit, skill, level, passive, shop, grow, master, difficulty or image).
int CompileDataTable(const char* kind, const char* source_path, const char* output_path);
// "battle-text SOURCE.txt OUTPUT.dat", "battle-config SOURCE.txt OUTPUT.dat":
// the battle texts and the battle configuration documents.
int CompileBattleText(const char* source_path, const char* output_path);
int CompileBattleConfig(const char* source_path, const char* output_path);
// "battle-icons OUTPUT.png": the inline icon sheet of the item lists.
int DrawBattleIcons(const char* output_path);

// "model SOURCE.x OUTPUT.x": a model's .x text, checked by the game's own
// .x document reader and copied.
int CompileModel(const char* source_path, const char* output_path);
// "model-picture OUTPUT.png": the sample model character's picture.
int DrawModelPicture(const char* output_path);

}  // namespace content
