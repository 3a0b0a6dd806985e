// Runs the fuzz target without libFuzzer: on every file named on the command line, then on
// pseudo-random inputs made by mutating valid records at the sizes the receivers care
// about (3, 207, 208, 209, 20232 and random sizes). Deterministic for a given seed.
//
//   fuzz_records [-n COUNT] [-seed SEED] [FILE...]
//
// Without -n it runs 10000 generated inputs, or none when files are given.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "features/lb_des.h"
#include "fuzz_key.h"
#include "protocol/client_datagrams.h"
#include "protocol/profile_datagram.h"
#include "protocol/server_datagrams.h"
#include "protocol/voice_payload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace corvane::fuzz {
namespace {

using Input = std::vector<std::uint8_t>;

// Valid records of every kind, enciphered ones under the target's key.
std::vector<Input> SeedRecords() {
  TLbDES key;
  key.SetKeyFromPhrase(kPassPhrase);
  std::array<std::uint8_t, 130> gsm{};
  for (std::size_t i = 0; i < gsm.size(); ++i) gsm[i] = static_cast<std::uint8_t>(i * 7);

  std::vector<TDatagram> records = {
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
      MakePeerLeave("012345678012"),
      MakeAlive("012345678012", false, key),
      MakeAlive("012345678012", true, key),
      MakeProbeRequest(),
      MakeProbeReply(50001),
      *MakeText("012345678012", key.EncipherText("hello there")),
      MakeProfileRequest("012345678012", 5, true, 50000),
  };
  for (const bool encrypted : {false, true}) {
    const TVoiceSender sender{
        .Channel = 5, .ClientID = "012345678012", .PeerPort = 50000, .Encrypted = encrypted};
    for (const std::size_t n : {1u, 13u, 130u}) {
      records.push_back(*MakeVoice(sender, std::span(gsm).first(n), key));
    }
  }

  std::vector<Input> seeds;
  for (const TDatagram& r : records) seeds.emplace_back(r.begin(), r.end());
  TProfileDatagram profile;
  profile.UserName = "fuzzer";
  profile.Caption = "a caption";
  profile.Photo.assign(1000, 0xD8);
  seeds.push_back(*EncodeProfileDatagram(profile));
  return seeds;
}

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : random_(seed), seeds_(SeedRecords()) {}

  Input Next() {
    Input input = Pick(seeds_);
    input.resize(PickSize(), Below(2) ? 0 : static_cast<std::uint8_t>(Below(256)));
    const int edits = static_cast<int>(Below(6));
    for (int i = 0; i < edits && !input.empty(); ++i) Mutate(input);
    return input;
  }

 private:
  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

  template <class T>
  const T& Pick(const std::vector<T>& from) {
    return from[Below(from.size())];
  }

  std::size_t PickSize() {
    static const std::vector<std::size_t> sizes = {3, 207, 208, 208, 208, 209, 20232, 20232};
    switch (Below(10)) {
      case 0:
        return Below(300);
      case 1:
        return Below(21000);
      default:
        return Pick(sizes);
    }
  }

  void Mutate(Input& input) {
    // Length fields of both layouts and the profile, text length bytes, flags.
    static const std::vector<std::size_t> fields = {0,  1,  8,  21,  22,  29,  42,  52,  56,
                                                    58, 74, 96, 100, 104, 105, 110, 136, 228};
    static const std::vector<std::int32_t> values = {-1,
                                                     0,
                                                     1,
                                                     3,
                                                     7,
                                                     8,
                                                     130,
                                                     131,
                                                     133,
                                                     136,
                                                     137,
                                                     145,
                                                     146,
                                                     148,
                                                     149,
                                                     20000,
                                                     20001,
                                                     std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()};
    const std::size_t at = Below(3) == 0 ? Below(input.size()) : Pick(fields) % input.size();
    switch (Below(4)) {
      case 0:
        input[at] ^= static_cast<std::uint8_t>(1u << Below(8));
        break;
      case 1:
        input[at] = static_cast<std::uint8_t>(Below(256));
        break;
      case 2:
        input[0] = static_cast<std::uint8_t>(Below(16));  // type byte
        break;
      default: {
        const auto word = static_cast<std::uint32_t>(Pick(values));
        for (std::size_t i = 0; i < 4 && at + i < input.size(); ++i) {
          input[at + i] = static_cast<std::uint8_t>(word >> 8 * i);
        }
      }
    }
  }

  std::mt19937_64 random_;
  std::vector<Input> seeds_;
};

bool RunFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return false;
  }
  const Input input{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  LLVMFuzzerTestOneInput(input.data(), input.size());
  return true;
}

}  // namespace
}  // namespace corvane::fuzz

int main(int argc, char** argv) {
  long count = -1;
  std::uint64_t seed = 1;
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-n" && i + 1 < argc) {
      count = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "-seed" && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else {
      files.push_back(argv[i]);
    }
  }
  bool ok = true;
  for (const char* path : files) ok = corvane::fuzz::RunFile(path) && ok;
  if (count < 0) count = files.empty() ? 10000 : 0;

  corvane::fuzz::Mutator mutator(seed);
  for (long i = 0; i < count; ++i) {
    const auto input = mutator.Next();
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("ran %zu files and %ld generated inputs (seed %llu)\n", files.size(), count,
              static_cast<unsigned long long>(seed));
  return ok ? 0 : 1;
}
