// The frame's advance and draw participants: each subsystem adds its own from
// its wiring file under a named rank, and the frame calls them in rank order.
#pragma once

#include <vector>

// Where each participant runs. The numbers only order them: a new subsystem
// takes a rank between two others without touching theirs.
namespace frame_rank {
// Advancing, after the input and before the scene begins.
inline constexpr int kSpritesAdvance = 100;
inline constexpr int kPlanesUpdate = 200;
inline constexpr int kMenusUpdate = 300;
inline constexpr int kWidgetsAdvance = 400;
inline constexpr int kBalloonsClearDrawn = 500;
// Drawing over the top process's picture, before the screenshot capture.
inline constexpr int kPlanesDraw = 100;
inline constexpr int kSpritesDraw = 200;
// The scripts' operation guide panels: over the scene, under the menus and boxes.
inline constexpr int kOperationGuidesDraw = 250;
inline constexpr int kMenusDraw = 300;
inline constexpr int kWidgetsDraw = 400;
inline constexpr int kBalloonsDraw = 500;
}  // namespace frame_rank

class frame_participants_t {
 public:
  using advance_t = void (*)(double step);
  using draw_t = void (*)();

  // Adds a participant at its rank; one of the same name is replaced (and
  // moves to the new rank). Equal ranks keep the order they were added in.
  void add_advance(int rank, const char* name, advance_t advance);
  void add_draw(int rank, const char* name, draw_t draw);
  void clear();

  void advance(double step) const;
  void draw() const;

 private:
  template <class F>
  struct entry_t {
    int rank;
    const char* name;
    F call;
  };
  template <class F>
  static void add(std::vector<entry_t<F>>& list, int rank, const char* name, F call);

  std::vector<entry_t<advance_t>> advancing_;
  std::vector<entry_t<draw_t>> drawing_;
};

// The one list the frame runs; the shell's wiring starts it afresh from the
// framework's participants (sprites and planes), DefaultFrameParticipants().
extern frame_participants_t FrameParticipants;
frame_participants_t DefaultFrameParticipants();
