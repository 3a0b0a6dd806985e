#include "headless/echo_peer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace corvane {

namespace {

// 16-bit mono at 22050 Hz.
constexpr std::size_t kBytesPerSecond = 44100;
constexpr std::size_t kMaxBurstBytes =
    kBytesPerSecond * static_cast<std::size_t>(EchoPeer::kMaxTransmission.count()) / 1000;

// Pole of the offset filter: a high-pass at about 17 Hz, well below speech.
constexpr double kOffsetPole = 0.995;

// Takes the constant offset out of 16-bit little-endian mono `pcm`, as if it followed
// silence: y[n] = x[n] - x[n-1] + kOffsetPole * y[n-1].
void RemoveOffset(std::vector<std::uint8_t>& pcm) {
  double previous_in = 0;
  double previous_out = 0;
  for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
    const double in = static_cast<std::int16_t>(pcm[i] | pcm[i + 1] << 8);
    const double out = in - previous_in + kOffsetPole * previous_out;
    previous_in = in;
    previous_out = out;
    const auto sample = static_cast<std::int16_t>(std::lround(std::clamp(out, -32768.0, 32767.0)));
    pcm[i] = static_cast<std::uint8_t>(sample & 0xFF);
    pcm[i + 1] = static_cast<std::uint8_t>((sample >> 8) & 0xFF);
  }
}

}  // namespace

EchoPeer::EchoPeer(Runtime& runtime, std::function<void(bool)> set_talk)
    : runtime_(runtime), set_talk_(std::move(set_talk)), poll_(runtime, kPoll, true) {
  poll_.OnTimer = [this] { Check(); };
}

std::unique_ptr<PcmSource> EchoPeer::MakeMicrophone() {
  return std::make_unique<Source>(*this);
}

void EchoPeer::Heard(const std::string& peer, std::span<const std::uint8_t> pcm) {
  Burst& burst = bursts_[peer];
  burst.last = runtime_.now();
  const std::size_t room = kMaxBurstBytes - std::min(kMaxBurstBytes, burst.pcm.size());
  const std::size_t take = std::min(room, pcm.size()) & ~std::size_t{1};
  burst.pcm.insert(burst.pcm.end(), pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(take));
}

std::size_t EchoPeer::Pending() const {
  std::size_t bytes = 0;
  for (const auto& pcm : queue_) bytes += pcm.size();
  return bytes - played_;
}

void EchoPeer::Read(std::span<std::uint8_t> out) {
  std::size_t at = 0;
  while (at < out.size() && !queue_.empty()) {
    const std::vector<std::uint8_t>& front = queue_.front();
    const std::size_t take = std::min(out.size() - at, front.size() - played_);
    std::copy_n(front.begin() + static_cast<std::ptrdiff_t>(played_), take, out.begin() + at);
    at += take;
    played_ += take;
    if (played_ == front.size()) {
      queue_.pop_front();
      played_ = 0;
    }
  }
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), std::uint8_t{0});
}

void EchoPeer::Check() {
  const Millis now = runtime_.now();
  for (auto it = bursts_.begin(); it != bursts_.end();) {
    if (now - it->second.last > kPause) {
      if (!it->second.pcm.empty() && queue_.size() < kMaxWaiting) {
        RemoveOffset(it->second.pcm);
        queue_.push_back(std::move(it->second.pcm));
      }
      it = bursts_.erase(it);
    } else {
      ++it;
    }
  }
  // Talk is pressed before the microphone hears the first byte of a transmission and
  // released once it has heard the last; the release tick lets that last buffer go out.
  const bool talk = !queue_.empty();
  if (talk != talking_) {
    talking_ = talk;
    set_talk_(talk);
  }
}

}  // namespace corvane
