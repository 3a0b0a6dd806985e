#include "platform/codec/gsm_streams.h"

#include <gsm.h>

#include <algorithm>
#include <new>

namespace corvane {

namespace {

constexpr std::uint32_t kFrameSamples = 160;
// The encoder writes the second frame of a block at byte 32 (completing the half byte the
// first frame left there); the decoder reads it from byte 33.
constexpr std::uint32_t kSecondFrameEncodeOffset = 32;
constexpr std::uint32_t kSecondFrameDecodeOffset = 33;

// Both frames of a block are coded from the frame type that starts a block, whatever came
// before, so a block stands on its own.
void StartBlock(gsm_state* state) {
  int index = 0;
  gsm_option(state, GSM_OPT_FRAME_INDEX, &index);
}

}  // namespace

void GsmStateDeleter::operator()(gsm_state* state) const {
  gsm_destroy(state);
}

GsmState MakeGsmState() {
  GsmState state(gsm_create());
  if (!state) throw std::bad_alloc();
  int one = 1;
  gsm_option(state.get(), GSM_OPT_WAV49, &one);
  return state;
}

MMRESULT GsmEncodeStream::Process(const std::uint8_t* src, std::uint32_t src_length,
                                  std::uint8_t* dst, std::uint32_t dst_length,
                                  std::uint32_t& src_used, std::uint32_t& dst_used) {
  const std::uint32_t blocks =
      std::min(src_length / kGsmPcmBlockBytes, dst_length / kGsmBlockBytes);
  gsm_signal samples[kGsmBlockSamples];
  for (std::uint32_t b = 0; b < blocks; ++b) {
    const std::uint8_t* in = src + b * kGsmPcmBlockBytes;
    for (std::uint32_t i = 0; i < kGsmBlockSamples; ++i) {
      samples[i] = static_cast<gsm_signal>(in[2 * i] | (in[2 * i + 1] << 8));
    }
    std::uint8_t* out = dst + b * kGsmBlockBytes;
    StartBlock(state_.get());
    gsm_encode(state_.get(), samples, out);
    gsm_encode(state_.get(), samples + kFrameSamples, out + kSecondFrameEncodeOffset);
  }
  src_used = blocks * kGsmPcmBlockBytes;
  dst_used = blocks * kGsmBlockBytes;
  return MMSYSERR_NOERROR;
}

MMRESULT GsmDecodeStream::Process(const std::uint8_t* src, std::uint32_t src_length,
                                  std::uint8_t* dst, std::uint32_t dst_length,
                                  std::uint32_t& src_used, std::uint32_t& dst_used) {
  const std::uint32_t blocks =
      std::min(src_length / kGsmBlockBytes, dst_length / kGsmPcmBlockBytes);
  // gsm_decode takes a non-const frame pointer but only reads it.
  gsm_byte frame[kGsmBlockBytes];
  gsm_signal samples[kGsmBlockSamples];
  for (std::uint32_t b = 0; b < blocks; ++b) {
    std::copy_n(src + b * kGsmBlockBytes, kGsmBlockBytes, frame);
    StartBlock(state_.get());
    // A frame the decoder rejects comes out as silence rather than stale samples.
    if (gsm_decode(state_.get(), frame, samples) != 0) {
      std::fill_n(samples, kFrameSamples, gsm_signal{0});
    }
    if (gsm_decode(state_.get(), frame + kSecondFrameDecodeOffset, samples + kFrameSamples) != 0) {
      std::fill_n(samples + kFrameSamples, kFrameSamples, gsm_signal{0});
    }
    std::uint8_t* out = dst + b * kGsmPcmBlockBytes;
    for (std::uint32_t i = 0; i < kGsmBlockSamples; ++i) {
      const auto v = static_cast<std::uint16_t>(samples[i]);
      out[2 * i] = static_cast<std::uint8_t>(v);
      out[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
  }
  src_used = blocks * kGsmBlockBytes;
  dst_used = blocks * kGsmPcmBlockBytes;
  return MMSYSERR_NOERROR;
}

}  // namespace corvane
