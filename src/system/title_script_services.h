// The script calls of the title screen. The default object calls the script
// host; tests install a double.
#pragma once

#include <cstdint>

class title_script_services_t {
 public:
  virtual ~title_script_services_t() = default;

  virtual void SetResult(int32_t value);
  virtual bool CallScriptLabel(const char* script, const char* label);
  virtual bool ScriptHasLabel(const char* script, const char* label);
};

// Never null: the default object when none is set.
title_script_services_t& TitleScriptServices();
// Null puts the default back; the caller keeps the object alive.
void SetTitleScriptServices(title_script_services_t* services);
