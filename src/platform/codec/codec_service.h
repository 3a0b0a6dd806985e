#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/codec/codec_stream.h"
#include "platform/codec/mm_result.h"

namespace corvane {

// The codec service, in the shape of a classic audio compression manager. Formats are raw
// format blocks (18-byte header plus cbSize codec bytes). Behind it:
//   - GSM 06.10 (tag 0x31, mono, 65-byte blocks of 320 samples) to and from 16-bit mono PCM
//     at the same rate;
//   - PCM to PCM (8/16 bits, channels equal or one side mono, any rate from 1000 to 192000 Hz).
// The service holds no state; each open stream holds its own.
class CodecService {
 public:
  // Opens a stream from `src` to `dst` into *stream. With ACM_STREAMOPENF_QUERY it only
  // answers whether such a stream exists (stream may be null). ACM_STREAMOPENF_NONREALTIME
  // is accepted; every stream here runs in real time. ACMERR_NOTPOSSIBLE when the pair has no
  // converter, MMSYSERR_INVALPARAM for a malformed block.
  MMRESULT StreamOpen(std::unique_ptr<CodecStream>* stream, std::span<const std::uint8_t> src,
                      std::span<const std::uint8_t> dst, std::uint32_t flags) const;

  // Closes a stream: its prepared headers become unusable.
  MMRESULT StreamClose(std::unique_ptr<CodecStream>& stream, std::uint32_t flags) const;

  // Suggests in `dst` a format that `src` could be converted to. The ACM_FORMATSUGGESTF_*
  // flags name fields of `dst` that the suggestion keeps; the others are chosen here. A PCM
  // suggestion is made for any source with a plausible channel count and rate (the PCM the
  // source would decode to), so that whether a stream exists is left to the query. The
  // suggestion is written over the whole of `dst`, zeros past its header and codec bytes.
  MMRESULT FormatSuggest(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst,
                         std::uint32_t flags) const;
};

}  // namespace corvane
