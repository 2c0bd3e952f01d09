// The pictures of the battle figures, drawn here:
//   "unit-picture NUMBER OUTPUT.png"  the cells of the sprite figure of a
//       sample unit (its character number, as in its sprite's name
//       ch<NUMBER>): 640 × 320, ten poses of 64 × 64 from left to right
//       (stand, stand bobbing, two running steps, wind-up, blow, hurt,
//       falling, lying, casting) in five rows of facings, row d facing
//       d × 45° away from the viewer's side: 0 towards the viewer, 2 to the
//       left, 4 away. Each unit has a body shape and a colour of its own;
//       a wedge on the ground and the eyes show where it faces.
//   "shadow-picture OUTPUT.png"  the figures' blob shadow: a soft black disc.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands.h"
#include "output.h"
#include "paint.h"
#include "picture.h"

namespace content {

namespace {

constexpr int kUnitCell = 64;
constexpr int kPoses = 10;
constexpr int kFacings = 5;

enum pose_t { stand, stand_bob, run_a, run_b, wind_up, blow, hurt, falling, lying, casting };

enum unit_shape_t { person, small_beast, boar, horned };

struct unit_look_t {
  int number;
  unit_shape_t shape;
  rgba_t colour;
};

// The sample units, by character number (their race ids, in decimal).
constexpr unit_look_t kUnitLooks[] = {
    {10, person, {60, 110, 220, 255}},        // the player character
    {257, person, {240, 150, 40, 255}},       // ヒナタ
    {258, person, {40, 180, 170, 255}},       // シズク
    {259, person, {190, 130, 60, 255}},       // コハク
    {513, small_beast, {90, 160, 60, 255}},   // コボルト
    {514, boar, {130, 90, 60, 255}},          // 大イノシシ
    {515, horned, {140, 60, 170, 255}},       // 洞窟の主
    {516, small_beast, {180, 140, 70, 255}},  // 弓コボルト
};

// An ellipse with a darker rim.
void paint_body(picture_t& p, double cx, double cy, double rx, double ry, rgba_t colour) {
  paint_ellipse(p, cx, cy, rx + 1.2, ry + 1.2, mixed_colour(colour, {0, 0, 0, 255}, 0.6));
  paint_ellipse(p, cx, cy, rx, ry, colour);
}

void paint_triangle(picture_t& p, const double (&v)[3][2], rgba_t colour) {
  const double left = std::min({v[0][0], v[1][0], v[2][0]}), right = std::max({v[0][0], v[1][0], v[2][0]});
  const double top = std::min({v[0][1], v[1][1], v[2][1]}), bottom = std::max({v[0][1], v[1][1], v[2][1]});
  paint_fill(p, static_cast<int>(left) - 1, static_cast<int>(top) - 1, static_cast<int>(right) + 2,
             static_cast<int>(bottom) + 2, colour, [&](double x, double y) {
               const auto side = [&](int a, int b) {
                 return (v[b][0] - v[a][0]) * (y - v[a][1]) - (v[b][1] - v[a][1]) * (x - v[a][0]);
               };
               const double s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
               return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
             });
}

// One cell: the unit in a pose, facing row `facing`, its top-left at (left, top).
void draw_cell(picture_t& p, const unit_look_t& look, pose_t pose, int facing, int left, int top) {
  // The facing on the screen: down towards the viewer, left, up away; the
  // ground is seen at a slant, so its vertical half is halved.
  const double angle = facing * M_PI / 4;
  const double fx = -std::sin(angle), fy = std::cos(angle);
  const rgba_t dark = mixed_colour(look.colour, {0, 0, 0, 255}, 0.55);
  const rgba_t light = mixed_colour(look.colour, {255, 255, 255, 255}, 0.45);
  const rgba_t eye{20, 20, 30, 255};
  const double cx = left + 32.0, ground = top + 56.0;
  const bool big = look.shape == horned, wide = look.shape == boar;
  const double scale = big ? 1.1 : look.shape == small_beast ? 0.8 : 1.0;

  // The facing wedge on the ground, under everything.
  const double tip_x = cx + fx * 16, tip_y = ground + fy * 6;
  const double base_x = cx + fx * 5, base_y = ground + fy * 2;
  const double side_x = -fy * 6, side_y = fx * 3;
  const double wedge[3][2] = {
      {tip_x, tip_y}, {base_x + side_x, base_y + side_y}, {base_x - side_x, base_y - side_y}};
  paint_triangle(p, wedge, {250, 240, 120, 230});

  if (pose == lying) {
    paint_body(p, cx, ground - 5, wide ? 24 : 19 * scale, 6, look.colour);
    paint_body(p, cx + (fx < 0 ? -1 : 1) * (wide ? 22 : 18) * scale, ground - 7, 7 * scale, 6, light);
    return;
  }
  // Offsets of the pose: a bob, a lean into the step or the blow, a recoil.
  double dx = 0, dy = 0, lean = 0, squash = 1;
  switch (pose) {
    case stand_bob:
      dy = 1.5, squash = 0.94;
      break;
    case run_a:
    case run_b:
      lean = 3, dy = pose == run_a ? -1.5 : 0;
      break;
    case blow:
      lean = 4;
      break;
    case hurt:
      dx = -fx * 3, dy = -2, lean = -3;
      break;
    case falling:
      dy = 5, squash = 0.7, lean = -4;
      break;
    default:
      break;
  }
  const bool back = facing >= 3;  // the head hides the face
  rgba_t skin = look.colour, body = look.colour;
  if (pose == hurt) skin = body = mixed_colour(look.colour, {255, 255, 255, 255}, 0.55);

  // Feet, the two of a step apart.
  const double step = pose == run_a ? 4 : pose == run_b ? -4 : 0;
  for (int side = -1; side <= 1; side += 2) {
    const double foot_x = cx + dx + side * 6 * scale + step * side * fx * 0.5;
    paint_body(p, foot_x + fx * step * 0.5 * side, ground - 2 + fy * side * step * 0.3, 4 * scale, 2.5, dark);
  }
  if (wide) {
    // A beast on four legs: a long low body, the head out to its front.
    const double bx = cx + dx + fx * lean * 0.5, by = ground - 14 + dy;
    const double head_x = bx + fx * 15, head_y = by + 2 + fy * 4;
    if (back) paint_body(p, head_x, head_y, 9, 8, skin);
    paint_body(p, bx, by, 12 + 10 * std::fabs(fx), 11 * squash, body);
    if (!back) {
      paint_body(p, head_x, head_y, 9, 8, skin);
      paint_ellipse(p, head_x + fx * 7, head_y + 3, 3.5, 2.5, light);  // the snout
      for (int side = -1; side <= 1; side += 2)
        if (facing == 0 || side * fx <= 0)
          paint_ellipse(p, head_x + side * 3.5 + fx * 3, head_y - 2, 1.4, 1.6, eye);
    }
  } else {
    const double bx = cx + dx + fx * lean * 0.4, by = ground - 18 * scale + dy;
    const double hx = cx + dx + fx * lean, hy = by - 17 * scale * squash;
    paint_body(p, bx, by, 11 * scale, 13 * scale * squash, body);
    // Ears for the beasts, horns for the master of the cave.
    if (look.shape != person)
      for (int side = -1; side <= 1; side += 2) {
        const double ear[3][2] = {{hx + side * 4 * scale, hy - 5 * scale},
                                  {hx + side * 11 * scale, hy - 13 * scale},
                                  {hx + side * 9 * scale, hy - 2 * scale}};
        paint_triangle(p, ear, big ? rgba_t{235, 225, 200, 255} : dark);
      }
    paint_body(p, hx, hy, 9 * scale, 9 * scale, mixed_colour(skin, {255, 230, 200, 255}, 0.4));
    if (!back) {
      const double ex = hx + fx * 4 * scale;
      if (facing == 0) {
        paint_ellipse(p, ex - 3.5 * scale, hy, 1.4, 1.8, eye);
        paint_ellipse(p, ex + 3.5 * scale, hy, 1.4, 1.8, eye);
      } else {
        paint_ellipse(p, ex + fx * 1.5, hy, 1.4, 1.8, eye);
        if (facing == 1) paint_ellipse(p, ex + 5 * scale, hy, 1.2, 1.6, eye);
      }
    }
    // The arm: raised for the wind-up, thrust to the front for the blow,
    // both up to cast.
    if (pose == wind_up) paint_bar(p, bx, by - 4, bx - fx * 5, by - 24 * scale, 3.5, light);
    if (pose == blow) paint_bar(p, bx, by - 2, bx + fx * 22, by - 2 + fy * 10, 3.5, light);
    if (pose == casting) {
      paint_bar(p, bx - 6, by - 4, bx - 10, by - 22 * scale, 3, light);
      paint_bar(p, bx + 6, by - 4, bx + 10, by - 22 * scale, 3, light);
    }
  }
  if (pose == casting) paint_ellipse(p, cx, top + 8.0, 7, 5, {255, 250, 160, 170});
}

const unit_look_t* find_look(const char* number) {
  char* end = nullptr;
  const long n = std::strtol(number, &end, 10);
  if (end == number || *end != '\0') return nullptr;
  for (const unit_look_t& look : kUnitLooks)
    if (look.number == n) return &look;
  return nullptr;
}

}  // namespace

bool UnitColour(int number, rgba_t* colour) {
  for (const unit_look_t& look : kUnitLooks)
    if (look.number == number) {
      *colour = look.colour;
      return true;
    }
  return false;
}

int DrawUnitPicture(const char* number, const char* output_path) {
  const unit_look_t* look = find_look(number);
  if (!look) {
    std::fprintf(stderr, "unit-picture: '%s' is no sample unit's number\n", number);
    return 1;
  }
  picture_t picture(kUnitCell * kPoses, kUnitCell * kFacings);
  for (int facing = 0; facing < kFacings; ++facing)
    for (int pose = 0; pose < kPoses; ++pose)
      draw_cell(picture, *look, static_cast<pose_t>(pose), facing, pose * kUnitCell, facing * kUnitCell);
  return WriteContentFile(output_path, EncodePng(picture)) ? 0 : 1;
}

int DrawShadowPicture(const char* output_path) {
  picture_t picture(kUnitCell, kUnitCell);
  for (int y = 0; y < kUnitCell; ++y)
    for (int x = 0; x < kUnitCell; ++x) {
      const double u = (x + 0.5) / (kUnitCell / 2.0) - 1, v = (y + 0.5) / (kUnitCell / 2.0) - 1;
      const double fall = std::max(0.0, 1 - (u * u + v * v));
      picture.at(x, y) = {0, 0, 0, static_cast<uint8_t>(std::lround(255 * fall * fall))};
    }
  return WriteContentFile(output_path, EncodePng(picture)) ? 0 : 1;
}

}  // namespace content
