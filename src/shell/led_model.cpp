/*
 * Keeps each LED's lit state by name and reports only real changes; names never set read as dark.
 */
#include "shell/led_model.h"

namespace corvane {

bool LedModel::Lit(std::string_view name) const {
  const auto found = lit_.find(name);
  return found != lit_.end() && found->second;
}

void LedModel::Set(std::string_view name, bool lit) {
  if (Lit(name) == lit) return;
  lit_.insert_or_assign(std::string(name), lit);
  changes_.Report(name, lit ? "on" : "off");
}

}  // namespace corvane
