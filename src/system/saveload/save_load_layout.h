// Where the save and load menus' widgets sit and how large they are: one
// menu unit u = 1.25 x the scene scale (a 1024 x 576 design canvas), every
// size int(value x u + 0.5), positions in back-buffer pixels.
#pragma once

#include <cstdint>

// What the layout depends on besides the back buffer.
struct save_load_layout_input_t {
  float width = 1280.0f;  // back buffer
  float height = 720.0f;
  int32_t page_count = 10;
  float title_width = 0.0f, title_height = 0.0f;  // title image; 0 x 0 when missing
  float bin_width = 0.0f, bin_height = 0.0f;      // bin image; 0 x 0 when missing
  float frame_left_inset = 0.0f;                  // the panel frame's left inset
};

struct save_load_rect_t {
  float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
  float right() const { return left + width; }
  float bottom() const { return top + height; }
};

struct save_load_layout_t {
  double scale = 1.0;  // scene scale
  double unit = 1.25;  // u
  float scene_left = 0.0f, scene_top = 0.0f;
  float cell_width = 0.0f, cell_height = 0.0f;
  float grid_width = 0.0f, grid_height = 0.0f;
  float tab_height = 0.0f, label_width = 0.0f, tab_width = 0.0f;
  save_load_rect_t panel;
  save_load_rect_t tab_bar;
  save_load_rect_t grid;  // the page grids
  save_load_rect_t title;
  float bar_x = 0.0f, bar_top = 0.0f;  // save/load/back bar
  save_load_rect_t operation_bar;      // x, bottom and height; the width is the bar's own
  save_load_rect_t bin;
  float prompt_center_x = 0.0f, prompt_top = 0.0f;
  float thumbnail_width = 0.0f, thumbnail_height = 0.0f, thumbnail_margin = 0.0f;
  // Font sizes in pixels.
  int32_t font15 = 0, font12 = 0, prompt_font = 0, tab_font = 0, bar_font = 0;
};

// Scene scale min(width / 1280, height / 720).
double SaveLoadSceneScale(float width, float height);
// The whole table for a back buffer and the images present.
save_load_layout_t MakeSaveLoadLayout(const save_load_layout_input_t& in);
// int(value x u + 0.5).
float SaveLoadUnits(double value, double unit);
