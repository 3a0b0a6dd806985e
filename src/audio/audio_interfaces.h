#pragma once

#include <cstddef>
#include <cstdint>

namespace corvane {

class TdeWaveFormat;
class IdeAudioObserver;

// A producer of audio blocks. Its observers receive every block, in the order they were added.
class IdeAudioSubject {
 public:
  // Appends `observer`; adding it twice makes two entries.
  virtual void AddObserver(IdeAudioObserver& observer) = 0;
  // Removes the first entry of `observer`, if any.
  virtual void RemoveObserver(IdeAudioObserver& observer) = 0;
  // The live descriptor of the blocks delivered (not a copy).
  virtual TdeWaveFormat& GetFormat() = 0;

 protected:
  ~IdeAudioSubject() = default;
};

// A consumer of audio blocks.
class IdeAudioObserver {
 public:
  // One block of `size` bytes from `subject`; `data` is valid only during the call.
  virtual void AudioData(IdeAudioSubject& subject, const std::uint8_t* data, std::size_t size) = 0;

 protected:
  ~IdeAudioObserver() = default;
};

}  // namespace corvane
