/*
 * Implements the checks shared by every codec stream and leaves the conversion itself to the
 * subclass hooks. PrepareHeader reserves room through Reserve and records the header's buffers and
 * the preparing stream inside the header. Convert then requires the same stream and the same
 * buffers before it calls Process, and UnprepareHeader clears the mark. Size maps byte counts
 * through the subclass, and Reset hands on to Restart.
 */
#include "platform/codec/codec_stream.h"

#include <limits>
#include <new>

namespace corvane {

namespace {
// The Convert flags that are accepted; none of them is passed on to Process.
constexpr std::uint32_t kConvertFlags =
    ACM_STREAMCONVERTF_BLOCKALIGN | ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END;
}

MMRESULT CodecStream::Size(std::uint32_t input, std::uint32_t& output, std::uint32_t flags) const {
  std::uint64_t bytes = 0;
  // ACM_STREAMSIZEF_SOURCE is 0, so a flags value of zero asks for a destination size; any value
  // other than the two is rejected.
  if (flags == ACM_STREAMSIZEF_SOURCE) {
    bytes = DestinationBytesFor(input);
  } else if (flags == ACM_STREAMSIZEF_DESTINATION) {
    bytes = SourceBytesFor(input);
  } else {
    return MMSYSERR_INVALFLAG;
  }
  // Subclass counts are 64-bit; a count above 4294967295 cannot be returned, so it is refused
  // instead of truncated.
  if (bytes > std::numeric_limits<std::uint32_t>::max()) return MMSYSERR_INVALPARAM;
  output = static_cast<std::uint32_t>(bytes);
  return MMSYSERR_NOERROR;
}

MMRESULT CodecStream::PrepareHeader(AcmStreamHeader& header, std::uint32_t flags) {
  if (flags != 0) return MMSYSERR_INVALFLAG;
  if (header.cbStruct != kAcmStreamHeaderSize) return MMSYSERR_INVALPARAM;
  if (header.fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED) {
    // Preparing again on the same stream succeeds with no change; a header that another stream
    // prepared is busy until that stream unprepares it.
    return header.prepared_by == this ? MMSYSERR_NOERROR : ACMERR_BUSY;
  }
  // Both buffers must exist and be non-empty.
  if (!header.pbSrc || header.cbSrcLength == 0 || !header.pbDst || header.cbDstLength == 0) {
    return MMSYSERR_INVALPARAM;
  }
  try {
    // If Reserve runs out of memory, the header stays unprepared.
    Reserve(header.cbSrcLength, header.cbDstLength);
  } catch (const std::bad_alloc&) {
    return MMSYSERR_NOMEM;
  }
  header.prepared_by = this;
  header.prepared_src = header.pbSrc;
  header.prepared_src_length = header.cbSrcLength;
  header.prepared_dst = header.pbDst;
  header.prepared_dst_length = header.cbDstLength;
  // Assigning the flag, rather than or-ing it in, also clears DONE from an earlier use.
  header.fdwStatus = ACMSTREAMHEADER_STATUSF_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT CodecStream::UnprepareHeader(AcmStreamHeader& header, std::uint32_t flags) {
  if (flags != 0) return MMSYSERR_INVALFLAG;
  if (!(header.fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
  // Only the stream that prepared the header may unprepare it; the recorded buffer fields stay as
  // they are until the next prepare overwrites them.
  if (header.prepared_by != this) return MMSYSERR_INVALHANDLE;
  header.fdwStatus &= ~ACMSTREAMHEADER_STATUSF_PREPARED;
  header.prepared_by = nullptr;
  return MMSYSERR_NOERROR;
}

MMRESULT CodecStream::Convert(AcmStreamHeader& header, std::uint32_t flags) {
  if (flags & ~kConvertFlags) return MMSYSERR_INVALFLAG;
  if (header.cbStruct != kAcmStreamHeaderSize) return MMSYSERR_INVALPARAM;
  if (!(header.fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
  if (header.prepared_by != this) return MMSYSERR_INVALHANDLE;
  // The buffers are the ones that were prepared, and no larger.
  if (header.pbSrc != header.prepared_src || header.pbDst != header.prepared_dst ||
      header.cbSrcLength > header.prepared_src_length ||
      header.cbDstLength > header.prepared_dst_length) {
    // E.g. a header prepared with 1300 source bytes may convert 650 but not 1400, and a moved
    // pbSrc fails even when the length is smaller.
    return MMSYSERR_INVALPARAM;
  }
  // DONE is cleared first, so a failed Process leaves the header marked not done.
  header.fdwStatus &= ~ACMSTREAMHEADER_STATUSF_DONE;
  std::uint32_t used = 0;
  std::uint32_t written = 0;
  const MMRESULT result =
      Process(header.pbSrc, header.cbSrcLength, header.pbDst, header.cbDstLength, used, written);
  // On failure the used counts keep their earlier values.
  if (result != MMSYSERR_NOERROR) return result;
  header.cbSrcLengthUsed = used;
  header.cbDstLengthUsed = written;
  header.fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
  return MMSYSERR_NOERROR;
}

MMRESULT CodecStream::Reset(std::uint32_t flags) {
  if (flags != 0) return MMSYSERR_INVALFLAG;
  try {
    // Restart may allocate; running out of memory becomes MMSYSERR_NOMEM.
    Restart();
  } catch (const std::bad_alloc&) {
    return MMSYSERR_NOMEM;
  }
  return MMSYSERR_NOERROR;
}

}  // namespace corvane
