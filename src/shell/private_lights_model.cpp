/*
 * Holds three lights in slots 1 to 3 and reports "PVC<slot>" only when a slot's light really
 * changes; any other slot reads as none_ and ignores writes.
 */
#include "shell/private_lights_model.h"

#include <utility>

namespace corvane {

const PrivateLightsModel::Light& PrivateLightsModel::Get(int slot) const {
  if (slot < 1 || slot > 3) return none_;
  return lights_[static_cast<std::size_t>(slot - 1)];
}

void PrivateLightsModel::Set(int slot, Light light) {
  if (slot < 1 || slot > 3) return;
  Light& current = lights_[static_cast<std::size_t>(slot - 1)];
  if (current == light) return;
  current = std::move(light);
  // Slot 2, lit, tag 5, hint "x" reports "PVC2" with "lit 5 x".
  changes_.Report("PVC" + std::to_string(slot), std::string(current.lit ? "lit " : "dark ") +
                                                    std::to_string(current.tag) + " " +
                                                    current.hint);
}

}  // namespace corvane
