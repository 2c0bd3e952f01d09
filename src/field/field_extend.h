// Environment files of fields ("%s\%s_env.txt"): the keyword grammar that
// changes a field's environment record over its defaults.
#pragma once

#include "core/view/field_environment.h"
#include "field/text_loader.h"

class CFieldExtend : public CTextLoader {
 public:
  // Fills `environment` (not owned).
  explicit CFieldExtend(SFieldEnvironment* environment)
      : CTextLoader("CFieldExtend"), environment_(environment) {}
  ~CFieldExtend() override = default;
  bool Parse(const char* first) override;

 private:
  // One directive; false after its error line.
  bool Directive(int keyword);
  // n decimals into `out`.
  bool TakeFloats(float* out, int n);
  // Three numbers as a 0 to 1 colour with alpha 1.
  bool TakeColor(D3DCOLORVALUE* out);
  // Three numbers as an opaque ARGB colour, each taken modulo 256.
  bool TakeArgb(D3DCOLOR* out);

  SFieldEnvironment* environment_;
};

// Runs a CFieldExtend over the file at `path` when it exists (disk or
// archive) and answers the parse result; false without touching the record
// when it does not. The record is not reset first.
bool LoadFieldExtend(SFieldEnvironment& environment, const char* path);
