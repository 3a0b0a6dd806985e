// Checks behind the fuzz targets: arbitrary bytes go to a reader of the wire records.
// Besides memory errors they check that whatever a reader accepts encodes and reads back
// unchanged, and that accepted voice never exceeds the record's room.
#include "record_checks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <span>
#include <string>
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

namespace fuzz {

void FuzzControlReaders(std::span<const std::uint8_t> bytes) {
  if (const auto d = ReadControlSocket(bytes)) CheckControl(*d);
  if (const auto d = ReadServerControlPort(bytes)) CheckControl(*d);
  static_cast<void>(IsProbeRequest(bytes));
}

void FuzzPeerReaders(std::span<const std::uint8_t> bytes) {
  if (const auto read = ReadPeerSocket(bytes)) {
    if (const auto* d = std::get_if<TPeerDatagram>(&*read)) CheckPeer(*d);
  }
  // The voice reader also guards itself when handed a record the socket would have voided.
  if (bytes.size() >= kDatagramSize) {
    TPeerDatagram raw = DecodePeerDatagram(bytes.first<kDatagramSize>());
    raw.Type = TDatagramType::dgVoice;
    CheckVoice(raw);
  }
}

void FuzzProfileReader(std::span<const std::uint8_t> bytes) {
  if (const auto read = ReadPeerSocket(bytes)) {
    if (const auto* p = std::get_if<TProfileDatagram>(&*read)) CheckProfile(*p);
  }
}

void FuzzDecipherText(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  try {
    const std::string plain = ChannelCipher().DecipherText(text);
    Require(plain.size() <= text.size());
  } catch (const std::exception&) {
    // Rejected text is a defined outcome.
  }
  // A received check phrase is at most 15 characters of any bytes.
  static_cast<void>(VerifyCheckPhrase(text.substr(0, 15), ChannelCipher()));
}

}  // namespace fuzz
}  // namespace corvane
