// corvane-wavcompare REFERENCE.wav RECORDING.wav [--min R]
//
// How recognisably a recording carries a reference: both are brought to 22050 Hz mono and cut
// into 10 ms windows whose RMS makes an envelope. The reference's envelope is laid over the
// recording's at every shift that keeps it whole over the recording (a shorter recording
// counts as cut, silence behind it); from each shift, each half second of the reference may
// follow the recording's drift by up to 60 ms against the half second before. r is the
// highest Pearson correlation found. Prints "r=<r> lag_ms=<shift> rigid_r=<r without
// drift>"; a recording without any level gives r=0. With --min the exit status is 1 when r
// is below R; 2 for bad arguments or files.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "headless/capture_wav.h"
#include "support/envelope.h"

namespace {

using corvane::test_support::Envelope;
using corvane::test_support::Pearson;

// The recording's envelope under the reference's frames [from, to) shifted by `lag` frames
// (silence beyond the recording's ends).
void AppendShifted(const std::vector<double>& rec, std::size_t from, std::size_t to, long lag,
                   std::vector<double>& out) {
  for (std::size_t i = from; i < to; ++i) {
    const long j = static_cast<long>(i) + lag;
    out.push_back(j >= 0 && j < static_cast<long>(rec.size()) ? rec[static_cast<std::size_t>(j)]
                                                              : 0.0);
  }
}

double CorrelationAt(const std::vector<double>& ref, const std::vector<double>& rec, long lag) {
  std::vector<double> shifted;
  AppendShifted(rec, 0, ref.size(), lag, shifted);
  return Pearson(ref, shifted);
}

struct Alignment {
  double r = 0;
  long lag = 0;  // frames
};

// The shifts that keep the whole reference over the recording.
long LastLag(const std::vector<double>& ref, const std::vector<double>& rec) {
  return std::max(0L, static_cast<long>(rec.size()) - static_cast<long>(ref.size()));
}

// The shift of the whole reference with the highest correlation.
Alignment RigidAlignment(const std::vector<double>& ref, const std::vector<double>& rec) {
  Alignment best;
  for (long lag = 0; lag <= LastLag(ref, rec); ++lag) {
    const double r = CorrelationAt(ref, rec, lag);
    if (r > best.r) best = {r, lag};
  }
  return best;
}

// Lost datagrams shorten the received audio and a late burst plays late, so the recording
// drifts against the reference. Each segment of the reference may move by up to kStep
// frames against the one before it, the first one starting at `start`; r is the correlation
// of the whole reference with the recording so stitched.
constexpr std::size_t kSegment = 50;  // 500 ms
constexpr long kStep = 6;             // 60 ms

double DriftAlignedCorrelation(const std::vector<double>& ref, const std::vector<double>& rec,
                               long start) {
  std::vector<double> stitched;
  long lag = start;
  for (std::size_t from = 0; from < ref.size(); from += kSegment) {
    const std::size_t to = std::min(ref.size(), from + kSegment);
    const std::vector<double> part(ref.begin() + static_cast<long>(from),
                                   ref.begin() + static_cast<long>(to));
    long best_lag = lag;
    double best = -2;
    for (long candidate = lag - kStep; candidate <= lag + kStep; ++candidate) {
      std::vector<double> shifted;
      AppendShifted(rec, from, to, candidate, shifted);
      // Covariance, not correlation: a quiet segment then does not pick a shift by chance.
      double sum = 0;
      for (std::size_t i = 0; i < part.size(); ++i) sum += part[i] * shifted[i];
      if (sum > best) best = sum, best_lag = candidate;
    }
    lag = best_lag;
    AppendShifted(rec, from, to, lag, stitched);
  }
  return Pearson(ref, stitched);
}

// The start of the drifting alignment with the highest correlation.
Alignment DriftingAlignment(const std::vector<double>& ref, const std::vector<double>& rec) {
  Alignment best;
  for (long lag = 0; lag <= LastLag(ref, rec); ++lag) {
    const double r = DriftAlignedCorrelation(ref, rec, lag);
    if (r > best.r) best = {r, lag};
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  double min_r = -2;
  if (args.size() == 4 && args[2] == "--min") {
    const auto [end, error] =
        std::from_chars(args[3].data(), args[3].data() + args[3].size(), min_r);
    if (error != std::errc() || end != args[3].data() + args[3].size()) {
      std::fprintf(stderr, "corvane-wavcompare: bad bound %s\n", argv[4]);
      return 2;
    }
  } else if (args.size() != 2) {
    std::fprintf(stderr, "usage: corvane-wavcompare REFERENCE.wav RECORDING.wav [--min R]\n");
    return 2;
  }
  try {
    const std::vector<double> ref = Envelope(corvane::ReadCaptureWav(argv[1]));
    const std::vector<double> rec = Envelope(corvane::ReadCaptureWav(argv[2]));
    if (ref.empty()) throw std::runtime_error("the reference is shorter than 10 ms");
    const Alignment rigid = RigidAlignment(ref, rec);
    const Alignment drifting = DriftingAlignment(ref, rec);
    const double r = std::max(rigid.r, drifting.r);
    std::printf("r=%.3f lag_ms=%ld rigid_r=%.3f\n", r, drifting.lag * 10, rigid.r);
    return r >= min_r ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvane-wavcompare: %s\n", e.what());
    return 2;
  }
}
