#pragma once

#include <optional>
#include <string>

#include "platform/store/settings_store.h"

namespace corvane {

// One version of a settings file as the kill test's saver writes it: "Generation" = g in
// [Saver] and every key Value0 ... Value199 a long text that names g, so that a file cut
// short or mixed from two versions shows.
inline constexpr int kSavedValues = 200;

inline std::string SavedValue(int generation) {
  return "generation " + std::to_string(generation) + " " + std::string(60, 'x');
}

inline void WriteGeneration(SettingsStore& store, int generation) {
  store.WriteInteger("Saver", "Generation", generation);
  for (int i = 0; i < kSavedValues; ++i) {
    store.WriteString("Saver", "Value" + std::to_string(i), SavedValue(generation));
  }
}

// The generation an open store holds when every value belongs to it; empty otherwise.
inline std::optional<int> CompleteGeneration(const SettingsStore& store) {
  const int generation = store.ReadInteger("Saver", "Generation", -1);
  if (generation < 0) return std::nullopt;
  for (int i = 0; i < kSavedValues; ++i) {
    if (store.ReadString("Saver", "Value" + std::to_string(i), "") != SavedValue(generation)) {
      return std::nullopt;
    }
  }
  return generation;
}

}  // namespace corvane
