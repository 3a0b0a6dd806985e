#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corvane::test_support {

// How recognisably a recording carries speech, judged by its loudness over time: 10 ms
// windows of 16-bit mono PCM at 22050 Hz, each reduced to its RMS, compared by Pearson
// correlation. It tells speech from other speech and from speech cut into reordered pieces,
// and does not care about the codec's changes to the waveform.
inline constexpr std::size_t kEnvelopeWindow = 220;  // samples in 10 ms at 22050 Hz

// The RMS of each whole window of little-endian 16-bit samples.
std::vector<double> Envelope(std::span<const std::uint8_t> pcm);

// Pearson correlation of the pairs (a[i], b[i]) over the shorter of the two; 0 when either
// side is constant there (a silent recording correlates with nothing).
double Pearson(std::span<const double> a, std::span<const double> b);

// The highest correlation of `reference` with `recording` delayed by 0 to `max_lag` windows,
// each over the windows both have; a delay that leaves fewer than 10 windows counts 0.
double BestCorrelation(std::span<const double> reference, std::span<const double> recording,
                       std::size_t max_lag);

}  // namespace corvane::test_support
