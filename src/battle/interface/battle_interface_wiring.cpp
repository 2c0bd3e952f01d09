// The battle screen makes every battle's screen, and the stand-alone sprite
// figures and message boxes the facade's default hands to screens without a
// battle (the camp); it gives the scripts their control texts and the camp
// its pad key names; the scripts' operation guide panels live here, drawn by
// the frame and emptied by the game data's reset.
#include <memory>

#include "app/frame/frame_participants.h"
#include "battle/battle_screen.h"
#include "battle/battle_services.h"
#include "battle/interface/boxes/msgbox.h"
#include "battle/interface/guide/operation_guides.h"
#include "battle/interface/key_texts/key_texts.h"
#include "battle/interface/puppet/sprite_figure.h"
#include "battle/interface/screen/screen.h"
#include "data/game_state.h"

void register_battle_interface() {
  plovik::Interface::screen_factory() = [](plovik::core::has_3d_t& layer, plovik::core::has_adv_t& adv,
                                           plovik::stratum::stratum_t& floor) {
    return std::unique_ptr<plovik::Interface::interface_t>(
        std::make_unique<plovik::Interface::screen_t>(layer, adv, floor));
  };
  plovik::Interface::puppet_loader() = plovik::Interface::load_sprite_figure;
  plovik::battle::control_text_source() = plovik::Interface::control_key_text;
  plovik::Interface::interface_t::key_name_substituter() = [](std::string& text) {
    plovik::Interface::substitute_key_names(text);
  };
  // The camp's notices and questions are the battle's boxes too.
  plovik::Interface::interface_t::box_makers() = plovik::Interface::battle_box_makers();
  plovik::battle::operation_guide_source() = {plovik::Interface::is_operation_guide_shown,
                                              plovik::Interface::replace_operation_guides};
  plovik::data::game_state_hooks().flush_operation_guides = plovik::Interface::flush_operation_guides;
  FrameParticipants.add_draw(frame_rank::kOperationGuidesDraw, "operation guides",
                             plovik::Interface::draw_operation_guides);
}
