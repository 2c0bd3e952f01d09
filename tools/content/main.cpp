// The content compiler: turns the text sources under content-src/ into the
// binary files of the sample game folder, and draws its pictures. Its
// sub-commands are the table below, from which both the usage and the
// dispatch come; run it without arguments for the list.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string_view>
#include <utility>

#include "commands.h"

namespace {

// One sub-command: its name, its arguments as the usage shows them, and the
// function that runs it with exactly that many arguments.
struct command_t {
  std::string_view name;
  // Words are split by exactly one space, since UsageMatchesFunctions counts the spaces.
  // Alternatives joined with "|" form one word, so the long list of "data-table" is a single
  // argument.
  std::string_view arguments;
  // Leaves out the program name and the sub-command's own name.
  int argument_count;
  // Gets argv from the first argument after the sub-command's name. The result becomes the exit
  // status of the process.
  int (*run)(char** arguments);
};

// The argument count and a caller of a sub-command's function, taken from
// its parameter list (all `const char*`).
template <auto Function>
struct invoker_t;
// Matches a pointer to a function returning int and deduces its parameter list. A function with
// another return type finds only the undefined primary template, so its table row does not
// compile.
template <class... Parameters, int (*Function)(Parameters...)>
struct invoker_t<Function> {
  static constexpr int count = static_cast<int>(sizeof...(Parameters));
  // Builds the indices 0 to count - 1, so a function of two parameters is called with arguments[0]
  // and arguments[1]. The array's length is not checked here: main must compare the counts first.
  static int run(char** arguments) { return call(arguments, std::index_sequence_for<Parameters...>{}); }
  template <size_t... I>
  static int call(char** arguments, std::index_sequence<I...>) {
    // Each char* converts to const char* on its own. A numeric parameter would not compile, which
    // is why NUMBER and SEED reach their functions as text.
    return Function(arguments[I]...);
  }
};

// The views do not own their text, so pass string literals, which live as long as the table.
template <auto Function>
constexpr command_t Command(std::string_view name, std::string_view arguments) {
  return {name, arguments, invoker_t<Function>::count, &invoker_t<Function>::run};
}

using namespace content;

// Must stay constexpr for the static_assert below to read it. Row order is the order of the usage
// list.
constexpr command_t kCommands[] = {
    Command<CompileFrames>("frames", "SOURCE.txt OUTPUT.dat"),
    Command<CompileCursors>("cursors", "SOURCE.txt OUTPUT.dat"),
    Command<CompileNames>("names", "SOURCE.txt OUTPUT.dat"),
    Command<DrawMessageBack>("message-back", "OUTPUT.png"),
    Command<DrawMarkPicture>("mark-picture", "OUTPUT.png"),
    Command<DrawMessageFramePicture>("message-frame-picture", "OUTPUT.png"),
    Command<DrawVoiceMarkPicture>("voice-mark-picture", "OUTPUT.png"),
    Command<CompileSprite>("sprite", "SOURCE.txt OUTPUT.spr"),
    Command<DrawPictures>("pictures", "FOLDER"),
    Command<DrawBalloonPicture>("balloon-picture", "SOURCE.txt OUTPUT.png"),
    Command<DrawFieldPictures>("field-pictures", "FOLDER"),
    Command<CompileFieldWay>("field-way", "SOURCE.txt OUTPUT.x"),
    Command<CompileModel>("model", "SOURCE.x OUTPUT.x"),
    Command<CompileFloorTiles>("floor-tiles", "SOURCE.txt FOLDER"),
    Command<DrawModelPicture>("model-picture", "OUTPUT.png"),
    Command<CompileDocText>("doc-text", "SOURCE.txt OUTPUT.txt"),
    Command<DrawNewsBackground>("news-background", "OUTPUT.jpg"),
    Command<MakeShutterSound>("shutter-sound", "OUTPUT.wav"),
    Command<MakeMenuSound>("menu-sound", "NUMBER OUTPUT.wav"),
    Command<CompileScript>("script", "SOURCE.lua OUTPUT.scb"),
    Command<DrawScenePictures>("scene-pictures", "FOLDER"),
    Command<DrawPortraitPictures>("portrait-pictures", "FOLDER"),
    Command<DrawStarPicture>("star-picture", "OUTPUT.png"),
    Command<CompileTitle>("title", "items|animations|names|pages|code SOURCE.txt OUTPUT.dat"),
    Command<DrawTitlePictures>("title-pictures", "FOLDER"),
    Command<DrawSaveLoadPictures>("save-load-pictures", "FOLDER"),
    Command<MakeVoiceLine>("voice-line", "SEED OUTPUT.ogg"),
    Command<MakeMusicLoop>("music-loop", "OUTPUT.wav"),
    Command<MakeAmbientSound>("ambient-sound", "OUTPUT.wav"),
    Command<CompileStaffRoll>("staff-roll", "SOURCE.txt OUTPUT.dat"),
    Command<CompileArticulated>("articulated", "SOURCE.(sspj|ssae|ssce) OUTPUT"),
    Command<DrawArticulatedPicture>("articulated-picture", "OUTPUT.png"),
    Command<CompileDataTable>("data-table",
                              "unit|skill|level|passive|shop|grow|master|deviltry|difficulty|image|room|"
                              "remover|capture|dropped|floor|field|chcode "
                              "SOURCE.txt "
                              "OUTPUT.dat"),
    Command<CompileBattleText>("battle-text", "SOURCE.txt OUTPUT.dat"),
    Command<CompileBattleConfig>("battle-config", "SOURCE.txt OUTPUT.dat"),
    Command<CompileBattleRange>("battle-range", "SOURCE.txt OUTPUT.dat"),
    Command<CompileBattleMotion>("battle-motion", "SOURCE.txt OUTPUT.dat"),
    Command<CompileBattlePuppet>("battle-puppet", "SOURCE.txt OUTPUT.dat"),
    Command<DrawUnitPicture>("unit-picture", "NUMBER OUTPUT.png"),
    Command<DrawShadowPicture>("shadow-picture", "OUTPUT.png"),
    Command<DrawBattleIcons>("battle-icons", "OUTPUT.png"),
    Command<DrawBattleFooters>("battle-footers", "OUTPUT.png"),
    Command<DrawBattleHud>("battle-hud", "OUTPUT.png"),
    Command<DrawHudPortraits>("hud-portraits", "FOLDER"),
    Command<DrawBattleSigns>("battle-signs", "OUTPUT.png"),
    Command<DrawMiasmaVeil>("miasma-veil", "OUTPUT.png"),
    Command<DrawAreaFramePicture>("area-frame", "OUTPUT.png"),
    Command<DrawHolePicture>("hole-picture", "OUTPUT.png"),
    Command<DrawEffectTextures>("effect-textures", "SOURCE.txt FOLDER"),
    Command<MakeEffectSounds>("effect-sounds", "SOURCE.txt FOLDER"),
    Command<DrawRadarPicture>("radar-picture", "OUTPUT.png"),
    Command<CompilePortraitModelFile>("model-file",
                                      "settings|model|motion|expression|physics|pose SOURCE OUTPUT"),
    Command<DrawPortraitModelTexture>("model-texture", "OUTPUT.png"),
};

// Each usage line names as many arguments as its function takes.
constexpr bool UsageMatchesFunctions() {
  return std::all_of(std::begin(kCommands), std::end(kCommands), [](const command_t& c) {
    // "SOURCE.txt OUTPUT.dat" has one space, which gives 2 arguments. An empty text would still
    // count as 1, so a function without parameters cannot pass this check.
    return static_cast<int>(std::count(c.arguments.begin(), c.arguments.end(), ' ')) + 1 == c.argument_count;
  });
}
// Compares only the number of arguments at compile time; their order and meaning are not checked.
static_assert(UsageMatchesFunctions(), "a usage line and its function disagree on the arguments");

int Usage() {
  const char* lead = "usage:";
  for (const command_t& c : kCommands) {
    // A string_view carries no promise of a terminating zero, so "%.*s" takes the length, which
    // must be an int. "%-6s" pads the lead to the width of "usage:", keeping later lines aligned
    // under the first.
    std::fprintf(stderr, "%-6s make_content %.*s %.*s\n", lead, static_cast<int>(c.name.size()),
                 c.name.data(), static_cast<int>(c.arguments.size()), c.arguments.data());
    lead = "";
  }
  // Differs from the 1 that sub-commands such as CompileFrames return on failure, so a caller can
  // tell a wrong command line from failed work.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before argv[1] is read.
  if (argc < 2) return Usage();
  const std::string_view name = argv[1];
  // Name and count must both match: "field-way a b" has argc 4, and 4 - 2 equals its two
  // parameters.
  for (const command_t& c : kCommands)
    if (c.name == name && c.argument_count == argc - 2) return c.run(argv + 2);
  // A known name with the wrong number of arguments ends here too, just like an unknown name.
  return Usage();
}
