/*
 * Draws one run's ClientID by passing the system's random device to the templated digit generator.
 */
#include "app/client_id.h"

namespace corvane {

std::string MakeClientID() {
  std::random_device device;
  return MakeClientID(device);
}

}  // namespace corvane
