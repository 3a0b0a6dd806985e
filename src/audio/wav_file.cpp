/*
 * Reads and writes RIFF/WAVE images of plain 8- or 16-bit PCM, using little-endian helpers over
 * byte spans and vectors. ParseWav walks the chunks after the 12-byte header, takes the first "fmt
 * " and the first "data" chunk, checks the format with ParseFormatChunk and trims the data to
 * whole frames. SerializeWav writes the 44-byte header, with a 16-byte format chunk, then the data
 * and a pad byte when one is needed. ReadWavFile and WriteWavFile move whole images between files
 * and these two functions, turning stream failures into EWavFileError.
 */
#include "audio/wav_file.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

namespace corvane {

namespace {

constexpr std::uint16_t kTagExtensible = 0xFFFE;
// The largest data size SerializeWav accepts; 36 is the header bytes that follow the RIFF size
// field.
constexpr std::uint32_t kMaxDataBytes = 0xFFFFFFFFu - 36;

std::uint16_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
  // Little-endian: bytes 01 02 03 04 read as 0x04030201.
  return Get16(b, at) | (static_cast<std::uint32_t>(Get16(b, at + 2)) << 16);
}
bool IdIs(std::span<const std::uint8_t> b, std::size_t at, std::string_view id) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (b[at + i] != static_cast<std::uint8_t>(id[i])) return false;
  }
  return true;
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}
void PutId(std::vector<std::uint8_t>& out, std::string_view id) {
  out.insert(out.end(), id.begin(), id.end());
}

// Reads the "fmt " chunk body into a PCM descriptor.
TdeWaveFormat ParseFormatChunk(std::span<const std::uint8_t> body) {
  if (body.size() < 16) throw EWavFileError("WAV format chunk is too short");
  std::uint16_t tag = Get16(body, 0);
  // The extensible form names its real codec in the first word of its sub-format.
  if (tag == kTagExtensible && body.size() >= 40) tag = Get16(body, 24);
  const std::uint16_t channels = Get16(body, 2);
  const std::uint32_t rate = Get32(body, 4);
  const std::uint16_t align = Get16(body, 12);
  const std::uint16_t bits = Get16(body, 14);
  if (tag != TdeWaveFormat::WAVE_FORMAT_PCM) throw EWavFileError("WAV file is not PCM");
  if (bits != 8 && bits != 16) throw EWavFileError("WAV file is not 8- or 16-bit PCM");
  if (channels == 0 || rate == 0) throw EWavFileError("WAV file has no channels or no rate");
  // For example, 2 channels of 16 bits need an alignment of 4.
  if (align != channels * (bits / 8)) throw EWavFileError("WAV block alignment is inconsistent");
  if (std::uint64_t{rate} * align > 0xFFFFFFFFu) throw EWavFileError("WAV rate is too high");
  return TdeWaveFormat::Pcm(channels, rate, bits);
}

}  // namespace

WavAudio ParseWav(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || !IdIs(bytes, 0, "RIFF") || !IdIs(bytes, 8, "WAVE")) {
    throw EWavFileError("Not a RIFF/WAVE file");
  }
  std::optional<TdeWaveFormat> format;
  std::span<const std::uint8_t> data;
  bool have_data = false;
  std::size_t at = 12;
  // Stops when fewer than 8 bytes are left for a chunk header; the break below keeps at within the
  // image, so this subtraction cannot wrap.
  while (bytes.size() - at >= 8) {
    const std::uint32_t declared = Get32(bytes, at + 4);
    const bool is_format = IdIs(bytes, at, "fmt ");
    const bool is_data = IdIs(bytes, at, "data");
    at += 8;
    const std::size_t available = bytes.size() - at;
    // A data chunk that declares 1000 bytes with only 600 present is cut to 600; any other short
    // chunk is an error.
    if (declared > available && !is_data) throw EWavFileError("WAV chunk is truncated");
    const std::size_t size = std::min<std::size_t>(declared, available);
    const std::span<const std::uint8_t> body = bytes.subspan(at, size);
    // Later duplicates of either chunk are ignored.
    if (is_format && !format) format = ParseFormatChunk(body);
    if (is_data && !have_data) {
      data = body;
      have_data = true;
    }
    // Chunks are padded to an even length.
    at += size + (size & 1);
    // After a short or odd-sized final chunk the pad step can pass the end, so the walk stops
    // here.
    if (at > bytes.size()) break;
  }
  if (!format) throw EWavFileError("WAV file has no format chunk");
  if (!have_data) throw EWavFileError("WAV file has no data chunk");
  WavAudio audio;
  audio.format = *format;
  const std::size_t frame = format->nBlockAlign();
  // For example, 10 bytes of 16-bit stereo audio (frame 4) keep 8.
  audio.data.assign(data.begin(),
                    data.begin() + static_cast<std::ptrdiff_t>(data.size() / frame * frame));
  return audio;
}

std::vector<std::uint8_t> SerializeWav(const WavAudio& audio) {
  const TdeWaveFormat& f = audio.format;
  const std::uint16_t bits = f.wBitsPerSample();
  if (f.wFormatTag() != TdeWaveFormat::WAVE_FORMAT_PCM || (bits != 8 && bits != 16) ||
      f.nChannels() == 0 || f.nSamplesPerSec() == 0 ||
      f.nBlockAlign() != f.nChannels() * (bits / 8)) {
    throw EWavFileError("Only 8- or 16-bit PCM can be written as WAV");
  }
  if (audio.data.size() > kMaxDataBytes) throw EWavFileError("Audio is too long for a WAV file");
  const auto data_size = static_cast<std::uint32_t>(audio.data.size());
  const std::uint32_t pad = data_size & 1;
  std::vector<std::uint8_t> out;
  out.reserve(44 + data_size + pad);
  PutId(out, "RIFF");
  // The RIFF size counts everything after this field: 4 for WAVE, 24 for the format chunk, 8 for
  // the data header, then the data and pad.
  Put32(out, 36 + data_size + pad);
  PutId(out, "WAVE");
  PutId(out, "fmt ");
  Put32(out, 16);
  Put16(out, f.wFormatTag());
  Put16(out, f.nChannels());
  Put32(out, f.nSamplesPerSec());
  // The byte rate, for example 176400 for 44100 Hz stereo 16-bit audio.
  Put32(out, f.nSamplesPerSec() * f.nBlockAlign());
  Put16(out, f.nBlockAlign());
  Put16(out, bits);
  PutId(out, "data");
  Put32(out, data_size);
  out.insert(out.end(), audio.data.begin(), audio.data.end());
  // An odd data size gets one zero byte, which the RIFF size counts but the data size does not.
  if (pad) out.push_back(0);
  return out;
}

WavAudio ReadWavFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EWavFileError("Cannot open WAV file " + path.string());
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  if (in.bad()) throw EWavFileError("Cannot read WAV file " + path.string());
  return ParseWav(bytes);
}

void WriteWavFile(const std::filesystem::path& path, const WavAudio& audio) {
  const std::vector<std::uint8_t> bytes = SerializeWav(audio);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // close flushes the buffered bytes, so a failed open, write or flush all leave the stream failed
  // for the check below.
  out.close();
  if (!out) throw EWavFileError("Cannot write WAV file " + path.string());
}

}  // namespace corvane
