// Feeds arbitrary bytes to every reader of the wire records: both client sockets, the
// server's two ports, the voice payload under a keyed cipher and the key check phrase.
// Besides memory errors it checks that whatever a reader accepts encodes and reads back
// unchanged, and that accepted voice never exceeds the record's room.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <variant>

#include "features/lb_des.h"
#include "fuzz_key.h"
#include "protocol/check_phrase.h"
#include "protocol/control_datagram.h"
#include "protocol/peer_datagram.h"
#include "protocol/profile_datagram.h"
#include "protocol/receive.h"
#include "protocol/voice_payload.h"

namespace corvane {
namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

const TLbDES& ChannelCipher() {
  static const TLbDES cipher = [] {
    TLbDES c;
    c.SetKeyFromPhrase(fuzz::kPassPhrase);
    return c;
  }();
  return cipher;
}

void CheckControl(const TControlDatagram& d) {
  const TDatagram bytes = EncodeControlDatagram(d);
  Require(DecodeControlDatagram(bytes) == d);
}

void CheckVoice(const TPeerDatagram& d) {
  const TVoiceFrame frame = ReadVoicePayload(d, ChannelCipher());
  Require(frame.Gsm().size() <= static_cast<std::size_t>(kMaxVoiceLength));
  if (frame.Verdict() == TVoiceVerdict::kAccepted) {
    Require(d.Type == TDatagramType::dgVoice);
    Require(frame.Gsm().size() == static_cast<std::size_t>(d.VoiceLength));
  } else {
    Require(frame.Gsm().empty());
  }
}

void CheckPeer(const TPeerDatagram& d) {
  const TDatagram bytes = EncodePeerDatagram(d);
  Require(DecodePeerDatagram(bytes) == d);
  CheckVoice(d);
  static_cast<void>(VerifyCheckPhrase(d.CheckPhrase, ChannelCipher()));
}

void CheckProfile(const TProfileDatagram& p) {
  const auto bytes = EncodeProfileDatagram(p);
  Require(bytes.has_value());
  const auto again = DecodeProfileDatagram(
      std::span<const std::uint8_t, kProfileDatagramSize>(bytes->data(), kProfileDatagramSize));
  Require(again == p);
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  const std::span<const std::uint8_t> bytes(data, size);

  if (const auto d = ReadControlSocket(bytes)) CheckControl(*d);
  if (const auto d = ReadServerControlPort(bytes)) CheckControl(*d);
  static_cast<void>(IsProbeRequest(bytes));
  if (const auto read = ReadPeerSocket(bytes)) {
    if (const auto* d = std::get_if<TPeerDatagram>(&*read)) {
      CheckPeer(*d);
    } else {
      CheckProfile(std::get<TProfileDatagram>(*read));
    }
  }

  // The voice reader also guards itself when handed a record the socket would have voided.
  if (size >= kDatagramSize) {
    TPeerDatagram raw = DecodePeerDatagram(bytes.first<kDatagramSize>());
    raw.Type = TDatagramType::dgVoice;
    CheckVoice(raw);
  }
  // Any short text as a received check phrase.
  const std::string_view text(reinterpret_cast<const char*>(data), size < 16 ? size : 16);
  static_cast<void>(VerifyCheckPhrase(text, ChannelCipher()));
  return 0;
}
