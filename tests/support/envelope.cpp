/*
 * Reduces 16-bit PCM to a loudness envelope of per-window RMS values and compares envelopes by
 * Pearson correlation; BestCorrelation tries each delay of the recording and keeps the highest
 * score.
 */
#include "envelope.h"

#include <algorithm>
#include <cmath>

namespace corvane::test_support {

std::vector<double> Envelope(std::span<const std::uint8_t> pcm) {
  // Only whole windows count: 1000 bytes are 500 samples, giving two windows of 220 and dropping
  // the last 60 samples.
  std::vector<double> envelope(pcm.size() / 2 / kEnvelopeWindow);
  for (std::size_t w = 0; w < envelope.size(); ++w) {
    double sum = 0;
    for (std::size_t i = w * kEnvelopeWindow; i < (w + 1) * kEnvelopeWindow; ++i) {
      // Low byte first; the cast to int16_t makes 0xFFFF read as -1.
      const double s = static_cast<std::int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
      sum += s * s;
    }
    envelope[w] = std::sqrt(sum / kEnvelopeWindow);
  }
  return envelope;
}

double Pearson(std::span<const double> a, std::span<const double> b) {
  const std::size_t n = std::min(a.size(), b.size());
  if (n == 0) return 0;
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
  ma /= static_cast<double>(n), mb /= static_cast<double>(n);
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = a[i] - ma, y = b[i] - mb;
    sab += x * y, saa += x * x, sbb += y * y;
  }
  // Zero variance on either side would divide by zero, so the result is 0 there.
  if (saa <= 0 || sbb <= 0) return 0;
  return sab / std::sqrt(saa * sbb);
}

double BestCorrelation(std::span<const double> reference, std::span<const double> recording,
                       std::size_t max_lag) {
  // Starting at 0 means negative correlations never win.
  double best = 0;
  for (std::size_t lag = 0; lag <= max_lag && lag < recording.size(); ++lag) {
    const std::span<const double> delayed = recording.subspan(lag);
    // The overlap only shrinks as the lag grows, so the first lag leaving fewer than 10 windows
    // ends the search.
    if (std::min(reference.size(), delayed.size()) < 10) break;
    best = std::max(best, Pearson(reference, delayed));
  }
  return best;
}

}  // namespace corvane::test_support
