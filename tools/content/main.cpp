// The content compiler: turns the text sources under content-src/ into the
// binary files of the sample game folder, and draws its pictures.
//
//   make_content frames SOURCE.txt OUTPUT.dat
//   make_content cursors SOURCE.txt OUTPUT.dat
//   make_content names SOURCE.txt OUTPUT.dat
//   make_content message-back OUTPUT.png
//   make_content mark-picture OUTPUT.png
//   make_content message-frame-picture OUTPUT.png
//   make_content voice-mark-picture OUTPUT.png
//   make_content sprite SOURCE.txt OUTPUT.spr
//   make_content pictures FOLDER
//   make_content balloon-picture SOURCE.txt OUTPUT.png
//   make_content doc-text SOURCE.txt OUTPUT.txt
//   make_content news-background OUTPUT.jpg
//   make_content shutter-sound OUTPUT.wav
//   make_content menu-sound NUMBER OUTPUT.wav
//   make_content voice-line SEED OUTPUT.ogg
//   make_content music-loop OUTPUT.wav
//   make_content ambient-sound OUTPUT.wav
//   make_content staff-roll SOURCE.txt OUTPUT.dat
//   make_content script SOURCE.lua OUTPUT.scb
//   make_content scene-pictures FOLDER
//   make_content portrait-pictures FOLDER
//   make_content star-picture OUTPUT.png
//   make_content title KIND SOURCE.txt OUTPUT.dat
//   make_content title-pictures FOLDER
//   make_content save-load-pictures FOLDER
//   make_content articulated SOURCE.(sspj|ssae|ssce) OUTPUT
//   make_content articulated-picture OUTPUT.png
//   make_content data-table KIND SOURCE.txt OUTPUT.dat
//   make_content battle-text SOURCE.txt OUTPUT.dat
//   make_content battle-config SOURCE.txt OUTPUT.dat
//   make_content battle-icons OUTPUT.png
//   make_content model-file settings|model|motion|expression|physics|pose SOURCE OUTPUT
//   make_content model-texture OUTPUT.png
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace {

int Usage() {
  std::fprintf(
      stderr,
      "usage: make_content frames SOURCE.txt OUTPUT.dat\n"
      "       make_content cursors SOURCE.txt OUTPUT.dat\n"
      "       make_content names SOURCE.txt OUTPUT.dat\n"
      "       make_content message-back OUTPUT.png\n"
      "       make_content mark-picture OUTPUT.png\n"
      "       make_content message-frame-picture OUTPUT.png\n"
      "       make_content voice-mark-picture OUTPUT.png\n"
      "       make_content sprite SOURCE.txt OUTPUT.spr\n"
      "       make_content pictures FOLDER\n"
      "       make_content balloon-picture SOURCE.txt OUTPUT.png\n"
      "       make_content field-pictures FOLDER\n"
      "       make_content model SOURCE.x OUTPUT.x\n"
      "       make_content model-picture OUTPUT.png\n"
      "       make_content doc-text SOURCE.txt OUTPUT.txt\n"
      "       make_content news-background OUTPUT.jpg\n"
      "       make_content shutter-sound OUTPUT.wav\n"
      "       make_content menu-sound NUMBER OUTPUT.wav\n"
      "       make_content script SOURCE.lua OUTPUT.scb\n"
      "       make_content scene-pictures FOLDER\n"
      "       make_content portrait-pictures FOLDER\n"
      "       make_content star-picture OUTPUT.png\n"
      "       make_content title items|animations|names|pages|code SOURCE.txt OUTPUT.dat\n"
      "       make_content title-pictures FOLDER\n"
      "       make_content save-load-pictures FOLDER\n"
      "       make_content voice-line SEED OUTPUT.ogg\n"
      "       make_content music-loop OUTPUT.wav\n"
      "       make_content ambient-sound OUTPUT.wav\n"
      "       make_content staff-roll SOURCE.txt OUTPUT.dat\n"
      "       make_content articulated SOURCE.(sspj|ssae|ssce) OUTPUT\n"
      "       make_content articulated-picture OUTPUT.png\n"
      "       make_content data-table unit|skill|level|passive|shop|grow|master|difficulty|image SOURCE.txt "
      "OUTPUT.dat\n"
      "       make_content battle-text SOURCE.txt OUTPUT.dat\n"
      "       make_content battle-config SOURCE.txt OUTPUT.dat\n"
      "       make_content battle-icons OUTPUT.png\n"
      "       make_content model-file settings|model|motion|expression|physics|pose SOURCE OUTPUT\n"
      "       make_content model-texture OUTPUT.png\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const char* command = argv[1];
  if (std::strcmp(command, "frames") == 0 && argc == 4) return content::CompileFrames(argv[2], argv[3]);
  if (std::strcmp(command, "cursors") == 0 && argc == 4) return content::CompileCursors(argv[2], argv[3]);
  if (std::strcmp(command, "names") == 0 && argc == 4) return content::CompileNames(argv[2], argv[3]);
  if (std::strcmp(command, "message-back") == 0 && argc == 3) return content::DrawMessageBack(argv[2]);
  if (std::strcmp(command, "data-table") == 0 && argc == 5)
    return content::CompileDataTable(argv[2], argv[3], argv[4]);
  if (std::strcmp(command, "battle-text") == 0 && argc == 4)
    return content::CompileBattleText(argv[2], argv[3]);
  if (std::strcmp(command, "battle-config") == 0 && argc == 4)
    return content::CompileBattleConfig(argv[2], argv[3]);
  if (std::strcmp(command, "battle-icons") == 0 && argc == 3) return content::DrawBattleIcons(argv[2]);
  if (std::strcmp(command, "articulated") == 0 && argc == 4)
    return content::CompileArticulated(argv[2], argv[3]);
  if (std::strcmp(command, "articulated-picture") == 0 && argc == 3)
    return content::DrawArticulatedPicture(argv[2]);
  if (std::strcmp(command, "model-file") == 0 && argc == 5)
    return content::CompilePortraitModelFile(argv[2], argv[3], argv[4]);
  if (std::strcmp(command, "model-texture") == 0 && argc == 3)
    return content::DrawPortraitModelTexture(argv[2]);
  if (std::strcmp(command, "mark-picture") == 0 && argc == 3) return content::DrawMarkPicture(argv[2]);
  if (std::strcmp(command, "message-frame-picture") == 0 && argc == 3)
    return content::DrawMessageFramePicture(argv[2]);
  if (std::strcmp(command, "voice-mark-picture") == 0 && argc == 3)
    return content::DrawVoiceMarkPicture(argv[2]);
  if (std::strcmp(command, "sprite") == 0 && argc == 4) return content::CompileSprite(argv[2], argv[3]);
  if (std::strcmp(command, "pictures") == 0 && argc == 3) return content::DrawPictures(argv[2]);
  if (std::strcmp(command, "balloon-picture") == 0 && argc == 4)
    return content::DrawBalloonPicture(argv[2], argv[3]);
  if (std::strcmp(command, "field-pictures") == 0 && argc == 3) return content::DrawFieldPictures(argv[2]);
  if (std::strcmp(command, "doc-text") == 0 && argc == 4) return content::CompileDocText(argv[2], argv[3]);
  if (std::strcmp(command, "news-background") == 0 && argc == 3) return content::DrawNewsBackground(argv[2]);
  if (std::strcmp(command, "shutter-sound") == 0 && argc == 3) return content::MakeShutterSound(argv[2]);
  if (std::strcmp(command, "menu-sound") == 0 && argc == 4) return content::MakeMenuSound(argv[2], argv[3]);
  if (std::strcmp(command, "voice-line") == 0 && argc == 4) return content::MakeVoiceLine(argv[2], argv[3]);
  if (std::strcmp(command, "music-loop") == 0 && argc == 3) return content::MakeMusicLoop(argv[2]);
  if (std::strcmp(command, "ambient-sound") == 0 && argc == 3) return content::MakeAmbientSound(argv[2]);
  if (std::strcmp(command, "staff-roll") == 0 && argc == 4)
    return content::CompileStaffRoll(argv[2], argv[3]);
  if (std::strcmp(command, "script") == 0 && argc == 4) return content::CompileScript(argv[2], argv[3]);
  if (std::strcmp(command, "scene-pictures") == 0 && argc == 3) return content::DrawScenePictures(argv[2]);
  if (std::strcmp(command, "portrait-pictures") == 0 && argc == 3)
    return content::DrawPortraitPictures(argv[2]);
  if (std::strcmp(command, "star-picture") == 0 && argc == 3) return content::DrawStarPicture(argv[2]);
  if (std::strcmp(command, "title") == 0 && argc == 5)
    return content::CompileTitle(argv[2], argv[3], argv[4]);
  if (std::strcmp(command, "title-pictures") == 0 && argc == 3) return content::DrawTitlePictures(argv[2]);
  if (std::strcmp(command, "save-load-pictures") == 0 && argc == 3)
    return content::DrawSaveLoadPictures(argv[2]);
  if (std::strcmp(command, "model") == 0 && argc == 4) return content::CompileModel(argv[2], argv[3]);
  if (std::strcmp(command, "model-picture") == 0 && argc == 3) return content::DrawModelPicture(argv[2]);
  return Usage();
}
