#pragma once

#include <cstdint>
#include <functional>

#include "platform/codec/mm_result.h"

namespace corvane {

inline constexpr std::uint16_t kWaveFormatPcm = 0x0001;

// The layout of the audio a wave device records or plays. Only PCM reaches a device.
struct WaveFormat {
  std::uint16_t format_tag = kWaveFormatPcm;
  std::uint16_t channels = 1;
  std::uint32_t samples_per_sec = 22050;
  std::uint16_t block_align = 2;
  std::uint16_t bits_per_sample = 16;

  std::uint32_t BytesPerSecond() const { return samples_per_sec * block_align; }
  bool operator==(const WaveFormat&) const = default;
};

// True for a PCM layout the devices handle: 8 or 16 bits, 1 to 8 channels, a block align
// of channels × bits / 8 and a rate from 1000 to 384000 Hz.
bool IsDevicePcm(const WaveFormat& format);

// Flags of a WaveHeader, set by the device.
inline constexpr std::uint32_t kWaveHeaderDone = 0x01;
inline constexpr std::uint32_t kWaveHeaderPrepared = 0x02;
inline constexpr std::uint32_t kWaveHeaderInQueue = 0x10;

// One buffer handed to a device: the caller owns the header and its data and keeps both in
// place from AddBuffer/Write until the device has reported the buffer finished.
struct WaveHeader {
  std::uint8_t* data = nullptr;
  std::uint32_t buffer_length = 0;
  std::uint32_t bytes_recorded = 0;
  std::uintptr_t user = 0;
  std::uint32_t flags = 0;
  std::uint32_t loops = 0;
};

// Called on the runtime's loop, once for every buffer the device returns (filled, played or
// given back by a reset), in the order the device returned them, never from inside a call
// to the device.
using WaveDoneHandler = std::function<void(WaveHeader& header)>;

}  // namespace corvane
