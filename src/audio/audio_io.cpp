/*
 * Implements the open/close sequence shared by capture and playback, and the bookkeeping of
 * pool-backed wave headers. Open and Close bump the generation around the derived OpenDevice and
 * CloseDevice. They free the pool, or retire it while a Delivery is in progress, so that blocks
 * handed to user code stay readable.
 */
#include "audio/audio_io.h"

#include <algorithm>
#include <new>

namespace corvane {

TdeAudioIO::TdeAudioIO(WaveDevices& devices) : devices_(devices) {}

// The derived devices close themselves: closing needs their device.
TdeAudioIO::~TdeAudioIO() {
  pool_.Free();
}

void TdeAudioIO::SetActive(bool value) {
  if (value == active_) return;
  if (value) {
    Open();
  } else {
    Close();
  }
}

void TdeAudioIO::Open() {
  if (active_) return;
  FreePool();
  if (BeforeOpen) BeforeOpen(*this);
  ++generation_;
  OpenDevice();
  active_ = true;
  if (AfterOpen) AfterOpen(*this);
}

void TdeAudioIO::Close() {
  if (!active_) return;
  if (BeforeClose) BeforeClose(*this);
  ++generation_;
  CloseDevice();
  FreePool();
  active_ = false;
  if (AfterClose) AfterClose(*this);
}

void TdeAudioIO::FreePool() {
  if (deliveries_ > 0) {
    pool_.Retire();
  } else {
    pool_.Free();
  }
}

void TdeAudioIO::Loaded() {
  if (auto_open_) Open();
}

WaveFormat DeviceFormatOf(const TdeWaveFormat& format) {
  WaveFormat device;
  device.format_tag = format.wFormatTag();
  device.channels = format.nChannels();
  device.samples_per_sec = format.nSamplesPerSec();
  device.block_align = format.nBlockAlign();
  device.bits_per_sample = format.wBitsPerSample();
  return device;
}

WaveFormat TdeAudioIO::DeviceFormat() const {
  return DeviceFormatOf(format_);
}

WaveHeader& TdeAudioIO::NewHeader() {
  std::uint8_t* block = pool_.Get(sizeof(WaveHeader));
  // The header lives in pool memory and is value-initialized in place, so every field starts at
  // zero.
  auto* header = new (block) WaveHeader{};
  queued_.push_back(header);
  return *header;
}

bool TdeAudioIO::IsQueued(const WaveHeader& header) const {
  return std::find(queued_.begin(), queued_.end(), &header) != queued_.end();
}

void TdeAudioIO::DropHeader(WaveHeader& header) {
  // Removes every entry for this header, then returns the data block before the header that
  // describes it.
  std::erase(queued_, &header);
  pool_.Return(header.data);
  pool_.Return(&header);
}

}  // namespace corvane
