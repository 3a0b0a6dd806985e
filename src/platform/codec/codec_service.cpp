/*
 * Implements the codec service over parsed format blocks. StreamOpen classifies a source and
 * destination pair as GSM encode, GSM decode or PCM conversion and creates the matching stream
 * object. FormatSuggest builds a destination format from the source and from whichever destination
 * fields the caller's flags fix. IsPcm and IsGsm decide whether a format is valid, and MakePcm and
 * MakeGsm fill in the derived fields (block alignment, average byte rate) so that the formats they
 * build can pass those checks. No state is kept between calls.
 */
#include "platform/codec/codec_service.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>

#include "platform/codec/format_fields.h"
#include "platform/codec/gsm_streams.h"
#include "platform/codec/pcm_stream.h"

namespace corvane {

namespace {

// Channel and rate bounds that any accepted format, PCM or GSM, must fall inside.
constexpr std::uint32_t kMinRate = 1000;
constexpr std::uint32_t kMaxRate = 192000;
constexpr std::uint16_t kMaxChannels = 8;

bool PlausibleLayout(std::uint16_t channels, std::uint32_t rate) {
  return channels >= 1 && channels <= kMaxChannels && rate >= kMinRate && rate <= kMaxRate;
}

bool IsPcm(const FormatFields& f) {
  // PCM needs 8 or 16 bits and a block alignment of exactly one frame, e.g. 4 bytes for 2 channels
  // at 16 bits.
  return f.tag == kTagPcm && PlausibleLayout(f.channels, f.samples_per_sec) &&
         (f.bits_per_sample == 8 || f.bits_per_sample == 16) &&
         f.block_align == f.channels * (f.bits_per_sample / 8);
}

bool IsGsm(const FormatFields& f) {
  // GSM must be mono with the fixed block size and must carry at least two codec bytes that hold
  // the samples per block.
  return f.tag == kTagGsm610 && f.channels == 1 && PlausibleLayout(1, f.samples_per_sec) &&
         f.block_align == kGsmBlockBytes && f.cb_size >= 2 && f.codec_word == kGsmBlockSamples;
}

// The 16-bit mono PCM a GSM format decodes to.
bool IsGsmPcmSide(const FormatFields& pcm, const FormatFields& gsm) {
  return IsPcm(pcm) && pcm.channels == 1 && pcm.bits_per_sample == 16 &&
         pcm.samples_per_sec == gsm.samples_per_sec;
}

FormatFields MakePcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  FormatFields f;
  f.tag = kTagPcm;
  f.channels = channels;
  f.samples_per_sec = rate;
  f.bits_per_sample = bits;
  // Alignment is one frame and the byte rate follows from it: 2 channels at 16 bits and 22050 Hz
  // give 4 and 88200.
  f.block_align = static_cast<std::uint16_t>(channels * (bits / 8));
  f.avg_bytes_per_sec = rate * f.block_align;
  return f;
}

FormatFields MakeGsm(std::uint32_t rate) {
  FormatFields f;
  f.tag = kTagGsm610;
  f.channels = 1;
  f.samples_per_sec = rate;
  // The byte rate comes from whole blocks: at 8000 Hz, 8000 * 65 / 320 = 1625 bytes a second. It
  // is computed in 64 bits so that the product cannot overflow.
  f.avg_bytes_per_sec =
      static_cast<std::uint32_t>(std::uint64_t{rate} * kGsmBlockBytes / kGsmBlockSamples);
  f.block_align = kGsmBlockBytes;
  f.bits_per_sample = 0;
  // A cbSize of 2 declares the one 16-bit codec word after the header, which holds the samples per
  // block.
  f.cb_size = 2;
  f.codec_word = kGsmBlockSamples;
  return f;
}

enum class StreamKind { kNone, kGsmEncode, kGsmDecode, kPcm };

// Encoding is tried first: the destination must be valid GSM and the source must be 16-bit mono
// PCM at the same rate. Decoding is the mirror case. Any other pair is a PCM conversion, and only
// if PcmStream supports it.
StreamKind KindFor(const FormatFields& src, const FormatFields& dst) {
  if (IsGsm(dst) && IsGsmPcmSide(src, dst)) return StreamKind::kGsmEncode;
  if (IsGsm(src) && IsGsmPcmSide(dst, src)) return StreamKind::kGsmDecode;
  if (IsPcm(src) && IsPcm(dst) && PcmStream::Supports(src, dst)) return StreamKind::kPcm;
  return StreamKind::kNone;
}

// The only flags FormatSuggest accepts; any other bit is rejected.
constexpr std::uint32_t kSuggestFlags =
    ACM_FORMATSUGGESTF_WFORMATTAG | ACM_FORMATSUGGESTF_NCHANNELS |
    ACM_FORMATSUGGESTF_NSAMPLESPERSEC | ACM_FORMATSUGGESTF_WBITSPERSAMPLE;

}  // namespace

MMRESULT CodecService::StreamOpen(std::unique_ptr<CodecStream>* stream,
                                  std::span<const std::uint8_t> src,
                                  std::span<const std::uint8_t> dst, std::uint32_t flags) const {
  // Any flag other than query and non-real-time is rejected before the formats are parsed.
  if (flags & ~(ACM_STREAMOPENF_QUERY | ACM_STREAMOPENF_NONREALTIME)) return MMSYSERR_INVALFLAG;
  const bool query = flags & ACM_STREAMOPENF_QUERY;
  // A query needs no output pointer; a real open does.
  if (!query && !stream) return MMSYSERR_INVALPARAM;
  const std::optional<FormatFields> in = FormatFields::Parse(src);
  const std::optional<FormatFields> out = FormatFields::Parse(dst);
  if (!in || !out) return MMSYSERR_INVALPARAM;
  const StreamKind kind = KindFor(*in, *out);
  // A pair without a converter fails before anything is allocated, and this is also the answer a
  // query gets.
  if (kind == StreamKind::kNone) return ACMERR_NOTPOSSIBLE;
  if (query) return MMSYSERR_NOERROR;
  // An out-of-memory exception while the stream is created becomes MMSYSERR_NOMEM, and *stream
  // keeps its old value because the exception is thrown before the assignment.
  try {
    switch (kind) {
      case StreamKind::kGsmEncode:
        *stream = std::make_unique<GsmEncodeStream>();
        break;
      case StreamKind::kGsmDecode:
        *stream = std::make_unique<GsmDecodeStream>();
        break;
      case StreamKind::kPcm:
        *stream = std::make_unique<PcmStream>(*in, *out);
        break;
      // Not reached, because kNone has already returned.
      case StreamKind::kNone:
        break;
    }
  } catch (const std::bad_alloc&) {
    return MMSYSERR_NOMEM;
  }
  return MMSYSERR_NOERROR;
}

MMRESULT CodecService::StreamClose(std::unique_ptr<CodecStream>& stream,
                                   std::uint32_t flags) const {
  // Closing takes no flags, and a null stream counts as an invalid handle.
  if (flags != 0) return MMSYSERR_INVALFLAG;
  if (!stream) return MMSYSERR_INVALHANDLE;
  stream.reset();
  return MMSYSERR_NOERROR;
}

MMRESULT CodecService::FormatSuggest(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst,
                                     std::uint32_t flags) const {
  if (flags & ~kSuggestFlags) return MMSYSERR_INVALFLAG;
  const std::optional<FormatFields> in = FormatFields::Parse(src);
  // The destination must hold at least a header, so that the fixed fields can be read from it.
  if (!in || dst.size() < kFormatHeaderSize) return MMSYSERR_INVALPARAM;
  // The fields the caller fixed, read from the destination's header (its codec bytes do not
  // matter here).
  std::array<std::uint8_t, kFormatHeaderSize> header{};
  std::copy_n(dst.begin(), kFormatHeaderSize, header.begin());
  // Zeroing cbSize (offsets 16 and 17 of the header) makes the copy read as a block with no codec
  // bytes.
  header[16] = header[17] = 0;
  const FormatFields wanted = *FormatFields::Parse(header);

  // Without the tag flag the suggestion is PCM.
  const std::uint16_t tag = (flags & ACM_FORMATSUGGESTF_WFORMATTAG) ? wanted.tag : kTagPcm;
  FormatFields suggestion;
  if (tag == kTagPcm) {
    // A valid PCM source is its own starting point, with its codec fields cleared. A non-PCM
    // source with a plausible layout starts as 16-bit PCM with the same channels and rate, e.g.
    // GSM at 8000 Hz gives mono 16-bit 8000 Hz.
    if (IsPcm(*in)) {
      suggestion = *in;
      suggestion.cb_size = 0;
      suggestion.codec_word = 0;
    } else if (PlausibleLayout(in->channels, in->samples_per_sec)) {
      suggestion = MakePcm(in->channels, in->samples_per_sec, 16);
    } else {
      return ACMERR_NOTPOSSIBLE;
    }
    const std::uint16_t channels =
        (flags & ACM_FORMATSUGGESTF_NCHANNELS) ? wanted.channels : suggestion.channels;
    const std::uint32_t rate = (flags & ACM_FORMATSUGGESTF_NSAMPLESPERSEC)
                                   ? wanted.samples_per_sec
                                   : suggestion.samples_per_sec;
    const std::uint16_t bits = (flags & ACM_FORMATSUGGESTF_WBITSPERSAMPLE)
                                   ? wanted.bits_per_sample
                                   : suggestion.bits_per_sample;
    // The format is rebuilt so that alignment and byte rate follow any fixed fields; a
    // caller-fixed 24 bits or 9 channels fails IsPcm here.
    suggestion = MakePcm(channels, rate, bits);
    if (!IsPcm(suggestion)) return ACMERR_NOTPOSSIBLE;
  } else if (tag == kTagGsm610) {
    // GSM is suggested only for a PCM source and at the source's rate. Any fixed fields must agree
    // with mono, that rate and zero bits.
    if (!IsPcm(*in)) return ACMERR_NOTPOSSIBLE;
    suggestion = MakeGsm(in->samples_per_sec);
    if ((flags & ACM_FORMATSUGGESTF_NCHANNELS) && wanted.channels != 1) return ACMERR_NOTPOSSIBLE;
    if ((flags & ACM_FORMATSUGGESTF_NSAMPLESPERSEC) &&
        wanted.samples_per_sec != suggestion.samples_per_sec) {
      return ACMERR_NOTPOSSIBLE;
    }
    if ((flags & ACM_FORMATSUGGESTF_WBITSPERSAMPLE) && wanted.bits_per_sample != 0) {
      return ACMERR_NOTPOSSIBLE;
    }
  } else {
    return ACMERR_NOTPOSSIBLE;
  }
  // The destination must also hold the codec bytes; a GSM suggestion needs 20 bytes, the header
  // plus its 2-byte word.
  if (dst.size() < kFormatHeaderSize + suggestion.cb_size) return MMSYSERR_INVALPARAM;
  std::fill(dst.begin(), dst.end(), std::uint8_t{0});
  suggestion.Write(dst);
  return MMSYSERR_NOERROR;
}

}  // namespace corvane
