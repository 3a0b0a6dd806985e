// Runs the JPEG fuzz target without libFuzzer: on every file named on the command line, then
// on pseudo-random inputs made by damaging small pictures of our own encoder (flipped and
// overwritten bytes, marker lengths and sizes set to extremes, cut short). Deterministic
// for a given seed. With -write-seeds DIR it writes those pictures into DIR as the
// starting corpus of the libFuzzer build, and does nothing else.
//
//   fuzz_jpeg [-n COUNT] [-seed SEED] [-write-seeds DIR] [FILE...]
#include <QDir>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "platform/jpeg/jpeg_encoder.h"
#include "standalone_driver.h"

namespace corvane::fuzz {
namespace {

using Input = std::vector<std::uint8_t>;

std::vector<Input> SeedPictures() {
  const struct {
    int width, height, quality;
    bool grey;
  } shapes[] = {{16, 16, 90, false}, {33, 17, 50, false}, {8, 8, 90, true}, {1, 1, 10, false}};
  std::vector<Input> seeds;
  for (const auto& s : shapes) {
    QImage image(s.width, s.height, QImage::Format_RGB32);
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) image.setPixel(x, y, qRgb(x * 15, y * 15, (x ^ y) * 8));
    }
    if (s.grey) image = image.convertToFormat(QImage::Format_Grayscale8);
    seeds.push_back(EncodeJpeg(image, s.quality));
  }
  return seeds;
}

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : random_(seed), seeds_(SeedPictures()) {}

  Input Next() {
    Input input = seeds_[Below(seeds_.size())];
    const int edits = 1 + static_cast<int>(Below(4));
    for (int i = 0; i < edits && !input.empty(); ++i) Mutate(input);
    return input;
  }

 private:
  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

  // A marker segment's two length bytes, or the size fields after a frame marker.
  std::size_t NearMarker(const Input& input) {
    std::vector<std::size_t> markers;
    for (std::size_t i = 0; i + 1 < input.size(); ++i) {
      if (input[i] == 0xFF && input[i + 1] != 0 && input[i + 1] != 0xFF) markers.push_back(i);
    }
    if (markers.empty()) return Below(input.size());
    return (markers[Below(markers.size())] + 2 + Below(6)) % input.size();
  }

  void Mutate(Input& input) {
    static const std::uint8_t extremes[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
    switch (Below(5)) {
      case 0:
        input[Below(input.size())] ^= static_cast<std::uint8_t>(1u << Below(8));
        break;
      case 1:
        input[Below(input.size())] = static_cast<std::uint8_t>(Below(256));
        break;
      case 2:
        input[NearMarker(input)] = extremes[Below(std::size(extremes))];
        break;
      case 3:
        input.resize(Below(input.size()));
        break;
      default: {  // a stretch copied over another place
        const std::size_t from = Below(input.size()), to = Below(input.size());
        const std::size_t n = std::min({Below(64) + 1, input.size() - from, input.size() - to});
        std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(from), n,
                    input.begin() + static_cast<std::ptrdiff_t>(to));
      }
    }
  }

  std::mt19937_64 random_;
  std::vector<Input> seeds_;
};

bool WriteSeeds(const QString& folder) {
  if (!QDir().mkpath(folder)) return false;
  int index = 0;
  for (const Input& seed : SeedPictures()) {
    QFile file(QString("%1/seed%2.jpg").arg(folder).arg(index++));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(reinterpret_cast<const char*>(seed.data()), static_cast<qint64>(seed.size()));
  }
  return true;
}

}  // namespace
}  // namespace corvane::fuzz

int main(int argc, char** argv) {
  using namespace corvane::fuzz;
  const ExtraOption write_seeds{"-write-seeds", [](const char* folder) {
                                  return WriteSeeds(QString::fromLocal8Bit(folder)) ? 0 : 1;
                                }};
  return RunStandalone(argc, argv, MutatorSource<Mutator>, {write_seeds});
}
