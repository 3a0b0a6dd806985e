#pragma once

namespace corvane {

// The four built-in sound clips.
enum class TSound : int { Click = 0, NewClient = 1, Bye = 2, Calc = 3 };

// Starts a built-in clip asynchronously and returns at once; another number does nothing.
// The caller decides whether the PlaySounds setting applies.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  virtual void PlaySound(int index) = 0;
  void PlaySound(TSound sound) { PlaySound(static_cast<int>(sound)); }
};

}  // namespace corvane
