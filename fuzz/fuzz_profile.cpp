#include <cstddef>
#include <cstdint>
#include <variant>

#include "features/profile_photo.h"
#include "protocol/receive.h"
#include "record_checks.h"

// A profile datagram the way a client takes one: read and checked, then its photo decoded
// as a shown profile decodes it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corvane::fuzz::FuzzProfileReader({data, size});
  if (const auto read = corvane::ReadPeerSocket({data, size})) {
    if (const auto* profile = std::get_if<corvane::TProfileDatagram>(&*read)) {
      if (const auto photo = corvane::DecodeProfilePhoto(profile->Photo)) {
        if (photo->width() > 2048 || photo->height() > 2048) __builtin_trap();
      }
    }
  }
  return 0;
}
