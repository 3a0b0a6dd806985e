#pragma once

#include <cstdint>

namespace corvane {

// Whether an accepted voice datagram on `current_channel` keys the radio transmitter: the
// radio link is on and serves that channel. Channel numbers start at 1, so a link channel of
// 0 (the default) or below never keys, not even while no channel is selected yet and the
// current channel is 0 itself.
constexpr bool VoiceKeysRadio(bool radio_link_active, std::int32_t radio_link_channel,
                              std::int32_t current_channel) {
  return radio_link_active && radio_link_channel >= 1 && radio_link_channel == current_channel;
}

}  // namespace corvane
