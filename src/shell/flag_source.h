#pragma once

#include <QImage>
#include <functional>
#include <string_view>

namespace corvane {

// Where the windows get flag pictures from: FlagFetcher over HTTP, or a fake in tests.
class FlagSource {
 public:
  using Done = std::function<void(const QImage&)>;

  virtual ~FlagSource() = default;

  // Gets the flag of a country text (8-bit, as the settings hold it) and hands it to
  // `done`, later on the event loop and exactly once: the picture, or a null image when
  // there is none. Never blocks. A source destroyed first calls nobody.
  virtual void FetchFlagImage(std::string_view country, Done done) = 0;
};

}  // namespace corvane
