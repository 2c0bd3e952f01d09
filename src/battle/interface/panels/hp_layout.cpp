/*
 * Defines the constant layout records for the player's and the valets' panels. base_hp_drawer_t
 * keeps pointers to the records it is given, so they have to outlive the panels.
 */
#include "battle/interface/panels/hp_layout.h"

namespace plovik::Interface {

const hp_layout_t kPlayerLayout{
    .level_font = {2, 2},
    .level_image = {1000, 1000},
    .level_number_at = {40, 27},
    .level_image_at = {40, 27},
    .level_align = {0, 0},
    .current_font = {3, 3},
    .maximum_font = {4, 4},
    .hp_at = {193, 24},
    .current_align = {1, 1},
    .maximum_align = {-1, 1},
};
// The player has one base picture for both looks, the valets have two.
const base_images_t kPlayerBaseImages{1100, 1100};

const hp_layout_t kValetLayout{
    .level_font = {2, 10},
    .level_image = {1000, 1001},
    .level_number_at = {38, 22},
    .level_image_at = {38, 23},
    .level_align = {-1, 0},
    .current_font = {4, 8},
    .maximum_font = {7, 9},
    .hp_at = {114, 19},
    .current_align = {1, 0},
    .maximum_align = {-1, 0},
};
const base_images_t kValetBaseImages{1109, 1110};

}  // namespace plovik::Interface
