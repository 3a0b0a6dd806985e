/*
 * Builds valid records with the protocol's own builders, so that a fuzzer starts from inputs that
 * already pass the readers' checks. There are four groups, control records, peer records, profile
 * datagrams and cipher texts, and each is built afresh on every call. SeedCorpus picks one group
 * by target name, and SeedRecords joins the three record groups for the standalone mutator. Peer
 * records and cipher texts are enciphered under Key(), which uses the receiver's phrase, so their
 * payloads decipher as the fuzzed code expects.
 */
#include "seed_records.h"

#include <array>
#include <span>
#include <string>

#include "features/lb_des.h"
#include "fuzz_key.h"
#include "protocol/check_phrase.h"
#include "protocol/client_datagrams.h"
#include "protocol/profile_datagram.h"
#include "protocol/server_datagrams.h"
#include "protocol/voice_payload.h"

namespace corvane::fuzz {
namespace {

// A function-local static, so the key is derived from the phrase once, on the first call, and then
// shared by every group.
const TLbDES& Key() {
  static const TLbDES key = [] {
    TLbDES k;
    k.SetKeyFromPhrase(kPassPhrase);
    return k;
  }();
  return key;
}

// Copies the fixed-size record into a growable Input that a mutator may resize.
void Add(std::vector<Input>& to, const TDatagram& record) {
  to.emplace_back(record.begin(), record.end());
}

std::vector<Input> ControlRecords() {
  std::vector<Input> seeds;
  for (const TDatagram& r : {
           MakeRegisterRequest("192.168.1.10"),
           MakeAnnounce({.Channel = 5,
           .ClientID = "012345678012",
           .UserName = "fuzzer",
           .LanAddress = "192.168.1.10",
           .PublicAddress = "203.0.113.5",
           .PeerPort = 50000,
           .PortSpread = 2,
           .EncryptedMode = true}),
           MakeLogoff("012345678012"),
           MakeChannelNameRequest("192.168.1.10", 17),
           MakePrivateChannelRequest("192.168.1.10", "ECODE12345"),
           MakeRegisterReply("203.0.113.5"),
           MakeChannelNameReply({.Number = 17, .State = true, .Name = "Seventeen"}),
           MakePrivateChannelReply({.Number = 321, .State = true, .Name = "Club", .Code = "ECODE"}),
           MakeWrongVersion(),
           MakeProbeRequest(),
       }) {
    Add(seeds, r);
  }
  return seeds;
}

std::vector<Input> PeerRecords() {
  const TLbDES& key = Key();
  std::vector<Input> seeds;
  for (const TDatagram& r : {
           MakePeerLeave("012345678012"),
           MakeAlive("012345678012", false, key),
           MakeAlive("012345678012", true, key),
           MakeProbeReply(50001),
           *MakeText("012345678012", key.EncipherText("hello there")),
           MakeProfileRequest("012345678012", 5, true, 50000),
       }) {
    Add(seeds, r);
  }
  // The bytes are filled with i * 7, taken mod 256 (i = 40 gives 280, stored as 24), so the
  // payload is not all zeros.
  std::array<std::uint8_t, kMaxGsmBytes> gsm{};
  for (std::size_t i = 0; i < gsm.size(); ++i) gsm[i] = static_cast<std::uint8_t>(i * 7);
  for (const bool encrypted : {false, true}) {
    const TVoiceSender sender{
        .Channel = 5, .ClientID = "012345678012", .PeerPort = 50000, .Encrypted = encrypted};
    // Three lengths each for plain and enciphered voice give six voice records, from the shortest
    // up to 130 bytes.
    for (const std::size_t n : {1u, 13u, 130u}) {
      Add(seeds, *MakeVoice(sender, std::span(gsm).first(n), key));
    }
  }
  return seeds;
}

std::vector<Input> ProfileRecords() {
  std::vector<Input> seeds;
  // Photos of 0, 1000 and 20000 bytes; any size the encoder refuses adds no seed.
  for (const std::size_t photo : {0u, 1000u, 20000u}) {
    TProfileDatagram profile;
    profile.UserName = "fuzzer";
    profile.Caption = "a caption";
    profile.Photo.assign(photo, 0xD8);
    if (const auto bytes = EncodeProfileDatagram(profile)) {
      seeds.emplace_back(bytes->begin(), bytes->end());
    }
  }
  return seeds;
}

std::vector<Input> CipherTexts() {
  const TLbDES& key = Key();
  std::vector<Input> seeds;
  const auto add = [&](std::string_view text) { seeds.emplace_back(text.begin(), text.end()); };
  // The empty text is included so that the decipherer is seeded with its smallest enciphered form.
  for (const std::string_view plain : {"", "hello there", "ENCTEST",
                                       "a longer line of chat that fills most of the payload "
                                       "of one text datagram"}) {
    add(key.EncipherText(plain));
  }
  add(MakeCheckPhrase(true, key).view());
  add(MakeCheckPhrase(false, key).view());
  return seeds;
}

}  // namespace

// The names must match the built target names exactly; an unknown name gives an empty list, which
// the seed writer reports as an error.
std::vector<Input> SeedCorpus(std::string_view target) {
  if (target == "fuzz_control") return ControlRecords();
  if (target == "fuzz_peer") return PeerRecords();
  if (target == "fuzz_profile") return ProfileRecords();
  if (target == "fuzz_decipher_text") return CipherTexts();
  return {};
}

// Only records are joined here; the cipher texts stay apart because they are not datagrams.
std::vector<Input> SeedRecords() {
  std::vector<Input> seeds = ControlRecords();
  for (Input& r : PeerRecords()) seeds.push_back(std::move(r));
  for (Input& r : ProfileRecords()) seeds.push_back(std::move(r));
  return seeds;
}

}  // namespace corvane::fuzz
