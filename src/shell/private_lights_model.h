#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "shell/view_changes.h"

namespace corvane {

// The three private channel lights PVC1 to PVC3: lit, Tag (the slot's channel, 0 = none)
// and Hint. Slots are numbered 1 to 3. Reports "PVC<k>" with "<lit|dark> <tag> <hint>".
class PrivateLightsModel {
 public:
  struct Light {
    bool lit = false;
    std::int32_t tag = 0;
    std::string hint;
    friend bool operator==(const Light&, const Light&) = default;
  };

  explicit PrivateLightsModel(const ViewChanges& changes) : changes_(changes) {}

  // Slot outside 1 to 3: a dark light, and Set does nothing.
  const Light& Get(int slot) const;
  void Set(int slot, Light light);

 private:
  const ViewChanges& changes_;
  std::array<Light, 3> lights_{};
  Light none_{};
};

}  // namespace corvane
