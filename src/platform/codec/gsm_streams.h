#pragma once

#include <cstdint>
#include <memory>

#include "platform/codec/codec_stream.h"

struct gsm_state;

namespace corvane {

// GSM 06.10 in 65-byte blocks of 320 samples (two 160-sample frames, the second frame
// starting in the middle of byte 32). PCM side: 16-bit mono at the block format's rate.
inline constexpr std::uint32_t kGsmBlockBytes = 65;
inline constexpr std::uint32_t kGsmBlockSamples = 320;
inline constexpr std::uint32_t kGsmPcmBlockBytes = kGsmBlockSamples * 2;

struct GsmStateDeleter {
  void operator()(gsm_state* state) const;
};
using GsmState = std::unique_ptr<gsm_state, GsmStateDeleter>;

// A fresh codec state in the 65-byte block packing. Throws std::bad_alloc when none can be made.
GsmState MakeGsmState();

// 16-bit mono PCM to GSM 06.10 blocks.
class GsmEncodeStream final : public CodecStream {
 public:
  GsmEncodeStream() : state_(MakeGsmState()) {}

 protected:
  std::uint64_t DestinationBytesFor(std::uint64_t source_bytes) const override {
    return source_bytes / kGsmPcmBlockBytes * kGsmBlockBytes;
  }
  std::uint64_t SourceBytesFor(std::uint64_t destination_bytes) const override {
    return destination_bytes / kGsmBlockBytes * kGsmPcmBlockBytes;
  }
  MMRESULT Process(const std::uint8_t* src, std::uint32_t src_length, std::uint8_t* dst,
                   std::uint32_t dst_length, std::uint32_t& src_used,
                   std::uint32_t& dst_used) override;
  void Restart() override { state_ = MakeGsmState(); }

 private:
  GsmState state_;
};

// GSM 06.10 blocks to 16-bit mono PCM.
class GsmDecodeStream final : public CodecStream {
 public:
  GsmDecodeStream() : state_(MakeGsmState()) {}

 protected:
  std::uint64_t DestinationBytesFor(std::uint64_t source_bytes) const override {
    return source_bytes / kGsmBlockBytes * kGsmPcmBlockBytes;
  }
  std::uint64_t SourceBytesFor(std::uint64_t destination_bytes) const override {
    return destination_bytes / kGsmPcmBlockBytes * kGsmBlockBytes;
  }
  MMRESULT Process(const std::uint8_t* src, std::uint32_t src_length, std::uint8_t* dst,
                   std::uint32_t dst_length, std::uint32_t& src_used,
                   std::uint32_t& dst_used) override;
  void Restart() override { state_ = MakeGsmState(); }

 private:
  GsmState state_;
};

}  // namespace corvane
