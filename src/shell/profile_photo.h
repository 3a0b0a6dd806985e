#pragma once

#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// The most a profile photo may take, as a file and in a profile answer.
inline constexpr std::size_t kMaxPhotoBytes = 20000;

// The user's own profile photo as the client holds it: the picture the configuration dialog
// shows and edits, and the one profile answers carry, from the moment it changes. It starts
// as the built-in placeholder picture. A picture that came from a JPEG file keeps that file's
// bytes, so it goes out and is stored unchanged; any other picture is encoded when its JPEG
// is asked for.
class ProfilePhoto {
 public:
  ProfilePhoto();

  // The built-in 180 x 144 placeholder picture.
  static std::vector<std::uint8_t> PlaceholderJpeg();

  bool Empty() const { return image_.isNull(); }
  const QImage& Image() const { return image_; }
  void Clear();
  // Puts a JPEG file image in; a damaged or oversized one is refused and changes nothing.
  bool SetJpeg(std::vector<std::uint8_t> jpeg);
  // Puts a picture of any other kind in (a null image empties the photo).
  void SetImage(QImage image);
  // Reads a picture file: JPEG, or any format Qt reads (PNG, BMP, GIF...). A file that cannot
  // be read as a picture changes nothing.
  bool LoadFile(const QString& path);

  // The JPEG of the picture: the original file bytes when it came as a JPEG of at most
  // kMaxPhotoBytes, else the picture encoded at quality 90, or lower and smaller when that
  // would not fit. Empty when the photo is empty.
  std::vector<std::uint8_t> Jpeg() const;

  // Stores the photo as the profile photo file: its JPEG replaces the file (a new file
  // written beside it, then renamed over it, so a crash never leaves half a photo), or, when
  // the photo is empty, the file is deleted if it exists. The folder is made when missing.
  // On failure, returns why (8-bit text, for the status line).
  std::optional<std::string> StoreAs(const QString& path) const;

 private:
  QImage image_;
  std::vector<std::uint8_t> jpeg_;  // the file bytes when the picture came as JPEG
};

}  // namespace corvane
