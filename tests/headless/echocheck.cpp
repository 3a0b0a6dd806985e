// corvane-echocheck SPEECH.wav SPEAKERS.wav
//
// Judges what the speakers played in an echo trial against the speech that was said: both
// are brought to 22050 Hz mono and cut into 10 ms windows whose RMS makes an envelope.
//  - the echo: the shift of the speech's envelope over the speakers' with the highest Pearson
//    correlation r, which must reach 0.8;
//  - no drop-out: between the first and the last window of the speech so placed that are not
//    silent, no run of exact zero samples longer than 40 ms with sound on both sides (the
//    codec never decodes speech to exact zeros, so such a run is audio the player did not
//    have in time);
//  - no thump: from 250 ms to 1.5 s after the speech's end, no 20 ms window above -45 dBFS
//    (what the codec makes of silence lies near -70 dBFS).
// Prints "r=<r> lag_ms=<shift> longest_zeros_ms=<ms> after_echo_dbfs=<loudest window>" and
// exits 0 when all three hold, 1 when one does not (saying which), 2 for bad arguments or
// files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <span>
#include <stdexcept>
#include <vector>

#include "headless/capture_wav.h"
#include "support/envelope.h"

namespace {

using corvane::test_support::Envelope;
using corvane::test_support::kEnvelopeWindow;
using corvane::test_support::Pearson;

constexpr std::size_t kRate = 22050;
constexpr double kMinCorrelation = 0.8;
constexpr std::size_t kMaxZeroRun = kRate * 40 / 1000;
constexpr double kAudibleRms = 30;  // about -60 dBFS
constexpr double kMaxAfterEchoDbfs = -45;

std::vector<std::int16_t> Samples(const std::vector<std::uint8_t>& pcm) {
  std::vector<std::int16_t> samples(pcm.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(pcm[2 * i] | pcm[2 * i + 1] << 8);
  }
  return samples;
}

double Dbfs(double rms) {
  return 20 * std::log10(std::max(rms, 1e-3) / 32768);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: corvane-echocheck SPEECH.wav SPEAKERS.wav\n");
    return 2;
  }
  try {
    const std::vector<std::uint8_t> speech_pcm = corvane::ReadCaptureWav(argv[1]);
    const std::vector<std::uint8_t> heard_pcm = corvane::ReadCaptureWav(argv[2]);
    const std::vector<double> ref = Envelope(speech_pcm);
    const std::vector<double> rec = Envelope(heard_pcm);
    const std::vector<std::int16_t> heard = Samples(heard_pcm);
    if (ref.empty()) throw std::runtime_error("the speech is shorter than 10 ms");
    if (rec.size() < ref.size())
      throw std::runtime_error("the recording is shorter than the speech");

    // Where the echo lies.
    double r = 0;
    std::size_t lag = 0;
    for (std::size_t at = 0; at + ref.size() <= rec.size(); ++at) {
      const double c = Pearson(ref, std::span(rec).subspan(at, ref.size()));
      if (c > r) r = c, lag = at;
    }

    // The speech without the silence around it, placed on the recording.
    const auto loud = [&](double rms) { return rms > kAudibleRms; };
    const auto first =
        static_cast<std::size_t>(std::find_if(ref.begin(), ref.end(), loud) - ref.begin());
    const auto last =
        ref.size() - 1 -
        static_cast<std::size_t>(std::find_if(ref.rbegin(), ref.rend(), loud) - ref.rbegin());
    if (first >= ref.size()) throw std::runtime_error("the speech is silent");
    const std::size_t from = (lag + first) * kEnvelopeWindow;
    const std::size_t to = std::min(heard.size(), (lag + last + 1) * kEnvelopeWindow);

    // Runs of zeros inside the echo, with sound on both sides: silence before and after it
    // is the envelope's slack in placing the echo, not a drop-out.
    std::size_t longest = 0;
    std::size_t run = 0;
    bool sound_before = false;
    for (std::size_t i = from; i < to; ++i) {
      if (heard[i] == 0) {
        ++run;
        continue;
      }
      if (sound_before) longest = std::max(longest, run);
      sound_before = true;
      run = 0;
    }

    // After the echo: 20 ms windows from 250 ms to 1.5 s past the end of the speech in it.
    double loudest_after = -200;
    const std::size_t window = kRate / 50;
    const std::size_t after_from = to + kRate / 4;
    const std::size_t after_to = std::min(heard.size(), to + kRate * 3 / 2);
    for (std::size_t at = after_from; at + window <= after_to; at += window) {
      double energy = 0;
      for (std::size_t i = at; i < at + window; ++i) energy += double(heard[i]) * heard[i];
      loudest_after = std::max(loudest_after, Dbfs(std::sqrt(energy / window)));
    }

    std::printf("r=%.3f lag_ms=%zu longest_zeros_ms=%.1f after_echo_dbfs=%.1f\n", r, lag * 10,
                1000.0 * static_cast<double>(longest) / kRate, loudest_after);
    bool ok = true;
    if (r < kMinCorrelation) {
      std::printf("the echo is not recognisable (r below %.2f)\n", kMinCorrelation);
      ok = false;
    }
    if (longest > kMaxZeroRun) {
      std::printf("the echoed speech drops out: exact zeros for more than 40 ms\n");
      ok = false;
    }
    if (loudest_after > kMaxAfterEchoDbfs) {
      std::printf("something is heard after the echo (above %.0f dBFS)\n", kMaxAfterEchoDbfs);
      ok = false;
    }
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvane-echocheck: %s\n", e.what());
    return 2;
  }
}
