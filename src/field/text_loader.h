// Keyword text files: the tokenizer shared by the material extension files of
// models and the environment files of fields (quoted tokens, "//" comments,
// push-back, code page 932 stepping), their error lines and the one keyword
// table both grammars look their words up in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CTextLoader {
 public:
  // `loader_name` opens every error line ("CXFileExtend", "CFieldExtend").
  explicit CTextLoader(const char* loader_name);
  CTextLoader(const CTextLoader&) = delete;
  CTextLoader& operator=(const CTextLoader&) = delete;

  // Where error lines go; the base writes each to the program log as data.
  virtual void Report(const char* text);
  virtual const char* Separators() const;
  virtual bool IsComment(const char* token) const;
  virtual bool IsDirective(const char* token) const;
  virtual bool IsNumber(const char* token) const;
  virtual bool IsDecimal(const char* token) const;
  // The grammar; `first` is the first token or null for an empty text.
  virtual bool Parse(const char* first) = 0;
  virtual ~CTextLoader() = 0;
  // Reads the file (loose first, then the archives) and parses it; false for
  // a missing or empty file or a grammar error.
  virtual bool LoadFile(const char* path);

  // Parses a text held in memory. A zero byte ends the text.
  bool ParseText(const void* bytes, size_t size);
  // The next token (the current one again after a push-back), comments
  // skipped; null at the end of the text.
  const char* NextToken();
  // The next NextToken returns the current token again.
  void PushBack() { pushed_back_ = true; }
  // One error line: "%s: error: file(%s): line(%d): " and the message.
  void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const std::string& loader_name() const { return loader_name_; }
  const std::string& path() const { return path_; }
  // The line of the current token (the last line without one).
  int CurrentLine() const;

 protected:
  // The token or "null" when the text ended, for error messages.
  static const char* Shown(const char* token) { return token ? token : "null"; }
  // The C library's conversions: a sign and the leading digits (saturated to
  // int), and a double stored as float.
  static int ToInt(const char* token);
  static float ToFloat(const char* token);

  // Required arguments: the next token when it is of its class (a number, a
  // decimal, any word that is no directive); false otherwise, the offending
  // token (or none) being current for the error message.
  bool TakeInt(int* out);
  bool TakeFloat(float* out);
  const char* TakeName();
  // Optional arguments: taken; absent at the end of the text or at a
  // directive (pushed back); bad for a token of another class.
  enum class optional_t { taken, absent, bad };
  optional_t OptionalInt(int* out);
  optional_t OptionalFloat(float* out);
  // The current token for error messages ("null" when there is none).
  const char* Current() const { return Shown(current_); }

 private:
  // The tokenizer: from `start`, or from where it stopped when null.
  char* Cut(char* start);
  // Skips comment lines after a tokenizer step.
  void SkipComments();

  std::string loader_name_;
  std::string path_ = "*";
  std::vector<char> text_;  // the file and two zero bytes; never cut
  std::vector<char> work_;  // the copy the tokenizer cuts (during a parse)
  size_t length_ = 0;       // bytes of the text before its first zero byte
  char* current_ = nullptr;
  char* position_ = nullptr;
  bool pushed_back_ = false;
};

// The words of both grammars, indexed 0 to 78.
constexpr int kExtendKeywordCount = 79;
extern const char* const ExtendKeywordTable[kExtendKeywordCount];
// Equality ignoring the case of single-byte letters; double-byte characters
// compare byte for byte.
bool EqualIgnoringCase(const char* a, const char* b);
// The index of the first word equal to `token` ignoring case; 79 for none.
int LookupExtendKeyword(const char* token);

// Indices of ExtendKeywordTable.
enum ExtendKeyword : int {
  kKwTexture = 0,
  kKwMaterial,
  kKwBlend,
  kKwNone,
  kKwCopy,
  kKwAlpha,
  kKwAdd,
  kKwSub,
  kKwAnti,
  kKwAlpha2,
  kKwAlpha3,
  kKwMask,
  kKwCopym,
  kKwCopya,
  kKwMulti,
  kKwStep,
  kKwAlpha0,
  kKwAdd0,
  kKwLayer,
  kKwZenable,
  kKwTrue,
  kKwFalse,
  kKwUsew,
  kKwZwrite,
  kKwOnly,
  kKwCull,
  kKwCw,
  kKwCcw,
  kKwCwCcw,
  kKwCcwCw,
  kKwPoket,
  kKwClip,
  kKwTrans,
  kKwWater,
  kKwReflect,
  kKwReflectCaster,
  kKwBump,
  kKwBumpmap,
  kKwCubemap,
  kKwNormalmap,
  kKwMultiLayer,
  kKwScroll,
  kKwAnime,
  kKwCaster,
  kKwReceiver,
  kKwZbias,
  kKwTrace,
  kKwEffectOnly,
  kKwNormalLight,
  kKwFogDisable,
  kKwLightDisable,
  kKwTitle,
  kKwBgImage,
  kKwBgColor,
  kKwBgForm,
  kKwFlat,
  kKwPipe,
  kKwSphere,
  kKwLandscape,
  kKwSky,
  kKwCamera,
  kKwCameraPos,
  kKwCameraAxis,
  kKwCameraAngle,
  kKwCameraZoom,
  kKwCameraSpeed,
  kKwCameraOffset,
  kKwPerspective,
  kKwLight,
  kKwLightDiffuse,
  kKwLightSpecular,
  kKwLightAmbient,
  kKwLightDir,
  kKwAmbient,
  kKwSpecular,
  kKwFog,
  kKwShadow,
  kKwShadowmap,
  kKwGlare,
  kKwNoKeyword
};
