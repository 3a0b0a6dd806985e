/*
 * Builds the default public channel table, where index i is named "Channel i+1" and keeps the
 * default state.
 */
#include "server/server_config.h"

namespace corvane {

std::array<PublicChannel, kPublicChannels> ServerConfig::DefaultPublicChannels() {
  std::array<PublicChannel, kPublicChannels> channels;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    channels[i].name = "Channel " + std::to_string(i + 1);
  }
  return channels;
}

}  // namespace corvane
