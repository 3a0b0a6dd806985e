#pragma once

#include <cstdint>

#include "platform/codec/mm_result.h"

namespace corvane {

// Flags of the codec service, in the values of the platform's audio compression manager.
inline constexpr std::uint32_t ACM_STREAMOPENF_QUERY = 0x00000001;
inline constexpr std::uint32_t ACM_STREAMOPENF_NONREALTIME = 0x00000004;
inline constexpr std::uint32_t ACM_FORMATSUGGESTF_WFORMATTAG = 0x00010000;
inline constexpr std::uint32_t ACM_FORMATSUGGESTF_NCHANNELS = 0x00020000;
inline constexpr std::uint32_t ACM_FORMATSUGGESTF_NSAMPLESPERSEC = 0x00040000;
inline constexpr std::uint32_t ACM_FORMATSUGGESTF_WBITSPERSAMPLE = 0x00080000;
inline constexpr std::uint32_t ACM_STREAMSIZEF_SOURCE = 0x00000000;
inline constexpr std::uint32_t ACM_STREAMSIZEF_DESTINATION = 0x00000001;
inline constexpr std::uint32_t ACM_STREAMCONVERTF_BLOCKALIGN = 0x00000004;
inline constexpr std::uint32_t ACM_STREAMCONVERTF_START = 0x00000010;
inline constexpr std::uint32_t ACM_STREAMCONVERTF_END = 0x00000020;

inline constexpr std::uint32_t ACMSTREAMHEADER_STATUSF_DONE = 0x00010000;
inline constexpr std::uint32_t ACMSTREAMHEADER_STATUSF_PREPARED = 0x00020000;

// Size of the platform's stream header record; a header must carry it in cbStruct.
inline constexpr std::uint32_t kAcmStreamHeaderSize = 84;

class CodecStream;

// A stream header: the source and destination buffers of one conversion. Prepare it once on
// a stream, then convert through it as often as needed; while prepared its buffers must not
// move and may not grow.
struct AcmStreamHeader {
  std::uint32_t cbStruct = kAcmStreamHeaderSize;
  std::uint32_t fdwStatus = 0;
  std::uint8_t* pbSrc = nullptr;
  std::uint32_t cbSrcLength = 0;
  std::uint32_t cbSrcLengthUsed = 0;
  std::uint8_t* pbDst = nullptr;
  std::uint32_t cbDstLength = 0;
  std::uint32_t cbDstLengthUsed = 0;

  // Kept by the stream that prepared the header (the platform record's reserved driver words).
  const CodecStream* prepared_by = nullptr;
  const std::uint8_t* prepared_src = nullptr;
  std::uint32_t prepared_src_length = 0;
  const std::uint8_t* prepared_dst = nullptr;
  std::uint32_t prepared_dst_length = 0;
};

// One open conversion stream of the codec service. Conversions consume whole source blocks
// only and leave the rest of the source for the next call. Closing is destruction.
class CodecStream {
 public:
  CodecStream(const CodecStream&) = delete;
  CodecStream& operator=(const CodecStream&) = delete;
  virtual ~CodecStream() = default;

  // ACM_STREAMSIZEF_SOURCE: the destination bytes that `input` source bytes can yield (0 for
  // less than a whole block); ACM_STREAMSIZEF_DESTINATION: the source bytes that fill at most
  // `input` destination bytes.
  MMRESULT Size(std::uint32_t input, std::uint32_t& output, std::uint32_t flags) const;
  MMRESULT PrepareHeader(AcmStreamHeader& header, std::uint32_t flags);
  MMRESULT UnprepareHeader(AcmStreamHeader& header, std::uint32_t flags);
  // Converts header.cbSrcLength bytes at pbSrc into pbDst (at most the prepared destination
  // length) and sets cbSrcLengthUsed and cbDstLengthUsed. Synchronous.
  MMRESULT Convert(AcmStreamHeader& header, std::uint32_t flags);
  // Forgets all stream state (history of the codec, pending resampler output).
  MMRESULT Reset(std::uint32_t flags);

 protected:
  CodecStream() = default;

  // Byte counts for Size; results above 32 bits are reported as invalid by Size.
  virtual std::uint64_t DestinationBytesFor(std::uint64_t source_bytes) const = 0;
  virtual std::uint64_t SourceBytesFor(std::uint64_t destination_bytes) const = 0;
  // Makes room for conversions of up to these lengths, so that Process never allocates.
  virtual void Reserve(std::uint32_t /*source_length*/, std::uint32_t /*destination_length*/) {}
  // Converts whole blocks from src into dst and reports what it used and wrote.
  virtual MMRESULT Process(const std::uint8_t* src, std::uint32_t src_length, std::uint8_t* dst,
                           std::uint32_t dst_length, std::uint32_t& src_used,
                           std::uint32_t& dst_used) = 0;
  virtual void Restart() = 0;
};

}  // namespace corvane
