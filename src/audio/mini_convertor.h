#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "audio/wave_format.h"
#include "platform/codec/codec_service.h"

namespace corvane {

// One codec stream of a converter: from one format to the next. Bytes that do not make a
// whole source block are held for the next call. Its buffers are allocated at the first
// convertible block and then stay in place.
class TMiniConvertor {
 public:
  TMiniConvertor(const CodecService& service, const TdeWaveFormat& source,
                 const TdeWaveFormat& destination);
  TMiniConvertor(const TMiniConvertor&) = delete;
  TMiniConvertor& operator=(const TMiniConvertor&) = delete;
  ~TMiniConvertor();

  // Opens the codec stream; EACMError "Cannot perform this action while active." when open.
  void Open(bool realtime);
  void Close();
  bool Active() const { return active_; }

  // Appends `size` bytes and converts the whole blocks held. Returns the output bytes, now at
  // OutputBuffer(); 0 when nothing was converted yet. Raises EACMConversionError when
  // inactive and "Audio is too large to fit into conversion buffer" when the bytes do not fit
  // the prepared buffer. `mask_fpu` masks floating-point exceptions during the codec call.
  std::uint32_t Convert(const std::uint8_t* data, std::size_t size, bool mask_fpu,
                        std::uint32_t flags);

  const std::uint8_t* OutputBuffer() const { return output_.get(); }
  std::uint32_t OutputSize() const { return output_size_; }
  std::uint32_t Capacity() const { return capacity_; }
  std::uint32_t Held() const { return held_; }
  bool Prepared() const { return header_.fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED; }
  const TdeWaveFormat& SourceFormat() const { return source_; }
  const TdeWaveFormat& DestinationFormat() const { return destination_; }

 private:
  void ResetBuffers();
  // Size of the output for `bytes` source bytes; 0 when the service cannot tell.
  std::uint32_t OutputSizeFor(std::uint32_t bytes) const;
  // Resizes the input buffer to `capacity` bytes, keeping the held ones.
  void ResizeInput(std::uint32_t capacity);
  // Prepares the header over the whole input and output buffers; false when there is no
  // output for the held bytes yet.
  bool PrepareHeader();

  const CodecService& service_;
  TdeWaveFormat source_;
  TdeWaveFormat destination_;
  bool active_ = false;
  std::unique_ptr<CodecStream> stream_;
  std::unique_ptr<std::uint8_t[]> input_;
  std::uint32_t capacity_ = 0;
  std::uint32_t held_ = 0;
  std::unique_ptr<std::uint8_t[]> output_;
  std::uint32_t output_size_ = 0;
  AcmStreamHeader header_;
};

}  // namespace corvane
