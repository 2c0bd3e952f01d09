// The title screen's hover balloon: the default object keeps one text
// balloon; tests install a double.
#pragma once

#include <cstdint>

class title_balloon_services_t {
 public:
  virtual ~title_balloon_services_t() = default;

  virtual void CreateBalloon(int32_t x, int32_t y, const char* text);
  virtual void DeleteBalloon();
  virtual bool BalloonExists();
  virtual void DrawBalloon();
  // The setting "BalloonTime", milliseconds.
  virtual int32_t BalloonTimeMs();
};

// Never null: the default object when none is set.
title_balloon_services_t& TitleBalloonServices();
// Null puts the default back; the caller keeps the object alive.
void SetTitleBalloonServices(title_balloon_services_t* services);
