#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace corvane {

// The core keeps names, captions and chat lines as 8-bit text, as the settings and the wire
// hold them; the windows show and take them byte for byte as Latin-1.
inline QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string Latin1(const QString& text) {
  return text.toLatin1().toStdString();
}

}  // namespace corvane
