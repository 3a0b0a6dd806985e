#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvane {

// The own photo as an answer carries it: the JPEG file image of the profile photo file,
// unchanged when it fits the 20000 bytes of room, else the picture encoded again to fit.
// Empty when there is no file or it holds no readable picture (the profile then goes
// without a photo).
std::vector<std::uint8_t> ProfilePhotoForAnswer(const std::string& path);

// A received photo: a null image for no bytes; nullopt when the bytes are not a JPEG
// picture of a size a profile photo may have.
std::optional<QImage> DecodeProfilePhoto(std::span<const std::uint8_t> bytes);

}  // namespace corvane
